#pragma once

#include <QLoggingCategory>
#include <QString>

class QUrl;

// One category per component; the category name is the component's logger name. Every line
// carries its bracketed tag in the text ("[api] ...").
Q_DECLARE_LOGGING_CATEGORY(lcApi)           // ApiClient
Q_DECLARE_LOGGING_CATEGORY(lcAuth)          // AuthService
Q_DECLARE_LOGGING_CATEGORY(lcDynamicConfig) // UserDynamicConfigService
Q_DECLARE_LOGGING_CATEGORY(lcServerGroups)  // ServerGroupsService
Q_DECLARE_LOGGING_CATEGORY(lcCredential)    // VpnCredentialService
Q_DECLARE_LOGGING_CATEGORY(lcVpnPlatform)   // VpnPlatform
Q_DECLARE_LOGGING_CATEGORY(lcHome)          // VpnHomePage
Q_DECLARE_LOGGING_CATEGORY(lcSessionNotif)  // VpnSessionNotificationService
Q_DECLARE_LOGGING_CATEGORY(lcRenew)         // VpnSessionRenewPage
Q_DECLARE_LOGGING_CATEGORY(lcBrowser)       // BrowserPage
Q_DECLARE_LOGGING_CATEGORY(lcBrowserProxy)  // BrowserProxyPlatform
Q_DECLARE_LOGGING_CATEGORY(lcAi)            // AiService
Q_DECLARE_LOGGING_CATEGORY(lcAiModel)       // AiModelService
Q_DECLARE_LOGGING_CATEGORY(lcIrc)           // IrcService
Q_DECLARE_LOGGING_CATEGORY(lcChat)          // ChatPage
Q_DECLARE_LOGGING_CATEGORY(lcSkills)        // SkillsService
Q_DECLARE_LOGGING_CATEGORY(lcDebug)         // debug lines without a component tag
Q_DECLARE_LOGGING_CATEGORY(lcNativeChannel) // NativeChannel

namespace Log {
// How a secret may appear in a log line: its length, never its value.
QString secret(const QString& value);
QString secret(const QByteArray& value);
// The text with control characters (ESC, BEL, CR, LF, DEL, C1 controls, ...) written as escapes
// ("\x1b", "\n"), so that a text from outside cannot forge lines or drive a terminal.
QString escaped(const QString& text);
// An e-mail address as the log may show it: its first character and its domain ("a***@example.com");
// "***" for a text without "@".
QString maskedEmail(const QString& email);
// An IRC nickname as the log may show it: made from the local part of the user's e-mail address, it
// is masked as the address is ("a***"); "***" when empty.
QString maskedNickname(const QString& nickname);
// `text` with every whole-word occurrence of `nickname` (any letter case) masked.
QString withNicknameMasked(const QString& text, const QString& nickname);
// A link as the log may show it: its scheme and first path segment only ("zembrio://reset"), since
// links may carry codes, addresses and passwords anywhere after that.
QString linkForLog(const QUrl& link);
} // namespace Log
