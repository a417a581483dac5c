#pragma once

#include "server_list.h"

#include <QByteArray>
#include <QString>

// What one engine run needs: one server to leave through, the identity it presents there, and where
// its local entries live. Its HTTP inbound (which has no login of its own) listens on a Unix socket in
// a folder only this user can enter. Its statistics API needs a TCP port (the engine listens on no
// Unix socket for it): read-only, on loopback, and checked to be held by the engine alone.
struct EngineRun {
    VlessServer server;
    QString uuid;     // dashed form
    QString carrier;  // "http2" or "quic"
    QByteArray caPem; // the one CA the server's certificate must chain to
    QString socketDir;
    quint16 apiPort = 0; // on 127.0.0.1
    // The system-wide tunnel's entries (the helper's engine only; 0: none): the machine's TCP,
    // redirected, and its UDP, transparently proxied, arrive on 127.0.0.1:tproxyPort; the engine's own
    // packets carry `outboundMark`, so the rules let them pass.
    quint16 tproxyPort = 0;
    int outboundMark = 0;
    // Capabilities (a mask of 1 << CAP_...) the running engine must hold; checked once it listens,
    // since the engine itself reports a missing one only at its info level.
    quint64 requiredCapabilities = 0;

    QString httpSocket() const { return socketDir + QStringLiteral("/http.sock"); }
};

// The engine's JSON configuration for `run`: the certificate inline (nothing written to disk), the
// statistics service on its API port, the traffic of the inbound counted on the outbound "proxy".
QByteArray engineConfig(const EngineRun& run);
