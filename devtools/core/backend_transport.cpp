/*
 * Turns a client request record (method, path, body, headers, serverGroups) into one HTTP request
 * against the fixed base URL and hands the result back through the Done callback as a status
 * envelope. send checks the record field by field and reports the first problem as
 * invalid_request. It reports no reply at all when every named server group is marked unreachable,
 * or when the network gives no HTTP status. Proxies are off and redirects are not followed, so the
 * request only reaches the configured host and a 3xx comes back to the caller as it is.
 */
#include "backend_transport.h"

#include "server_groups.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QtEndian>
#include <QTextStream>

namespace {
void logLine(const QString& line)
{
    QTextStream(stderr) << "[core] " << line << Qt::endl;
}

bool isLoopbackHost(const QString& host)
{
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// QNetworkAccessManager sets these itself from the body and the URL.
bool isTransportHeader(const QString& name)
{
    // Names are compared in lower case, so "Content-Length" and "content-length" are both skipped.
    const QString n = name.toLower();
    return n == QLatin1String("host") || n == QLatin1String("content-length") ||
           n == QLatin1String("connection") || n == QLatin1String("transfer-encoding");
}

// A CR or LF in a path or header value could start a new header line, so any such text is refused.
bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}
} // namespace

BackendTransport::BackendTransport(const QUrl& baseUrl, int transferTimeoutMs, QObject* parent)
    : QObject(parent)
    , m_baseUrl(baseUrl)
    , m_transferTimeoutMs(transferTimeoutMs)
{
    // The route is ours to choose; an HTTP proxy from the environment must not change it.
    m_network.setProxy(QNetworkProxy::NoProxy);
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QString BackendTransport::checkBaseUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("the backend URL is not a valid absolute URL");
    if (url.scheme() == QLatin1String("https"))
        return {};
    if (url.scheme() == QLatin1String("http") && isLoopbackHost(url.host()))
        return {};
    return QStringLiteral("the backend URL must be https (plain http only for a loopback host)");
}

void BackendTransport::send(const QCborMap& record, Done done)
{
    // The method is uppercased, so "get" is accepted as GET; a missing field becomes an empty
    // string and fails the list check.
    const QString method = record.value(QLatin1String("method")).toString().toUpper();
    const QString path = record.value(QLatin1String("path")).toString();
    const QCborValue bodyValue = record.value(QLatin1String("body"));
    const QCborValue headersValue = record.value(QLatin1String("headers"));
    const QString serverGroups = record.value(QLatin1String("serverGroups")).toString();

    static const QStringList methods = {QStringLiteral("GET"),   QStringLiteral("POST"),
                                        QStringLiteral("PUT"),   QStringLiteral("DELETE"),
                                        QStringLiteral("PATCH"), QStringLiteral("HEAD")};
    if (!methods.contains(method))
        return done({std::nullopt, QStringLiteral("invalid_request"), QStringLiteral("unsupported method")});
    // The client names only the path; it can never point the request at another host.
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")) || hasLineBreak(path))
        return done(
            {std::nullopt, QStringLiteral("invalid_request"), QStringLiteral("path must start with /")});
    // An absent or null body or headers field is allowed and means none; any other type is
    // refused.
    if (!bodyValue.isByteArray() && !bodyValue.isUndefined() && !bodyValue.isNull())
        return done({std::nullopt, QStringLiteral("invalid_request"), QStringLiteral("body must be bytes")});
    if (!headersValue.isMap() && !headersValue.isUndefined() && !headersValue.isNull())
        return done(
            {std::nullopt, QStringLiteral("invalid_request"), QStringLiteral("headers must be a map")});

    // Checked only after the record passed validation, so a malformed record still gets
    // invalid_request.
    if (allGroupsUnreachable(serverGroups)) {
        // As if no server of those groups answered.
        logLine(QStringLiteral("httpRequest %1 %2: every server group unreachable").arg(method, path));
        return done({});
    }

    QString base = m_baseUrl.toString(QUrl::StripTrailingSlash);
    const QUrl url(base + path);
    if (!url.isValid() || url.host() != m_baseUrl.host() || url.port() != m_baseUrl.port() ||
        url.scheme() != m_baseUrl.scheme())
        return done({std::nullopt, QStringLiteral("invalid_request"), QStringLiteral("bad path")});

    QNetworkRequest request(url);
    // A stalled transfer ends with no HTTP status and is therefore reported as no reply.
    request.setTransferTimeout(m_transferTimeoutMs);
    const QCborMap headers = headersValue.toMap();
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it) {
        const QString name = it.key().toString();
        const QString value = it.value().toString();
        // One bad header rejects the whole request, and nothing is sent.
        if (name.isEmpty() || hasLineBreak(name) || hasLineBreak(value))
            return done({std::nullopt, QStringLiteral("invalid_request"), QStringLiteral("bad header")});
        if (!isTransportHeader(name))
            request.setRawHeader(name.toUtf8(), value.toUtf8());
    }

    // sendCustomRequest takes any verb, so all six listed methods go the same way; an undefined or
    // null body converts to empty bytes.
    QNetworkReply* reply = m_network.sendCustomRequest(request, method.toLatin1(), bodyValue.toByteArray());
    connect(reply, &QNetworkReply::finished, this, [reply, done, method, path] {
        // deleteLater because the reply is still read below; it is freed once control returns to
        // the event loop.
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status attribute means no HTTP response arrived (refused connection, TLS failure,
        // timeout); error statuses such as 500 do have one and come back as envelopes.
        if (!status.isValid()) {
            logLine(
                QStringLiteral("httpRequest %1 %2: no reply (%3)").arg(method, path, reply->errorString()));
            return done({});
        }
        QByteArray envelope(2, Qt::Uninitialized);
        // Two big-endian status bytes, then the body: status 404 becomes the bytes 0x01 0x94
        // followed by the body.
        qToBigEndian<quint16>(quint16(status.toInt()), envelope.data());
        envelope.append(reply->readAll());
        done({envelope, {}, {}});
    });
}
