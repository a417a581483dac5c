/*
 * Accepts TCP connections on a loopback port, looks up the uid that owns each peer's socket in the
 * kernel's IPv4 table, and refuses any connection not owned by this process's user. Each accepted
 * connection becomes a Splice, a child of the front, that asks the target callback for a Unix
 * socket path, connects to it and copies bytes both ways under a high-water limit. A Splice
 * deletes itself once either end closes, and close() deletes any that are still open.
 */
#include "same_user_front.h"

#include "core_log.h"

#include <QFile>
#include <QLocalSocket>
#include <QTcpSocket>

#include <unistd.h>

namespace {
// Reading stops while the other side still has this much to write: a fast sender cannot fill our
// memory when the receiver is slow.
constexpr qint64 kHighWater = 1024 * 1024;
// Sockets buffer at most this much on reading, and each pump moves at most one such chunk. With
// kHighWater, the bytes queued for writing in one direction stay under about 1 MiB plus 256 KiB.
constexpr qint64 kReadBuffer = 256 * 1024;

// /proc/net/tcp writes an IPv4 endpoint as "0100007F:1F90": the address in host byte order, then the
// port, both in hex.
bool parseEndpoint(const QByteArray& text, quint32* address, quint16* port)
{
    // Worked example: "0100007F:1F90" gives address 0x0100007F and port 0x1F90, which is 8080.
    // Text without a colon, or with a non-hex part, returns false.
    const qsizetype colon = text.indexOf(':');
    if (colon < 0)
        return false;
    bool ok1 = false, ok2 = false;
    *address = text.left(colon).toUInt(&ok1, 16);
    *port = quint16(text.mid(colon + 1).toUInt(&ok2, 16));
    return ok1 && ok2;
}

// Splices a TCP client to a Unix socket, both ways, until either side closes.
class Splice : public QObject {
public:
    // The client is reparented so that it is destroyed together with its Splice.
    Splice(QTcpSocket* client, const QString& target, QObject* parent)
        : QObject(parent)
        , m_client(client)
    {
        client->setParent(this);
        client->setReadBufferSize(kReadBuffer);
        m_upstream.setReadBufferSize(kReadBuffer);
        // Pump runs on every event that can let bytes move: the upstream connecting, which
        // releases client bytes that arrived earlier, new data on either side, and written bytes
        // freeing room below the high-water mark.
        connect(&m_upstream, &QLocalSocket::connected, this, &Splice::pump);
        connect(m_client, &QTcpSocket::readyRead, this, &Splice::pump);
        connect(&m_upstream, &QLocalSocket::readyRead, this, &Splice::pump);
        connect(m_client, &QTcpSocket::bytesWritten, this, &Splice::pump);
        connect(&m_upstream, &QLocalSocket::bytesWritten, this, &Splice::pump);
        connect(m_client, &QTcpSocket::disconnected, this, &Splice::finish);
        connect(&m_upstream, &QLocalSocket::disconnected, this, &Splice::finish);
        // This also covers failing to reach the target, for example while the engine behind it is
        // restarting, so the client is closed rather than left waiting.
        connect(&m_upstream, &QLocalSocket::errorOccurred, this, [this] { finish(); });
        m_upstream.connectToServer(target);
    }

private:
    void pump()
    {
        // Until the upstream connects, client bytes stay in the client's read buffer.
        if (m_upstream.state() != QLocalSocket::ConnectedState)
            return;
        // A side whose peer still has kHighWater bytes queued is skipped. The later bytesWritten
        // signal calls pump again, which keeps the copying going without an explicit loop.
        if (m_client->bytesAvailable() > 0 && m_upstream.bytesToWrite() < kHighWater)
            m_upstream.write(m_client->read(kReadBuffer));
        if (m_upstream.bytesAvailable() > 0 && m_client->bytesToWrite() < kHighWater)
            m_client->write(m_upstream.read(kReadBuffer));
    }

    void finish()
    {
        // Several signals can lead here, such as disconnected followed by errorOccurred, so the
        // flag makes the flush and teardown happen once.
        if (m_finished)
            return;
        m_finished = true;
        // What either side sent last still reaches the other.
        if (m_upstream.state() == QLocalSocket::ConnectedState && m_client->bytesAvailable() > 0)
            m_upstream.write(m_client->readAll());
        if (m_upstream.bytesAvailable() > 0)
            m_client->write(m_upstream.readAll());
        m_upstream.disconnectFromServer();
        m_client->disconnectFromHost();
        // Deferred, because finish runs inside a signal emitted by this object's own sockets.
        deleteLater();
    }

    QTcpSocket* m_client;
    QLocalSocket m_upstream;
    bool m_finished = false;
};
} // namespace

SameUserFront::SameUserFront(TargetSocket target, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
{
    connect(&m_server, &QTcpServer::newConnection, this, &SameUserFront::onNewConnection);
}

quint16 SameUserFront::listen(QString* error)
{
    // Calling listen again returns the existing port instead of opening a second listener.
    if (m_server.isListening())
        return m_server.serverPort();
    // Port 0 lets the system choose a free port, which port() then reports.
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        *error = m_server.errorString();
        return 0;
    }
    return m_server.serverPort();
}

void SameUserFront::close()
{
    m_server.close();
    // Deletes each child other than the listener, including every open Splice. Their sockets close
    // at once, without the final flush that finish performs.
    for (QObject* splice : children())
        if (splice != &m_server)
            delete splice;
}

qint64 SameUserFront::ownerOfLoopbackPeer(quint16 peerPort, quint16 localPort)
{
    // Only the IPv4 table is read, which matches a listener bound to 127.0.0.1.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    table.readLine(); // the heading
    while (!table.atEnd()) {
        // After simplified() collapses runs of spaces, field 1 is the local endpoint, field 2 the
        // remote endpoint and field 7 the uid. Shorter or malformed rows are skipped.
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() < 8)
            continue;
        quint32 localAddress = 0, remoteAddress = 0;
        quint16 local = 0, remote = 0;
        if (!parseEndpoint(fields.at(1), &localAddress, &local) ||
            !parseEndpoint(fields.at(2), &remoteAddress, &remote))
            continue;
        // The peer's own socket: its local end is the peer's port, its remote end our port.
        if (local == peerPort && remote == localPort && (localAddress & 0xff) == 127)
            return fields.at(7).toLongLong();
    }
    // -1 is never a real uid, so onNewConnection refuses the connection when the table cannot be
    // read or no row matches.
    return -1;
}

void SameUserFront::onNewConnection()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        // Worked example: a peer connecting from port 40000 to our port 8080 matches the row whose
        // local port is 40000 and whose remote port is 8080.
        const qint64 owner = ownerOfLoopbackPeer(client->peerPort(), m_server.serverPort());
        if (owner != qint64(::getuid())) {
            coreLog(QStringLiteral("refused a connection to port %1 from uid %2")
                        .arg(m_server.serverPort())
                        .arg(owner));
            // abort drops the connection at once, without a graceful close.
            client->abort();
            client->deleteLater();
            continue;
        }
        // The target is asked for each connection, so a new connection reaches whatever socket
        // path is current.
        new Splice(client, m_target(), this);
    }
}
