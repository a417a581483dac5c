/*
 * Turns one httpRequest record into a network request bound to the backend's base URL, and turns a
 * finished reply into a status envelope. checkBaseUrl accepts https, and plain http only for a
 * loopback host. fromRecord refuses the whole record on the first bad field: the method, the path,
 * the body type, the headers type, a URL that leaves the base's scheme, host or port, or a header
 * with a line break. Headers that the network layer sets itself are skipped silently, not refused.
 * envelopeOf prefixes the body with the HTTP status as two big-endian bytes.
 */
#include "backend_exchange.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QtEndian>

namespace {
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
    // The comparison ignores case, so "Content-Length" and "HOST" are skipped too.
    const QString n = name.toLower();
    return n == QLatin1String("host") || n == QLatin1String("content-length") ||
           n == QLatin1String("connection") || n == QLatin1String("transfer-encoding");
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}
} // namespace

// An empty result means the URL is acceptable.
QString BackendExchange::checkBaseUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("the backend URL is not a valid absolute URL");
    if (url.scheme() == QLatin1String("https"))
        return {};
    if (url.scheme() == QLatin1String("http") && isLoopbackHost(url.host()))
        return {};
    return QStringLiteral("the backend URL must be https (plain http only for a loopback host)");
}

std::optional<BackendExchange> BackendExchange::fromRecord(const QCborMap& record, const QUrl& baseUrl,
                                                           QString* errorMessage)
{
    // The method is upper-cased first, so "get" is accepted as GET.
    const QString method = record.value(QLatin1String("method")).toString().toUpper();
    const QString path = record.value(QLatin1String("path")).toString();
    const QCborValue bodyValue = record.value(QLatin1String("body"));
    const QCborValue headersValue = record.value(QLatin1String("headers"));

    static const QStringList methods = {QStringLiteral("GET"),   QStringLiteral("POST"),
                                        QStringLiteral("PUT"),   QStringLiteral("DELETE"),
                                        QStringLiteral("PATCH"), QStringLiteral("HEAD")};
    auto refuse = [errorMessage](const QString& why) {
        *errorMessage = why;
        return std::nullopt;
    };
    if (!methods.contains(method))
        return refuse(QStringLiteral("unsupported method"));
    // A path must start with exactly one slash and must not contain CR or LF.
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")) || hasLineBreak(path))
        return refuse(QStringLiteral("path must start with /"));
    // An absent or null body becomes an empty byte array through toByteArray.
    if (!bodyValue.isByteArray() && !bodyValue.isUndefined() && !bodyValue.isNull())
        return refuse(QStringLiteral("body must be bytes"));
    if (!headersValue.isMap() && !headersValue.isUndefined() && !headersValue.isNull())
        return refuse(QStringLiteral("headers must be a map"));

    const QUrl url(baseUrl.toString(QUrl::StripTrailingSlash) + path);
    // If the joined text parses to a different scheme, host or port than the base, the path is
    // refused.
    if (!url.isValid() || url.host() != baseUrl.host() || url.port() != baseUrl.port() ||
        url.scheme() != baseUrl.scheme())
        return refuse(QStringLiteral("bad path"));

    BackendExchange out;
    out.method = method.toLatin1();
    out.path = path;
    out.body = bodyValue.toByteArray();
    out.request = QNetworkRequest(url);
    // Absent or null headers give an empty map, so no header is set.
    const QCborMap headers = headersValue.toMap();
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it) {
        const QString name = it.key().toString();
        // A key or value that is not a string reads as empty. An empty name is refused, while an
        // empty value is sent as it is.
        const QString value = it.value().toString();
        if (name.isEmpty() || hasLineBreak(name) || hasLineBreak(value))
            return refuse(QStringLiteral("bad header"));
        if (!isTransportHeader(name))
            out.request.setRawHeader(name.toUtf8(), value.toUtf8());
    }
    return out;
}

std::optional<QByteArray> BackendExchange::envelopeOf(QNetworkReply* reply)
{
    // The status attribute is invalid when no HTTP reply came back at all, for example after a
    // failed connection.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    QByteArray envelope(2, Qt::Uninitialized);
    // Status 404 is written as the bytes 0x01 0x94, and the body follows them.
    qToBigEndian<quint16>(quint16(status.toInt()), envelope.data());
    envelope.append(reply->readAll());
    return envelope;
}
