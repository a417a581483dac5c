#include "platform/deep_links.h"

#include "base/logging.h"
#include "platform/native_wire.h"

#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

DeepLinkReceiver::DeepLinkReceiver(const QString& socketName, int idleTimeoutMs, QObject* parent)
    : QObject(parent)
    , m_socketName(socketName)
    , m_idleTimeoutMs(idleTimeoutMs)
{
#ifdef Q_OS_WIN
    // Pipe names are machine-wide: only this user may connect. (On Unix the name lives in the user's
    // own runtime folder and the process's umask makes the socket the user's; there the option would
    // bind through a rename that replaces a running instance's socket.)
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
#endif
    m_server.setMaxPendingConnections(maxConnections);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection())
            accept(socket);
    });
}

void DeepLinkReceiver::accept(QLocalSocket* socket)
{
    if (m_connections >= maxConnections) {
        qCWarning(lcDebug) << "[links] too many connections at once: one turned away";
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++m_connections;
    connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Qt stops reading from the system once this much waits unread: a flood stays outside.
    socket->setReadBufferSize(maxLineBytes + 1);
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, [socket] {
        qCInfo(lcDebug) << "[links] idle connection closed";
        socket->abort();
        socket->deleteLater();
    });
    idle->start(m_idleTimeoutMs);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
    if (socket->bytesAvailable() > 0)
        readFrom(socket);
}

void DeepLinkReceiver::readFrom(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxLineBytes) {
            qCWarning(lcDebug) << "[links] line too long: connection closed";
            socket->abort();
            socket->deleteLater();
        }
        return;
    }
    const QByteArray line = socket->readLine(maxLineBytes + 1).trimmed();
    socket->disconnectFromServer();
    Q_EMIT activationRequested();
    if (line.isEmpty())
        return;
    const QUrl link(QString::fromUtf8(line), QUrl::StrictMode);
    if (link.isValid() && !link.scheme().isEmpty())
        Q_EMIT linkReceived(link);
}

QString DeepLinkReceiver::defaultSocketName()
{
#ifndef Q_OS_WIN
    // The runtime folder belongs to the user alone (and to one test's world in tests).
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/run.qimo.zembrio.instance");
#endif
    // Pipe names are machine-wide; the server side admits only this user (UserAccessOption).
    return QStringLiteral("run.qimo.zembrio.instance.") + NativeWire::currentUserId();
}

std::optional<QUrl> DeepLinkReceiver::linkFromArguments(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1String("zembrio:"))) {
            const QUrl link(arguments[i], QUrl::StrictMode);
            if (link.isValid())
                return link;
        }
    }
    return std::nullopt;
}

bool DeepLinkReceiver::forwardToRunningInstance(const QString& socketName, const std::optional<QUrl>& link)
{
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(500))
        return false;
    QByteArray line = link ? link->toEncoded() : QByteArray();
    // A link too long for the running instance to take: it still comes forward.
    if (line.size() >= maxLineBytes)
        line.clear();
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(500))
        return false;
    // The running instance closes its end once it has read the line.
    if (socket.state() == QLocalSocket::ConnectedState)
        socket.waitForDisconnected(500);
    return true;
}

bool DeepLinkReceiver::answers(const QString& socketName)
{
    QLocalSocket probe;
    probe.connectToServer(socketName);
    return probe.state() == QLocalSocket::ConnectedState || probe.waitForConnected(probeTimeoutMs);
}

bool DeepLinkReceiver::listen()
{
#ifdef Q_OS_WIN
    // Two servers may share a pipe name: ask first.
    if (answers(m_socketName))
        return false;
    return m_server.listen(m_socketName);
#else
    // Binding the name is atomic: of two starts at the same moment, exactly one gets it.
    if (m_server.listen(m_socketName))
        return true;
    if (m_server.serverError() != QAbstractSocket::AddressInUseError || answers(m_socketName))
        return false;
    // A name left behind by a crashed instance: nobody answers on it, so it is taken over.
    QLocalServer::removeServer(m_socketName);
    return m_server.listen(m_socketName);
#endif
}
