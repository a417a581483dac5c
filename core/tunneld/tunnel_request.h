#pragma once

#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The helper's whole request language: one line of printable ASCII, at most maxLineBytes long, ending
// in "\n". A verb, then space-separated key=value fields, each key at most once:
//
//   up server=IP port=N name=TLSNAME carrier=http2|quic id=HEX32 probe=HOST:PORT [path=/P] [limit=KBPS]
//   down
//   status
//
// A reply is one line too: "ok state=STATE [key=value ...]" or "error CODE free text".
// Callers give values only; the helper builds everything it runs from the validated fields, so nothing
// a caller sends can name a file, a program or a command line.
struct TunnelRequest {
    enum class Verb { Up, Down, Status };

    static constexpr qsizetype maxLineBytes = 512;
    static constexpr int maxSpeedLimitKbps = 10'000'000; // 10 Gbit/s; above that it limits nothing

    Verb verb = Verb::Status;
    // Up only.
    QString serverAddress; // an IP literal in its canonical form (the core resolved the name)
    quint16 serverPort = 0;
    QString serverName; // the name on the server's certificate, also the HTTP/2 host
    QString h2Path = QStringLiteral("/");
    QString carrier;        // "http2" or "quic"
    QString uuid;           // dashed lower-case form
    int speedLimitKbps = 0; // 0: none
    QString probeHost;      // a host name or IP literal the health probe reaches through the tunnel
    quint16 probePort = 0;

    // `line` without its "\n". nullopt (with *error saying which field) for anything not exactly of
    // the form above.
    static std::optional<TunnelRequest> parse(QByteArrayView line, QString* error);
    // The request line with its "\n"; what parse() reads back to an equal request.
    QByteArray toLine() const;
    bool operator==(const TunnelRequest&) const = default;
};

// A reply line as the core reads it.
struct TunnelReply {
    bool ok = false;
    QString state;     // of an ok reply: "down", "connecting", "up", "blocked"
    QString code;      // of an error reply
    QString message;   // of an error reply
    qint64 uplink = 0; // payload bytes since the tunnel came up
    qint64 downlink = 0;
    qint64 latencyMs = 0; // of the last successful probe
    qint64 probes = 0;    // successful probes since up: a new latency when it grows
    int speedLimitKbps = 0;

    // `line` without its "\n"; nullopt when it is neither form.
    static std::optional<TunnelReply> parse(QByteArrayView line);
    QByteArray toLine() const;
};

// Checks a single TLS/host name: letters, digits, dots and hyphens, 1 to 253 characters.
bool isPlainHostName(QStringView name);
