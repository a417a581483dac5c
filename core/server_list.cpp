/*
 * Turns the server-group JSON into a ServerList. Every group is kept, even one that is malformed
 * or left with no servers, so each group's index matches its position in the array. A server is
 * dropped when its address, port or TLS name fails the checks here. Also holds helpers that
 * normalise UUID text and carrier names.
 */
#include "server_list.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kHttp2 = QStringLiteral("http2");
const QString kQuic = QStringLiteral("quic");

// "1.2.3.4:443", "[::1]:443" or "name.example:443".
bool splitAddress(const QString& text, QString* host, quint16* port)
{
    // The last colon separates the port, so the colons of a bracketed IPv6 address stay in the
    // host part: "[::1]:443" gives "::1" and 443. "::1:443" is rejected because its host is
    // unbracketed, and ":443" or text without a colon is rejected too.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    QString h = text.left(colon);
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    else if (h.contains(QLatin1Char(':')))
        return false; // an IPv6 address must be bracketed
    bool ok = false;
    const uint p = text.mid(colon + 1).toUInt(&ok);
    // Rejects an empty or non-numeric port, 0, and anything above 65535, as well as an empty host
    // such as "[]:443".
    if (!ok || p == 0 || p > 65535 || h.isEmpty())
        return false;
    *host = h;
    *port = quint16(p);
    return true;
}

bool isHostName(const QString& name)
{
    // 253 is the longest DNS name. Only ASCII letters, digits, dots and hyphens pass.
    if (name.isEmpty() || name.size() > 253)
        return false;
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-'))
            return false;
    }
    return true;
}
} // namespace

std::optional<ServerList> ServerList::parse(const QString& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    if (!doc.isArray()) {
        *error = QStringLiteral("the server-group list is not a JSON array");
        return std::nullopt;
    }
    ServerList list;
    const QJsonArray groups = doc.array();
    for (qsizetype g = 0; g < groups.size(); ++g) {
        // A non-object element reads as an empty object, which yields a group with no servers and
        // an empty backendUuid.
        const QJsonObject group = groups.at(g).toObject();
        ServerGroup parsed;
        parsed.backendUuid = uuidFromHex(group.value(QLatin1String("backend_uuid")).toString());
        for (const QJsonValue& value : group.value(QLatin1String("servers")).toArray()) {
            const QJsonObject server = value.toObject();
            VlessServer s;
            s.groupIndex = int(g);
            if (!splitAddress(server.value(QLatin1String("server_addr")).toString(), &s.address, &s.port))
                continue;
            // A null QHostAddress means the text is not an IP literal, so it must then pass as a
            // host name.
            if (QHostAddress(s.address).isNull() && !isHostName(s.address))
                continue;
            s.tlsServerName = server.value(QLatin1String("tls_server_name")).toString();
            if (!isHostName(s.tlsServerName))
                continue;
            for (const QJsonValue& carrier : server.value(QLatin1String("carriers")).toArray()) {
                const QString c = carrier.toString();
                // Unknown carrier names and duplicates are dropped. A server left with no carriers
                // is still kept, but serversFor never returns it.
                if ((c == kHttp2 || c == kQuic) && !s.carriers.contains(c))
                    s.carriers.append(c);
            }
            const QString path = server.value(QLatin1String("h2_path")).toString();
            // Any other path leaves the default "/".
            if (path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1Char(' ')))
                s.h2Path = path;
            parsed.servers.append(s);
        }
        list.groups.append(parsed);
    }
    return list;
}

QList<VlessServer> ServerList::serversFor(const QString& carrier) const
{
    QList<VlessServer> out;
    for (const ServerGroup& group : groups)
        for (const VlessServer& server : group.servers)
            if (server.offers(carrier))
                out.append(server);
    return out;
}

QString uuidFromHex(const QString& text)
{
    QString hex = text;
    // Dashes are removed wherever they appear, so any placement of them is accepted.
    hex.remove(QLatin1Char('-'));
    if (hex.size() != 32)
        return {};
    for (QChar c : hex) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool lower = c >= QLatin1Char('a') && c <= QLatin1Char('f');
        const bool upper = c >= QLatin1Char('A') && c <= QLatin1Char('F');
        if (!digit && !lower && !upper)
            return {};
    }
    hex = hex.toLower();
    // Groups of 8-4-4-4-12: "0123456789ABCDEF0123456789abcdef" becomes
    // "01234567-89ab-cdef-0123-456789abcdef".
    return hex.left(8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) +
           QLatin1Char('-') + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20);
}

QString normalisedCarrier(const QString& wireValue)
{
    // The match is exact, so "QUIC" also becomes http2.
    return wireValue == kQuic ? kQuic : kHttp2;
}
