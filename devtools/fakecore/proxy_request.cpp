/*
 * Turns the head of one browser-proxy request into a ProxyRequest. CONNECT becomes a tunnel to
 * host:port, with the bytes the client already sent passed through unchanged. An absolute-form
 * http request is rewritten to origin form: hop headers are dropped, Host is added when missing,
 * Connection: close is appended, and the body bytes follow. Any malformed head becomes a 400
 * refusal.
 */
#include "proxy_request.h"

#include <QList>
#include <QUrl>

namespace {
// Headers meant for the proxy itself or for the client's connection to it; never forwarded.
bool isHopHeader(const QByteArray& name)
{
    const QByteArray n = name.trimmed().toLower();
    return n == "proxy-connection" || n == "proxy-authorization" || n == "connection" || n == "keep-alive";
}

ProxyRequest refusal(int status, const QByteArray& reason)
{
    ProxyRequest r;
    r.refuseStatus = status;
    r.refuseReason = reason;
    return r;
}
} // namespace

ProxyRequest readProxyRequest(const QByteArray& head, const QByteArray& rest)
{
    QList<QByteArray> lines = head.split('\n');
    // Trimming strips the CR that splitting on LF leaves behind. Removing empty lines then drops
    // any blank or trailing piece.
    for (auto& line : lines)
        line = line.trimmed();
    lines.removeAll(QByteArray());
    const QList<QByteArray> requestLine = lines.isEmpty() ? QList<QByteArray>() : lines.first().split(' ');
    if (requestLine.size() != 3)
        return refusal(400, "Bad Request");
    const QByteArray method = requestLine[0];
    const QByteArray target = requestLine[1];
    const QByteArray version = requestLine[2];

    ProxyRequest out;
    if (method == "CONNECT") {
        // authority-form: host:port, IPv6 hosts in brackets
        const QUrl url(QStringLiteral("//") + QString::fromLatin1(target));
        if (url.host().isEmpty() || url.port() <= 0)
            return refusal(400, "Bad Request");
        out.host = url.host();
        out.port = quint16(url.port());
        out.tunnel = true;
        out.firstBytes = rest;
        return out;
    }

    const QUrl url(QString::fromLatin1(target), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty())
        return refusal(400, "Bad Request");
    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (url.hasQuery())
        path += '?' + url.query(QUrl::FullyEncoded).toLatin1();

    // One request per upstream connection keeps the relay a plain byte pipe.
    QByteArray bytes = method + ' ' + path + ' ' + version + "\r\n";
    bool hasHost = false;
    // The loop starts at 1 to skip the request line. Any header without a colon, or with the colon
    // in the first column, refuses the whole request.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            return refusal(400, "Bad Request");
        const QByteArray name = lines[i].left(colon);
        if (isHopHeader(name))
            continue;
        hasHost = hasHost || name.trimmed().toLower() == "host";
        bytes += lines[i] + "\r\n";
    }
    if (!hasHost)
        bytes += "Host: " + url.authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
    bytes += "Connection: close\r\n\r\n";
    out.host = url.host();
    out.port = quint16(url.port(80));
    out.firstBytes = bytes + rest;
    return out;
}
