#pragma once

#include <QString>
#include <QStringList>

// Deployment inputs fixed at build time (see cmake/BuildSettings.cmake). A developer build may
// replace any of them at start-up from a JSON file (--dev-config), so tests can point the client
// at stand-ins on random ports and isolate its stores.
struct BuildSettings {
    QString backendBaseUrl;
    QStringList serverGroupMirrors; // tried in this order
    QString serverGroupsKeyHex;
    QString probePath;
    QString directWebProbeUrl;
    QString webSearchUrl;
    QString telegramSupportUrl;
    QString supportEmail;
    QString companyName;
    QString assetsDir;                  // folder of the asset files; ":/assets" = the embedded ones
    QString vpnChannel;                 // native core channel
    QString pushChannel;                // native push provider channel
    QString secureStoreService;         // service name in the OS credential store
    int chatResponseTimeoutMs = 90'000; // how long the chat waits for an answer before resending once
    int aiStatusPollMs = 10'000;        // the AI card's status poll while the server is provisioned
    int skillsPollMs = 5'000;           // the installed-skills poll while installations run
    int deviceSecretTimeoutMs = 30'000; // how long the backend may take to issue a device secret

    // The compiled-in values.
    static BuildSettings compiled();

    // The values in effect for this process (compiled, possibly overridden once at start-up).
    static const BuildSettings& current();
    static void setCurrent(const BuildSettings& settings);

    // Applies the members of a dev-config JSON object (snake_case names of the fields above,
    // "server_group_mirrors" an array, "chat_response_timeout_ms", "ai_status_poll_ms",
    // "skills_poll_ms" and "device_secret_timeout_ms" positive whole numbers). Unknown members are
    // an error, so a typo cannot go unnoticed. Returns an empty text on success, else what was wrong.
    QString applyDevConfig(const QByteArray& json);

    // Path of an asset file, e.g. asset("server_groups.enc").
    QString asset(const QString& name) const { return assetsDir + QLatin1Char('/') + name; }
};
