#pragma once

#include "base/errors.h"

#include <functional>
#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QSslCertificate>
#include <QString>

// The members of a JSON object with text values, written in this order.
using JsonMembers = QList<std::pair<QString, QString>>;

// The gateway cannot be called: no CA certificate to trust (the asset cannot be read or parsed).
// Text form: "DropletClientException: {reason}". A call without an HTTP reply (connection, TLS,
// time-out) fails with HttpsError.
class DropletClientException : public ZembrioError {
public:
    explicit DropletClientException(const QString& why)
        : ZembrioError(QStringLiteral("DropletClientException: ") + why)
        , reason(why)
    {}
    QString reason;
};

// One HTTPS POST of a JSON object to an AI server's gateway (port 18800), trusting exactly the AI
// servers' CA: no system roots, the certificate must match the host in the URL, no error is ignored,
// no redirect is followed. The bearer credential never reaches a log.
class DropletClient {
public:
    // A gateway that accepts the connection and never answers must not hold an installation or a
    // model choice for ever.
    static constexpr int defaultTimeoutMs = 30'000;

    explicit DropletClient(QList<QSslCertificate> trust, int timeoutMs = defaultTimeoutMs);

    // The reply's status code, whatever it is (a redirect's 3xx included); throws HttpsError without
    // a reply.
    QCoro::Task<int> post(QString url, QString bearerToken, JsonMembers body) const;

    // The UTF-8 JSON object of `members`, in their order.
    static QByteArray encode(const JsonMembers& members);

private:
    QList<QSslCertificate> m_trust;
    int m_timeoutMs;
};

// How the services reach a gateway; tests pass their own.
using DropletPost = std::function<QCoro::Task<int>(QString url, QString bearerToken, JsonMembers body)>;

// The product's gateway call: the CA asset "zembrio-ai-ca.crt", read on first use and kept for the life
// of the process.
QCoro::Task<int> defaultDropletPost(QString url, QString bearerToken, JsonMembers body);
