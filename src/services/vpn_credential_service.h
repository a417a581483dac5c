#pragma once

#include "base/errors.h"
#include "services/api_clients.h"

#include <memory>
#include <optional>
#include <QCoroTask>
#include <QDateTime>
#include <QString>

class Clock;
class NativeChannel;

// The short-lived tunnel credential the backend issues to a signed-in user on a verified device.
struct VpnCredential {
    QString uuidHex;           // 32 hex characters, as issued
    QDateTime expiresAt;       // UTC
    qint64 speedLimitKbps = 0; // 0 … 2^31
};

// A credential could not be had. Text form: "VpnCredentialException: {code}".
class VpnCredentialException : public ZembrioError {
public:
    explicit VpnCredentialException(const QString& code);
    QString code;
};

// A 2xx credential reply that is not a JSON object or carries values of the wrong type. Not a
// VpnCredentialException: callers treat it as an unexpected error.
class VpnCredentialFormatException : public ZembrioError {
public:
    explicit VpnCredentialFormatException(const QString& detail);
};

// Obtains, checks and caches the tunnel credential. Each owner of a tunnel or proxy handle has its
// own instance, hence its own cache.
class VpnCredentialService {
public:
    static inline const QString path = QStringLiteral("/api/v1/vpn-auth/credential");
    // A cached credential is handed out only while more than this is left of it.
    static constexpr qint64 reuseMarginSeconds = 120;
    static constexpr qint64 maxSpeedLimitKbps = qint64(1) << 31;

    // A null channel means the process's shared channel as it is at each call.
    explicit VpnCredentialService(std::shared_ptr<NativeChannel> channel = nullptr,
                                  const Clock* clock = nullptr,
                                  int retryDelayMs = HTTPClient::defaultRetryDelayMs);

    // The cached credential while fresh, otherwise a new one from the backend. Throws
    // VpnCredentialException (or VpnCredentialFormatException for a malformed 2xx reply).
    QCoro::Task<VpnCredential> credential(bool forceRefresh = false);

    std::optional<VpnCredential> cachedCredential() const;
    // The server refused the cached credential: the next credential() fetches a new one.
    void forgetCached();

private:
    // Shared with running calls so that a call outliving its service finishes safely.
    struct State {
        HTTPClient http;
        const Clock* clock;
        std::optional<VpnCredential> cached;
    };
    static QCoro::Task<VpnCredential> fetch(std::shared_ptr<State> state, bool forceRefresh);

    std::shared_ptr<State> m_state;
};
