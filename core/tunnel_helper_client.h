#pragma once

#include "tunnel_request.h"

#include <functional>
#include <QObject>
#include <QString>

// Asks the tunnel helper (zembrio-tunneld, a system service) one thing over its socket: one request
// line, one reply line. A helper that is not there, refuses this user or answers nothing readable
// gives an error reply of the core's own: serviceMissing, serviceRefused, serviceFailed.
class TunnelHelperClient {
public:
    static inline const QString serviceMissing = QStringLiteral("tunnel_service_missing");
    static inline const QString serviceRefused = QStringLiteral("tunnel_service_refused");
    static inline const QString serviceFailed = QStringLiteral("tunnel_service_failed");

    using Done = std::function<void(const TunnelReply&)>;

    explicit TunnelHelperClient(const QString& socketPath)
        : m_socketPath(socketPath)
    {}

    bool isConfigured() const { return !m_socketPath.isEmpty(); }
    // Sends `line`; `done` is called once with the reply, unless `context` is destroyed first.
    void send(const QByteArray& line, int timeoutMs, QObject* context, Done done) const;

private:
    QString m_socketPath;
};
