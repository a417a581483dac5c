/*
 * Sends one request line to the helper's local socket and turns whatever comes back, or fails to,
 * into one TunnelReply for the caller. Each send builds its own socket, with a single-shot
 * deadline timer as its child. The `end` closure is the one way out, shared by the timeout, the
 * reply handler and the error handler. The reply is buffered up to its first newline and then
 * parsed. A helper refusal is mapped onto the core's own refused code.
 */
#include "tunnel_helper_client.h"

#include <memory>
#include <QLocalSocket>
#include <QTimer>

namespace {
// An error reply with the given code and message; every other field keeps its default.
TunnelReply failed(const QString& code, const QString& message)
{
    TunnelReply reply;
    reply.code = code;
    reply.message = message;
    return reply;
}
} // namespace

void TunnelHelperClient::send(const QByteArray& line, int timeoutMs, QObject* context, Done done) const
{
    // With no socket path there is nothing to reach: `done` runs at once, before send returns.
    if (!isConfigured()) {
        done(failed(serviceMissing, QStringLiteral("no VPN service is configured for this core")));
        return;
    }
    // The socket's parent is `context`, so destroying the context deletes the socket, its timer
    // and their connections, and `done` is then never called.
    auto* socket = new QLocalSocket(context);
    auto* deadline = new QTimer(socket);
    auto buffer = std::make_shared<QByteArray>();
    // `finish` is shared by all handlers. Emptying it on the first call means a timeout racing a
    // reply, or an error after the reply, reaches the caller only once.
    auto finish = std::make_shared<Done>(std::move(done));
    auto end = [socket, deadline, finish](const TunnelReply& reply) {
        if (!*finish)
            return;
        const Done callback = std::exchange(*finish, {});
        deadline->stop();
        // Disconnecting before abort keeps abort's own signals from coming back into the handlers.
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
        callback(reply);
    };
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, socket, [end] {
        end(failed(TunnelHelperClient::serviceFailed,
                   QStringLiteral("the VPN service did not answer in time")));
    });
    QObject::connect(socket, &QLocalSocket::connected, socket, [socket, line] { socket->write(line); });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, end] {
        buffer->append(socket->readAll());
        // Only the first line counts; bytes after its newline are ignored.
        const qsizetype newline = buffer->indexOf('\n');
        if (newline < 0) {
            // Until a newline arrives, more bytes are awaited, but only up to 4096; a peer that
            // never ends its line is cut off.
            if (buffer->size() > 4096)
                end(failed(TunnelHelperClient::serviceFailed,
                           QStringLiteral("the VPN service's answer is too long")));
            return;
        }
        const auto reply = TunnelReply::parse(QByteArrayView(*buffer).first(newline));
        if (!reply)
            return end(failed(TunnelHelperClient::serviceFailed,
                              QStringLiteral("the VPN service's answer cannot be read")));
        // not_allowed from the helper becomes serviceRefused, keeping the helper's message.
        if (!reply->ok && reply->code == QLatin1String("not_allowed"))
            return end(failed(TunnelHelperClient::serviceRefused, reply->message));
        end(*reply);
    });
    QObject::connect(
        socket, &QLocalSocket::errorOccurred, socket, [socket, end](QLocalSocket::LocalSocketError error) {
            // Not found and refused mean nothing listens on the path; an access error means the
            // socket's permissions keep this user out.
            switch (error) {
            case QLocalSocket::ServerNotFoundError:
            case QLocalSocket::ConnectionRefusedError:
                return end(failed(TunnelHelperClient::serviceMissing,
                                  QStringLiteral("the VPN service is not installed or not running")));
            case QLocalSocket::SocketAccessError:
                return end(failed(TunnelHelperClient::serviceRefused,
                                  QStringLiteral("this user may not use the VPN service")));
            case QLocalSocket::PeerClosedError:
                // Whatever it said before closing is read first.
                if (socket->bytesAvailable() > 0)
                    return;
                [[fallthrough]];
            default:
                return end(failed(
                    TunnelHelperClient::serviceFailed,
                    QStringLiteral("the VPN service closed the connection: %1").arg(socket->errorString())));
            }
        });
    // The deadline starts before connecting, so it covers the connection, the write and the whole
    // reply.
    deadline->start(timeoutMs);
    socket->connectToServer(m_socketPath);
}
