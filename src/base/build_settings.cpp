/*
 * Builds the settings from compiled-in constants and lets one process-wide copy replace them,
 * either wholesale through setCurrent or member by member from a developer JSON object. current()
 * hands out a reference to the override once one is set, otherwise to defaults computed on first
 * use. applyDevConfig changes only the object it is called on; nothing it sets is in effect until
 * that object is passed to setCurrent.
 */
#include "base/build_settings.h"

#include "build_config.h"

#include <optional>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Empty until setCurrent runs; a function-local static, so it is created on first use.
std::optional<BuildSettings>& override()
{
    static std::optional<BuildSettings> settings;
    return settings;
}
} // namespace

BuildSettings BuildSettings::compiled()
{
    BuildSettings s;
    s.backendBaseUrl = QString::fromUtf8(BuildConfig::backendBaseUrl);
    s.serverGroupMirrors = {QString::fromUtf8(BuildConfig::serverGroupsMirror1),
                            QString::fromUtf8(BuildConfig::serverGroupsMirror2)};
    s.serverGroupsKeyHex = QString::fromUtf8(BuildConfig::serverGroupsKeyHex);
    s.probePath = QString::fromUtf8(BuildConfig::probePath);
    s.directWebProbeUrl = QString::fromUtf8(BuildConfig::directWebProbeUrl);
    s.webSearchUrl = QString::fromUtf8(BuildConfig::webSearchUrl);
    s.telegramSupportUrl = QString::fromUtf8(BuildConfig::telegramSupportUrl);
    s.supportEmail = QString::fromUtf8(BuildConfig::supportEmail);
    s.companyName = QString::fromUtf8(BuildConfig::companyName);
    s.assetsDir = QStringLiteral(":/assets");
    // The two channel names are fixed here rather than taken from the build configuration.
    s.vpnChannel = QStringLiteral("run.qimo.zembrio/vpn");
    s.pushChannel = QStringLiteral("run.qimo.zembrio/push");
    s.secureStoreService = QString::fromUtf8(BuildConfig::secureStoreService);
    return s;
}

const BuildSettings& BuildSettings::current()
{
    static const BuildSettings defaults = compiled();
    // A reference returned earlier keeps pointing at whichever object it came from: taken before
    // any setCurrent it still shows the compiled values; taken after, it shows every later
    // setCurrent.
    return override() ? *override() : defaults;
}

void BuildSettings::setCurrent(const BuildSettings& settings)
{
    override() = settings;
}

QString BuildSettings::applyDevConfig(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A parse error and valid JSON that is not an object both end here.
    if (!doc.isObject())
        return QStringLiteral("dev config is not a JSON object: %1").arg(error.errorString());

    const std::pair<const char*, QString BuildSettings::*> texts[] = {
        {"backend_base_url", &BuildSettings::backendBaseUrl},
        {"server_groups_key_hex", &BuildSettings::serverGroupsKeyHex},
        {"probe_path", &BuildSettings::probePath},
        {"direct_web_probe_url", &BuildSettings::directWebProbeUrl},
        {"web_search_url", &BuildSettings::webSearchUrl},
        {"telegram_support_url", &BuildSettings::telegramSupportUrl},
        {"support_email", &BuildSettings::supportEmail},
        {"company_name", &BuildSettings::companyName},
        {"assets_dir", &BuildSettings::assetsDir},
        {"vpn_channel", &BuildSettings::vpnChannel},
        {"push_channel", &BuildSettings::pushChannel},
        {"secure_store_service", &BuildSettings::secureStoreService},
    };

    const QJsonObject obj = doc.object();
    // Members are applied one at a time in the object's order; at the first bad one the method
    // returns, and members handled before it keep their new values.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (it.key() == QLatin1String("server_group_mirrors")) {
            if (!it.value().isArray())
                return QStringLiteral("server_group_mirrors must be an array of texts");
            QStringList mirrors;
            for (const auto& v : it.value().toArray()) {
                if (!v.isString())
                    return QStringLiteral("server_group_mirrors must be an array of texts");
                mirrors << v.toString();
            }
            // The whole list is replaced, in the given order; an empty array leaves no mirrors at
            // all.
            serverGroupMirrors = mirrors;
            continue;
        }
        const std::pair<const char*, int BuildSettings::*> durations[] = {
            {"chat_response_timeout_ms", &BuildSettings::chatResponseTimeoutMs},
            {"ai_status_poll_ms", &BuildSettings::aiStatusPollMs},
            {"skills_poll_ms", &BuildSettings::skillsPollMs},
            {"device_secret_timeout_ms", &BuildSettings::deviceSecretTimeoutMs},
        };
        bool duration = false;
        for (const auto& [name, member] : durations) {
            if (it.key() != QLatin1String(name))
                continue;
            // toInt gives 0 for a number with a fraction, so 1.5, -20 and 0 all fail the check
            // below, as does a string such as "300"; 120000 is taken.
            const int ms = it.value().toInt(0);
            if (!it.value().isDouble() || ms <= 0)
                return QStringLiteral("%1 must be a positive whole number").arg(it.key());
            this->*member = ms;
            duration = true;
        }
        if (duration)
            continue;
        // Reached only by members that are neither the mirror list nor a duration.
        bool known = false;
        for (const auto& [name, member] : texts) {
            if (it.key() == QLatin1String(name)) {
                // An empty text is accepted and replaces the compiled value.
                if (!it.value().isString())
                    return QStringLiteral("%1 must be a text").arg(it.key());
                this->*member = it.value().toString();
                known = true;
                break;
            }
        }
        if (!known)
            return QStringLiteral("unknown dev config member: %1").arg(it.key());
    }
    return {};
}
