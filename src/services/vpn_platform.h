#pragma once

#include "base/errors.h"
#include "models/network_metrics.h"
#include "models/vpn_state.h"
#include "services/api_clients.h"

#include <memory>
#include <optional>
#include <QCoroTask>
#include <QDateTime>
#include <QString>

class NativeChannel;
class VpnCredentialService;

// A tunnel failure the home screen must show. Text form: "VpnPlatformException({code}): {message}",
// or "VpnPlatformException({code})" without a message.
class VpnPlatformException : public ZembrioError {
public:
    VpnPlatformException(const QString& errorCode, const std::optional<QString>& text);
    QString code;
    std::optional<QString> message;
};

// The waits of VpnPlatform::reconnect(); tests shorten them.
struct VpnReconnectTiming {
    static constexpr int defaultPollIntervalMs = 500;
    static constexpr int defaultDisconnectTimeoutMs = 10000;
    static constexpr int defaultSettleTimeoutMs = 30000;

    int pollIntervalMs = defaultPollIntervalMs;
    int disconnectTimeoutMs = defaultDisconnectTimeoutMs; // waiting for the stop
    int settleTimeoutMs = defaultSettleTimeoutMs;         // waiting for the start to settle
};

// The client's handle on the tunnel. Keeps no tunnel state: every decision starts from a fresh
// status reading, so separate instances agree through the native core. Ordinary native-side problems
// read as disconnected, zero metrics or no group index.
class VpnPlatform {
public:
    using Timing = VpnReconnectTiming;
    // VpnPlatformException codes of this client's own: no core answers on the channel; the core's
    // answer about the tunnel cannot be read, so switching it could turn it the wrong way.
    static inline const QString coreNotRunningCode = QStringLiteral("core_not_running");
    static inline const QString stateUnknownCode = QStringLiteral("state_unknown");
    // Codes of the core's own for a start that could not carry: the server's certificate was refused,
    // the server refused the credential, no server answered.
    static inline const QString tlsErrorCode = QStringLiteral("tls_error");
    static inline const QString credentialRefusedCode = QStringLiteral("credential_refused");
    static inline const QString serverUnreachableCode = QStringLiteral("server_unreachable");
    static bool isTunnelFailureCode(const QString& code);
    // Codes of the core's own for a start its tunnel service would not do: the service is not installed
    // (or not running), or it does not serve this user. Nothing was switched.
    static inline const QString tunnelServiceMissingCode = QStringLiteral("tunnel_service_missing");
    static inline const QString tunnelServiceRefusedCode = QStringLiteral("tunnel_service_refused");

    // What waiting for the core's next state yielded.
    struct StatusUpdate {
        enum class Kind {
            State,       // the core's state: changed, or the same after its long time-out
            Unsupported, // this core cannot push its state (an older core, the stand-in): poll instead
            Failed,      // no answer this time (no core yet, a dropped connection): try again later
        };
        Kind kind = Kind::Failed;
        VpnConnectionState state = VpnConnectionState::disconnected;
    };

    struct ReconnectResult {
        QDateTime expiresAt;
        VpnConnectionState state = VpnConnectionState::disconnected;
    };

    // `credentials` defaults to a service of its own talking through the same channel. A null channel
    // means the process's shared channel as it is at each call.
    explicit VpnPlatform(std::shared_ptr<NativeChannel> channel = nullptr,
                         std::shared_ptr<VpnCredentialService> credentials = nullptr,
                         Timing timing = Timing{});
    ~VpnPlatform();

    // Without a core: disconnected. An answer that is not a state, a time-out or a dropped
    // connection: unknown.
    QCoro::Task<VpnConnectionState> status();
    // Stops a running tunnel, or starts a stopped one with a credential, after reading its state
    // afresh. Throws VpnCredentialException when a credential cannot be had, VpnPlatformException for
    // "mac_app_not_installed", coreNotRunningCode and stateUnknownCode (nothing is switched then), for
    // a start the core could not make carry (isTunnelFailureCode; the tunnel stays down), and for one
    // its tunnel service would not do (tunnelServiceMissingCode, tunnelServiceRefusedCode).
    // A switch whose outcome cannot be read yields unknown.
    QCoro::Task<VpnConnectionState> toggle();
    // Stops a running tunnel; never starts one, and leaves alone a tunnel whose state cannot be
    // read (yielding unknown). Otherwise fails as toggle() does.
    QCoro::Task<VpnConnectionState> stop();
    // Starts a stopped tunnel; never stops one: a tunnel found active is left as it is (its state
    // returned). Otherwise fails as toggle() does.
    QCoro::Task<VpnConnectionState> start();
    // Waits until the core's state differs from `known` (or the core's long time-out passes). Never
    // fails.
    QCoro::Task<StatusUpdate> statusUpdate(VpnConnectionState known);
    // Never fails: problems give the zero value.
    QCoro::Task<NetworkMetrics> metrics();
    // Fresh credential, stop if running, start, wait for a settled state.
    QCoro::Task<ReconnectResult> reconnect();
    QCoro::Task<std::optional<qint64>> currentServerGroupIndex();
    // The current server-group JSON once the first load is done; "[]" when there is none.
    QCoro::Task<QString> serverGroupsJson();

    std::optional<QDateTime> cachedCredentialExpiresAt() const;

private:
    // Shared with running calls so that a call outliving its handle (a screen closed mid-toggle)
    // finishes safely.
    struct State {
        std::shared_ptr<NativeChannel> channel;
        std::shared_ptr<VpnCredentialService> credentials;
        Timing timing;
    };
    static QCoro::Task<VpnConnectionState> statusOf(std::shared_ptr<State> d);
    // nullopt: no core answers on the channel.
    static QCoro::Task<std::optional<VpnConnectionState>> readStatus(std::shared_ptr<State> d);
    enum class Way { Flip, StopOnly, StartOnly };
    static QCoro::Task<VpnConnectionState> toggleOf(std::shared_ptr<State> d, Way way = Way::Flip);
    static QCoro::Task<NetworkMetrics> metricsOf(std::shared_ptr<State> d);
    static QCoro::Task<StatusUpdate> statusUpdateOf(std::shared_ptr<State> d, VpnConnectionState known);
    static QCoro::Task<ReconnectResult> reconnectOf(std::shared_ptr<State> d);
    static QCoro::Task<std::optional<qint64>> groupIndexOf(std::shared_ptr<State> d);
    static QCoro::Task<QCborValue> call(const std::shared_ptr<State>& d, const QString& method,
                                        const QCborValue& args = QCborValue());

    std::shared_ptr<State> m_d;
};
