#pragma once

#include "services/app_state.h"

#include <functional>
#include <optional>
#include <QCoroTask>
#include <QString>
#include <QStringList>

class PreferenceStore;
class SecureStore;

// What the tweaks panel shows of the server-group list in use.
struct ServerGroupInfo {
    QString prettyJson;                // two-space indent; the text as it came when it does not decode
    std::optional<qint64> groupIndex;  // the native core's current group, when it has one
    QStringList addresses;             // `server_addr` of the current group's servers, in order
};

// Switches and resets for test users.
class TweaksService {
public:
    static constexpr auto carrierOverrideKey = "dev_vless_carrier_override";
    static constexpr auto legacyQuicKey = "dev_quic_carrier";

    // Null stores: the process-wide ones. Empty chat path: the chat history's own file. Without
    // `resetUnlinks` the backend's unlink-counter reset is called with the stored device secret.
    explicit TweaksService(PreferenceStore* preferences = nullptr, SecureStore* secrets = nullptr,
                           QString chatDatabasePath = {}, std::function<QCoro::Task<>()> resetUnlinks = {});

    // Applies a stored carrier override to AppState.
    static QCoro::Task<> loadDevFlags(PreferenceStore* store = nullptr);

    // Stores the override (dropping the older truth-value form) and applies it to AppState, so the
    // next backend request, tunnel start and proxy start use it. A store that cannot write throws
    // PlatformError and leaves AppState as it was.
    static QCoro::Task<> setVlessCarrierOverride(VlessCarrierOverride value, PreferenceStore* store = nullptr);

    // The server-side monthly unlink counter back to zero.
    QCoro::Task<> resetDeviceUnlinkCounter();

    // Back to a fresh installation, in this order: the token and device secret held in memory, the
    // stored device secret, every secure-store entry, every preference, the chat history database.
    // The first failure stops the sequence and reaches the caller; what was cleared stays cleared.
    QCoro::Task<> resetFirstTimeUseState();

    // The panel's information from the server-group JSON and the native current group index.
    static ServerGroupInfo serverGroupInfo(const QString& json, std::optional<qint64> groupIndex);

private:
    PreferenceStore& preferences() const;
    SecureStore& secrets() const;

    PreferenceStore* m_preferences;
    SecureStore* m_secrets;
    QString m_chatPath;
    std::function<QCoro::Task<>()> m_resetUnlinks;
};
