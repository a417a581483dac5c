/*
 * Reads and writes the one-line text protocol between the core and the helper. A request is a bare
 * verb, or a verb followed by space-separated key=value fields, all in printable ASCII. parse
 * checks the whole line and splits the fields; for up, each field is checked against a strict form
 * before it fills a TunnelRequest, and toLine writes the same form back. A reply is 'ok' with
 * key=value figures or 'error CODE message'. Every check stops at the first problem and reports it
 * through the error string.
 */
#include "tunnel_request.h"

#include <QHostAddress>
#include <QList>

namespace {
bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal number without sign or leading zeros, at most `max`.
std::optional<qint64> decimal(QByteArrayView text, qint64 max)
{
    // More than 19 digits cannot fit in qint64. A leading zero is refused so each number has one
    // spelling, '0' itself excepted.
    if (text.isEmpty() || text.size() > 19 || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Checking after every digit stops at the first one that passes max: with max 65535,
        // '65536' fails on its last digit.
        if (value > max)
            return std::nullopt;
    }
    return value;
}

// An IP literal exactly as QHostAddress writes it, and an address a tunnel can lead to.
QString canonicalAddress(QByteArrayView text)
{
    const QString given = QString::fromLatin1(text);
    const QHostAddress address(given);
    if (address.isNull() || address.toString() != given || !address.scopeId().isEmpty())
        return {};
    // Unspecified, multicast and broadcast addresses are refused as a server or probe.
    if (address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6 || address.isMulticast() ||
        address.isBroadcast())
        return {};
    return given;
}

QString dashedUuid(QByteArrayView hex)
{
    if (hex.size() != 32)
        return {};
    for (char c : hex)
        if (!isHex(c))
            return {};
    const QString h = QString::fromLatin1(hex).toLower();
    // The 32 digits are split at 8, 12, 16 and 20 into the dashed lower-case 8-4-4-4-12 form.
    return h.left(8) + QLatin1Char('-') + h.mid(8, 4) + QLatin1Char('-') + h.mid(12, 4) + QLatin1Char('-') +
           h.mid(16, 4) + QLatin1Char('-') + h.mid(20);
}

bool isPath(QByteArrayView path)
{
    // At most 128 characters, starting with '/', drawn only from letters, digits and the
    // characters / - _ . ~.
    if (path.isEmpty() || path.size() > 128 || path.front() != '/')
        return false;
    for (char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c);
        if (!plain && c != '/' && c != '-' && c != '_' && c != '.' && c != '~')
            return false;
    }
    return true;
}

// "host:port", the host a plain name, an IPv4 literal or a bracketed IPv6 literal.
bool splitProbe(QByteArrayView text, QString* host, quint16* port)
{
    // The last colon separates the port, so a bracketed IPv6 host keeps its own colons: '[::1]:80'
    // gives '[::1]' and 80. A colon at 0 means an empty host.
    const qsizetype colon = text.lastIndexOf(':');
    if (colon <= 0)
        return false;
    const auto number = decimal(text.sliced(colon + 1), 65535);
    if (!number || *number == 0)
        return false;
    QByteArrayView h = text.first(colon);
    // h is never empty here, since colon is at least 1.
    if (h.front() == '[' && h.back() == ']') {
        *host = canonicalAddress(h.sliced(1, h.size() - 2));
        if (host->isEmpty() || !host->contains(QLatin1Char(':')))
            return false;
    } else {
        *host = QString::fromLatin1(h);
        if (!isPlainHostName(*host))
            return false;
    }
    *port = quint16(*number);
    return true;
}

bool fail(QString* error, const QString& why)
{
    *error = why;
    return false;
}

// Fields keep the order they were given in and point into the request line, which must outlive
// them. Lookups are linear, over at most 16 items.
struct Fields {
    QList<std::pair<QByteArrayView, QByteArrayView>> items;
    // An absent key gives an empty view; required keys are checked with has() before any value is
    // read.
    QByteArrayView value(QByteArrayView key) const
    {
        for (const auto& [k, v] : items)
            if (k == key)
                return v;
        return {};
    }
    bool has(QByteArrayView key) const
    {
        for (const auto& [k, v] : items)
            if (k == key)
                return true;
        return false;
    }
};

bool parseUp(const Fields& fields, TunnelRequest* request, QString* error)
{
    static constexpr const char* known[] = {"server", "port",  "name", "carrier",
                                            "id",     "probe", "path", "limit"};
    // Unknown keys are refused before missing ones are looked for, so 'sever=…' is reported as an
    // unknown field, not as a missing server.
    for (const auto& field : fields.items) {
        const QByteArrayView key = field.first;
        if (std::none_of(std::begin(known), std::end(known), [key](const char* k) { return key == k; }))
            return fail(error, QStringLiteral("unknown field %1").arg(QString::fromLatin1(key)));
    }
    for (const char* required : {"server", "port", "name", "carrier", "id", "probe"})
        if (!fields.has(required))
            return fail(error, QStringLiteral("%1 is required").arg(QLatin1String(required)));

    request->serverAddress = canonicalAddress(fields.value("server"));
    if (request->serverAddress.isEmpty())
        return fail(error, QStringLiteral("server must be an IP address in its usual form"));
    const auto port = decimal(fields.value("port"), 65535);
    if (!port || *port == 0)
        return fail(error, QStringLiteral("port must be 1 to 65535"));
    request->serverPort = quint16(*port);
    request->serverName = QString::fromLatin1(fields.value("name"));
    if (!isPlainHostName(request->serverName))
        return fail(error, QStringLiteral("name must be a host name"));
    const QByteArrayView carrier = fields.value("carrier");
    // Only these two carriers pass, spelled exactly in lower case.
    if (carrier != "http2" && carrier != "quic")
        return fail(error, QStringLiteral("carrier must be http2 or quic"));
    request->carrier = QString::fromLatin1(carrier);
    request->uuid = dashedUuid(fields.value("id"));
    if (request->uuid.isEmpty())
        return fail(error, QStringLiteral("id must be 32 hex digits"));
    if (!splitProbe(fields.value("probe"), &request->probeHost, &request->probePort))
        return fail(error, QStringLiteral("probe must be host:port"));
    // path and limit are optional; when absent, h2Path and speedLimitKbps keep their initial
    // values.
    if (fields.has("path")) {
        if (!isPath(fields.value("path")))
            return fail(error, QStringLiteral("path must be a plain absolute path"));
        request->h2Path = QString::fromLatin1(fields.value("path"));
    }
    if (fields.has("limit")) {
        // Unlike port, limit may be 0.
        const auto limit = decimal(fields.value("limit"), TunnelRequest::maxSpeedLimitKbps);
        if (!limit)
            return fail(error,
                        QStringLiteral("limit must be 0 to %1 kbit/s").arg(TunnelRequest::maxSpeedLimitKbps));
        request->speedLimitKbps = int(*limit);
    }
    return true;
}

// Splits "verb k=v k=v" on single spaces; false for empty pieces, a piece without "=", an empty key
// or value, or a key given twice.
bool splitFields(QByteArrayView rest, Fields* fields, QString* error)
{
    while (!rest.isEmpty()) {
        // The line is split at each single space: two spaces in a row give an empty piece, which
        // has no '=' and is refused.
        const qsizetype space = rest.indexOf(' ');
        const QByteArrayView piece = space < 0 ? rest : rest.first(space);
        rest = space < 0 ? QByteArrayView() : rest.sliced(space + 1);
        // A space at the very end leaves rest empty, which would end the loop with no error;
        // 'port=1 ' is refused here instead.
        if (space >= 0 && rest.isEmpty())
            return fail(error, QStringLiteral("trailing space"));
        const qsizetype eq = piece.indexOf('=');
        // eq below 1 means no '=' (-1) or an empty key (0); eq at the last index means an empty
        // value. A value may itself contain '=' after the first one.
        if (eq <= 0 || eq == piece.size() - 1)
            return fail(error, QStringLiteral("fields are key=value"));
        const QByteArrayView key = piece.first(eq);
        for (char c : key)
            if (c < 'a' || c > 'z')
                return fail(error, QStringLiteral("keys are lower-case letters"));
        if (fields->has(key))
            return fail(error, QStringLiteral("%1 given twice").arg(QString::fromLatin1(key)));
        // Checked after the duplicate test, so it is the seventeenth distinct key that fails.
        if (fields->items.size() >= 16)
            return fail(error, QStringLiteral("too many fields"));
        fields->items.append({key, piece.sliced(eq + 1)});
    }
    return true;
}
} // namespace

bool isPlainHostName(QStringView name)
{
    // A name of at most 253 characters made only of ASCII letters, digits, dots and hyphens, and
    // not starting with a hyphen or dot.
    if (name.isEmpty() || name.size() > 253 || name.front() == QLatin1Char('-') ||
        name.front() == QLatin1Char('.'))
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (!plain && u != '.' && u != '-')
            return false;
    }
    return true;
}

std::optional<TunnelRequest> TunnelRequest::parse(QByteArrayView line, QString* error)
{
    // The length is checked before any byte is scanned.
    if (line.size() > maxLineBytes) {
        *error = QStringLiteral("the request is too long");
        return std::nullopt;
    }
    for (char c : line) {
        // Only bytes 0x20 to 0x7e pass, so no tab, no newline and no byte above ASCII: the line
        // must arrive without its newline.
        if (c < 0x20 || c > 0x7e) {
            *error = QStringLiteral("the request holds a character other than printable ASCII");
            return std::nullopt;
        }
    }
    // The verb runs up to the first space; with no space, the whole line is the verb and there are
    // no fields.
    const qsizetype space = line.indexOf(' ');
    const QByteArrayView verb = space < 0 ? line : line.first(space);
    Fields fields;
    if (space >= 0 && !splitFields(line.sliced(space + 1), &fields, error))
        return std::nullopt;
    // 'status ' (the verb and one space) leaves an empty rest that splitFields accepts; this check
    // refuses it.
    if (space >= 0 && fields.items.isEmpty()) {
        *error = QStringLiteral("trailing space");
        return std::nullopt;
    }

    TunnelRequest request;
    if (verb == "up") {
        request.verb = Verb::Up;
        if (!parseUp(fields, &request, error))
            return std::nullopt;
        return request;
    }
    // down and status must come bare: 'down x=1' is refused.
    if (verb == "down" || verb == "status") {
        if (!fields.items.isEmpty()) {
            *error = QStringLiteral("%1 takes no fields").arg(QString::fromLatin1(verb));
            return std::nullopt;
        }
        request.verb = verb == "down" ? Verb::Down : Verb::Status;
        return request;
    }
    *error = QStringLiteral("unknown request");
    return std::nullopt;
}

// down and status have fixed lines; only up goes on to build its fields.
QByteArray TunnelRequest::toLine() const
{
    switch (verb) {
    case Verb::Down:
        return "down\n";
    case Verb::Status:
        return "status\n";
    case Verb::Up:
        break;
    }
    // An IPv6 probe host is put back in brackets, so the last colon still separates the port when
    // the line is read again.
    const QString probe =
        probeHost.contains(QLatin1Char(':')) ? QLatin1Char('[') + probeHost + QLatin1Char(']') : probeHost;
    // The id is written without its dashes, as the 32 digits that parse expects.
    QString line = QStringLiteral("up server=%1 port=%2 name=%3 carrier=%4 id=%5 probe=%6:%7")
                       .arg(serverAddress)
                       .arg(serverPort)
                       .arg(serverName, carrier, QString(uuid).remove(QLatin1Char('-')), probe)
                       .arg(probePort);
    // The defaults are left out: the line is never longer than the one it was read from.
    if (h2Path != QLatin1String("/"))
        line += QStringLiteral(" path=") + h2Path;
    if (speedLimitKbps != 0)
        line += QStringLiteral(" limit=%1").arg(speedLimitKbps);
    line += QLatin1Char('\n');
    return line.toLatin1();
}

std::optional<TunnelReply> TunnelReply::parse(QByteArrayView line)
{
    if (line.size() > TunnelRequest::maxLineBytes)
        return std::nullopt;
    TunnelReply reply;
    // 'error CODE' may be followed by a message after the next space, read as UTF-8 and allowed to
    // contain spaces: 'error busy the tunnel is up' gives code busy and message 'the tunnel is
    // up'.
    if (line.startsWith("error ")) {
        const QByteArrayView rest = line.sliced(6);
        const qsizetype space = rest.indexOf(' ');
        reply.code = QString::fromUtf8(space < 0 ? rest : rest.first(space));
        reply.message = space < 0 ? QString() : QString::fromUtf8(rest.sliced(space + 1));
        // 'error ' followed by nothing or by another space has an empty code and is unreadable.
        if (reply.code.isEmpty())
            return std::nullopt;
        return reply;
    }
    if (!line.startsWith("ok "))
        return std::nullopt;
    reply.ok = true;
    // Each piece after 'ok ' is key=value. Unknown keys are skipped, and a number that does not
    // parse reads as 0.
    for (const QByteArray& piece : line.sliced(3).toByteArray().split(' ')) {
        const qsizetype eq = piece.indexOf('=');
        // A piece with no '=' or with an empty key makes the whole reply unreadable, and so does a
        // double space, which leaves an empty piece.
        if (eq <= 0)
            return std::nullopt;
        const QByteArray key = piece.left(eq);
        const QByteArray value = piece.mid(eq + 1);
        if (key == "state")
            reply.state = QString::fromLatin1(value);
        else if (key == "up")
            reply.uplink = value.toLongLong();
        else if (key == "down")
            reply.downlink = value.toLongLong();
        else if (key == "latency")
            reply.latencyMs = value.toLongLong();
        else if (key == "probes")
            reply.probes = value.toLongLong();
        else if (key == "limit")
            reply.speedLimitKbps = value.toInt();
    }
    // state is the one required figure: 'ok up=5' alone is unreadable.
    if (reply.state.isEmpty())
        return std::nullopt;
    return reply;
}

QByteArray TunnelReply::toLine() const
{
    if (!ok) {
        QByteArray text = message.toUtf8();
        // Newlines in the message become spaces, since a newline would end the reply line early.
        text.replace('\n', ' ');
        // An empty message leaves just 'error CODE' and its newline.
        return "error " + code.toLatin1() + (text.isEmpty() ? QByteArray() : ' ' + text) + '\n';
    }
    // An ok reply carries all six figures every time, zeros included.
    return QStringLiteral("ok state=%1 up=%2 down=%3 latency=%4 probes=%5 limit=%6\n")
        .arg(state)
        .arg(uplink)
        .arg(downlink)
        .arg(latencyMs)
        .arg(probes)
        .arg(speedLimitKbps)
        .toLatin1();
}
