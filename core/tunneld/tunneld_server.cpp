/*
 * Runs the helper's local socket server. listen() creates the socket under a tight umask and hands
 * it to root and the allowed group. onNewConnection() checks each caller's kernel credentials with
 * peerAllowed(). Callers outside the group, or allowed callers arriving while maxConnections are
 * open, go to refuse(), which replies without reading. Everyone else goes to serve(), which reads
 * one line, parses it, calls the SystemTunnel's status, down or up, and hands the reply to
 * answer(). m_open and m_refused count live served and refused sockets, and each is decremented
 * once per socket through a shared flag.
 */
#include "tunneld_server.h"

#include "core_log.h"

#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {
// Builds an error reply: ok stays false and state stays empty.
TunnelReply refusal(const QString& code, const QString& message)
{
    TunnelReply reply;
    reply.code = code;
    reply.message = message;
    return reply;
}
} // namespace

TunneldServer::TunneldServer(SystemTunnel* tunnel, gid_t allowedGroup, QObject* parent)
    : QObject(parent)
    , m_tunnel(tunnel)
    , m_group(allowedGroup)
{
    m_server.setMaxPendingConnections(maxConnections);
    connect(&m_server, &QLocalServer::newConnection, this, &TunneldServer::onNewConnection);
}

bool TunneldServer::listen(const QString& path, QString* error)
{
    m_path = path;
    // Removes a socket file left by an earlier run, which would otherwise make listen() fail.
    QLocalServer::removeServer(path);
    // Made by root alone (the umask), then handed to the group: never open to more than that.
    const mode_t previous = ::umask(0077);
    const bool listening = m_server.listen(path);
    ::umask(previous);
    if (!listening) {
        *error = QStringLiteral("cannot listen on %1: %2").arg(path, m_server.errorString());
        return false;
    }
    const QByteArray file = QFile::encodeName(path);
    if (::chown(file.constData(), 0, m_group) != 0 || ::chmod(file.constData(), 0660) != 0) {
        *error = QStringLiteral("cannot give %1 to group %2: %3")
                     .arg(path)
                     .arg(m_group)
                     .arg(qt_error_string(errno));
        return false;
    }
    return true;
}

bool TunneldServer::peerAllowed(int fd, gid_t group, uid_t* uid)
{
    ucred cred{};
    socklen_t length = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    *uid = cred.uid;
    // uid 0, or a primary group equal to `group`, passes without asking for the supplementary
    // groups.
    if (cred.uid == 0 || cred.gid == group)
        return true;
    // The groups the caller held when it connected, as the kernel recorded them.
    std::vector<gid_t> groups(64);
    length = socklen_t(groups.size() * sizeof(gid_t));
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, groups.data(), &length) != 0) {
        if (errno != ERANGE)
            return false;
        groups.resize(length / sizeof(gid_t) + 1);
        length = socklen_t(groups.size() * sizeof(gid_t));
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, groups.data(), &length) != 0)
            return false;
    }
    // Trims the vector to the number of groups the kernel actually wrote.
    groups.resize(length / sizeof(gid_t));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

void TunneldServer::onNewConnection()
{
    // Drains every pending connection on one signal.
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        // Stays -1 in the log when the credentials could not be read.
        uid_t uid = uid_t(-1);
        if (!peerAllowed(int(socket->socketDescriptor()), m_group, &uid)) {
            coreLog(QStringLiteral("refused a caller outside the allowed group (uid %1)").arg(qint64(uid)));
            refuse(socket, refusal(QStringLiteral("not_allowed"),
                                   QStringLiteral("only members of the VPN users' group may use the tunnel"))
                               .toLine());
            continue;
        }
        // Allowed callers over the limit are refused with "busy" and counted in m_refused, not
        // m_open.
        if (m_open >= maxConnections) {
            refuse(socket,
                   refusal(QStringLiteral("busy"), QStringLiteral("too many requests at once")).toLine());
            continue;
        }
        serve(socket, uid);
    }
}

// The socket is deleted at once if it is already closed. Otherwise it is deleted once disconnected
// fires.
void TunneldServer::answer(QLocalSocket* socket, const QByteArray& line)
{
    socket->write(line);
    socket->flush();
    socket->disconnectFromServer();
    if (socket->state() == QLocalSocket::UnconnectedState)
        socket->deleteLater();
    else
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
}

void TunneldServer::refuse(QLocalSocket* socket, const QByteArray& line)
{
    socket->setParent(this);
    // Once maxConnections refused sockets are lingering, new ones are cut off without a reply,
    // which bounds what refused callers can hold open.
    if (m_refused >= maxConnections) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // The caller's request is still unread. Closing now would reset the connection, and a caller
    // whose write fails on the reset loses the reply too; so the reply is sent with our side shut
    // for writing, and the socket kept (its input discarded) until the caller closes or briefly.
    ++m_refused;
    socket->setReadBufferSize(TunnelRequest::maxLineBytes + 1);
    socket->write(line);
    socket->flush();
    ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    // release can be reached from both the timeout and disconnected. The shared flag lets only the
    // first call decrement m_refused.
    auto release = [this, socket, released = std::make_shared<bool>(false)] {
        if (std::exchange(*released, true))
            return;
        --m_refused;
        socket->disconnect(this);
        socket->deleteLater();
    };
    auto* linger = new QTimer(socket);
    linger->setSingleShot(true);
    connect(linger, &QTimer::timeout, this, [socket, release] {
        release();
        socket->abort();
    });
    // Incoming bytes are discarded so the bounded read buffer never fills while the socket
    // lingers.
    connect(socket, &QLocalSocket::readyRead, socket, [socket] { socket->readAll(); });
    connect(socket, &QLocalSocket::disconnected, this, release);
    linger->start(refusalLingerMs);
}

void TunneldServer::serve(QLocalSocket* socket, uid_t uid)
{
    ++m_open;
    socket->setParent(this);
    // One line plus a byte is enough to tell a complete request from an overlong one.
    socket->setReadBufferSize(TunnelRequest::maxLineBytes + 1);
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    // Shared by finish, the disconnected handler and onData, so m_open drops exactly once
    // whichever comes first.
    auto done = std::make_shared<bool>(false);
    auto finish = [this, socket, deadline, done](const QByteArray& line) {
        if (*done)
            return;
        *done = true;
        --m_open;
        deadline->stop();
        socket->disconnect(this);
        answer(socket, line);
    };
    connect(deadline, &QTimer::timeout, socket, [finish] {
        finish(refusal(QStringLiteral("invalid_request"), QStringLiteral("no complete request in time"))
                   .toLine());
    });
    // A caller that hangs up first still frees its slot. Any later finish() call then does
    // nothing.
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, done] {
        if (!*done) {
            *done = true;
            --m_open;
        }
        socket->deleteLater();
    });
    auto buffer = std::make_shared<QByteArray>();
    const auto onData = [this, socket, buffer, finish, done, deadline, uid] {
        if (*done)
            return;
        // Reads only what fills the buffer to maxLineBytes + 1. For example, with 500 bytes held,
        // at most 13 more are taken. A full 513-byte buffer with no newline is refused as too
        // long.
        buffer->append(socket->read(TunnelRequest::maxLineBytes + 1 - buffer->size()));
        const qsizetype end = buffer->indexOf('\n');
        if (end < 0) {
            if (buffer->size() > TunnelRequest::maxLineBytes)
                finish(refusal(QStringLiteral("invalid_request"), QStringLiteral("the request is too long"))
                           .toLine());
            return;
        }
        // The deadline bounds only the reading. Once a line is complete, up may take as long as
        // SystemTunnel needs.
        deadline->stop();
        QString error;
        const auto request = TunnelRequest::parse(QByteArrayView(*buffer).first(end), &error);
        if (!request) {
            coreLog(QStringLiteral("refused a malformed request of uid %1: %2").arg(qint64(uid)).arg(error));
            return finish(refusal(QStringLiteral("invalid_request"), error).toLine());
        }
        switch (request->verb) {
        case TunnelRequest::Verb::Status:
            return finish(m_tunnel->status().toLine());
        case TunnelRequest::Verb::Down:
            coreLog(QStringLiteral("uid %1 takes the tunnel down").arg(qint64(uid)));
            return finish(m_tunnel->down().toLine());
        case TunnelRequest::Verb::Up: {
            coreLog(QStringLiteral("uid %1 brings the tunnel up").arg(qint64(uid)));
            // The reply to up comes later through the callback. The QPointer drops it if the
            // socket was deleted meanwhile, for example after the caller hung up.
            QPointer<QLocalSocket> guard(socket);
            m_tunnel->up(*request, [guard, finish](const TunnelReply& reply) {
                if (guard)
                    finish(reply.toLine());
            });
            return;
        }
        }
    };
    connect(socket, &QLocalSocket::readyRead, this, onData);
    deadline->start(requestDeadlineMs);
    // Data that arrived before readyRead was connected would otherwise wait for a signal that
    // might not come.
    if (socket->bytesAvailable() > 0)
        onData();
}
