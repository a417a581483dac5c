#pragma once

#include <optional>
#include <QList>
#include <QString>

// The part of the client's server-group list (JSON text, passed through untouched) that the core
// reads. Per group: `servers` and `backend_uuid`; per server: `server_addr` ("address:port"; an IPv6
// address in brackets), `tls_server_name`, `carriers` ("http2", "quic") and `h2_path`.
struct VlessServer {
    QString address; // an IP address or a host name, without brackets
    quint16 port = 0;
    QString tlsServerName;
    QStringList carriers; // wire values of the carriers the server offers
    QString h2Path = QStringLiteral("/");
    int groupIndex = 0; // position of its group within the list

    bool offers(const QString& carrier) const { return carriers.contains(carrier); }
};

struct ServerGroup {
    QList<VlessServer> servers;
    // The identity the group's servers accept for backend exchanges only, before (or without) a
    // user's credential; empty when the group carries no backend traffic.
    QString backendUuid;
};

struct ServerList {
    QList<ServerGroup> groups;

    // nullopt (with *error set) when the text is not a JSON array of group objects. Servers that lack
    // an address, a port or a server name are skipped: a list may name servers for other clients.
    static std::optional<ServerList> parse(const QString& json, QString* error);

    // The servers that offer `carrier`, in the order of the list: the order they are tried in.
    QList<VlessServer> serversFor(const QString& carrier) const;
    bool isEmpty() const { return groups.isEmpty(); }
};

// "0123456789abcdef0123456789abcdef" or the dashed form → the dashed lower-case form; empty when the
// text is not 32 hex digits.
QString uuidFromHex(const QString& text);

// "http2" and "quic" are the carriers; anything else (an older client's empty text) means "http2".
QString normalisedCarrier(const QString& wireValue);
