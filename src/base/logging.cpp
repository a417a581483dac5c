#include "base/logging.h"

Q_LOGGING_CATEGORY(lcApi, "ApiClient")
Q_LOGGING_CATEGORY(lcAuth, "AuthService")
Q_LOGGING_CATEGORY(lcDynamicConfig, "UserDynamicConfigService")
Q_LOGGING_CATEGORY(lcServerGroups, "ServerGroupsService")
Q_LOGGING_CATEGORY(lcCredential, "VpnCredentialService")
// Its debug lines come with every poll of the tunnel: off unless QT_LOGGING_RULES turns them on
// ("VpnPlatform.debug=true"); what changes is logged at info.
Q_LOGGING_CATEGORY(lcVpnPlatform, "VpnPlatform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHome, "VpnHomePage")
Q_LOGGING_CATEGORY(lcSessionNotif, "VpnSessionNotificationService")
Q_LOGGING_CATEGORY(lcRenew, "VpnSessionRenewPage")
Q_LOGGING_CATEGORY(lcBrowser, "BrowserPage")
Q_LOGGING_CATEGORY(lcBrowserProxy, "BrowserProxyPlatform")
Q_LOGGING_CATEGORY(lcAi, "AiService")
Q_LOGGING_CATEGORY(lcAiModel, "AiModelService")
Q_LOGGING_CATEGORY(lcIrc, "IrcService")
Q_LOGGING_CATEGORY(lcChat, "ChatPage")
Q_LOGGING_CATEGORY(lcSkills, "SkillsService")
Q_LOGGING_CATEGORY(lcDebug, "Zembrio")
Q_LOGGING_CATEGORY(lcNativeChannel, "NativeChannel")

namespace Log {
QString secret(const QString& value)
{
    return value.isNull() ? QStringLiteral("NULL") : QStringLiteral("set(len=%1)").arg(value.size());
}

QString secret(const QByteArray& value)
{
    return value.isNull() ? QStringLiteral("NULL") : QStringLiteral("set(len=%1)").arg(value.size());
}
} // namespace Log
