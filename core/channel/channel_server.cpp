/*
 * Serves one channel on a local socket. listen first probes the name to find a live server, then
 * removes any stale socket file and binds. Each accepted socket from the same user is wrapped in a
 * ChannelConnection, which is a child of the server and refers to the server's handler. The
 * connection feeds incoming bytes to a frame decoder and passes each parsed request to the
 * handler, together with a Responder that holds the request id and a guarded pointer back to the
 * connection. Answers are encoded as frames and written back. A malformed frame or request closes
 * only that connection, and a connection deletes itself on disconnect or close.
 */
#include "channel_server.h"

#include <QLocalSocket>
#include <QTextStream>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
// UserAccessOption already limits who can open the socket; checking the peer as well costs nothing
// and keeps a mis-set umask or folder from letting another user in.
bool peerIsThisUser(QLocalSocket* socket)
{
#ifdef Q_OS_LINUX
    // SO_PEERCRED reports the uid of the connecting process. If the query fails, the peer is
    // refused.
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
#else
    // Off Linux, only UserAccessOption limits who may connect.
    Q_UNUSED(socket);
    return true;
#endif
}

void logLine(const QString& line)
{
    QTextStream(stderr) << "[core] " << line << Qt::endl;
}
} // namespace

// The connection is held through a QPointer, so answering after the connection is deleted does
// nothing.
Responder::Responder(ChannelConnection* connection, qint64 id)
    : m_connection(connection)
    , m_id(id)
{}

void Responder::result(const QCborValue& value) const
{
    if (m_connection)
        m_connection->send(NativeWire::resultMessage(m_id, value));
}

void Responder::error(const QString& code, const QString& message) const
{
    if (m_connection)
        m_connection->send(NativeWire::errorMessage(m_id, code, message));
}

// After drop, other responders of the same connection write nothing, because the aborted socket is
// no longer connected.
void Responder::drop() const
{
    if (m_connection)
        m_connection->close(QStringLiteral("dropped on purpose"));
}

ChannelConnection::ChannelConnection(QLocalSocket* socket, const RequestHandler& handler, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_handler(handler)
{
    // Reparenting the socket means it is deleted together with the connection.
    socket->setParent(this);
    connect(socket, &QLocalSocket::readyRead, this, &ChannelConnection::onReadyRead);
    connect(socket, &QLocalSocket::disconnected, this, &QObject::deleteLater);
}

void ChannelConnection::send(const QCborMap& message)
{
    // A late answer to a client that has gone is discarded here.
    if (m_socket->state() == QLocalSocket::ConnectedState)
        m_socket->write(NativeWire::encodeFrame(message));
}

// m_closed makes a second close a no-op.
void ChannelConnection::close(const QString& why)
{
    if (m_closed)
        return;
    m_closed = true;
    logLine(QStringLiteral("closing a client connection: ") + why);
    // Signals are cut before abort, so the socket's disconnected and readyRead no longer reach
    // this connection.
    m_socket->disconnect(this);
    m_socket->abort();
    deleteLater();
}

void ChannelConnection::onReadyRead()
{
    // The handler runs inside the loop and may close this connection, for example through drop, so
    // the loop checks both self and m_closed before each frame. Several frames from one read are
    // handled in order, each with its own Responder.
    QPointer<ChannelConnection> self(this);
    m_decoder.append(m_socket->readAll());
    QCborMap message;
    QString error;
    while (self && !m_closed) {
        const auto status = m_decoder.next(&message, &error);
        if (status == NativeWire::FrameDecoder::Status::NeedMore)
            return;
        if (status == NativeWire::FrameDecoder::Status::Error) {
            close(QStringLiteral("malformed frame: ") + error);
            return;
        }
        const auto request = NativeWire::parseRequest(message);
        if (!request) {
            close(QStringLiteral("malformed request (id and method required)"));
            return;
        }
        m_handler(*request, Responder(this, request->id));
    }
}

ChannelServer::ChannelServer(const QString& channelName, RequestHandler handler, QObject* parent)
    : QObject(parent)
    , m_channelName(channelName)
    , m_socketName(NativeWire::socketNameFor(channelName))
    , m_handler(std::move(handler))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &ChannelServer::onNewConnection);
}

ChannelServer::~ChannelServer()
{
    m_server.close();
}

// The probe waits up to 500 ms. An answer means a live server owns the name, so binding is
// refused.
bool ChannelServer::listen(QString* error)
{
    // A socket file left by a core that died is stale; one that answers belongs to a live core.
    {
        QLocalSocket probe;
        probe.connectToServer(m_socketName);
        if (probe.waitForConnected(500)) {
            *error = QStringLiteral("%1: another core is already serving this channel").arg(m_channelName);
            return false;
        }
    }
    // A leftover socket file would make listen fail, so it is removed first.
    QLocalServer::removeServer(m_socketName);
    if (!m_server.listen(m_socketName)) {
        *error = QStringLiteral("%1: %2").arg(m_channelName, m_server.errorString());
        return false;
    }
    return true;
}

void ChannelServer::onNewConnection()
{
    // Every pending connection is taken on each signal, not just one.
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (!peerIsThisUser(socket)) {
            logLine(QStringLiteral("refused a client of another user on ") + m_channelName);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The server, as parent, outlives the connection, which keeps the connection's reference
        // to m_handler valid.
        new ChannelConnection(socket, m_handler, this);
    }
}
