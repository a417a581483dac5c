#include "platform/deep_links.h"

#include <QCoroLocalSocket>
#include <QLocalSocket>
#include <QPointer>
#include <unistd.h>

DeepLinkReceiver::DeepLinkReceiver(const QString& socketName, QObject* parent)
    : QObject(parent)
    , m_socketName(socketName)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                const QByteArray line = socket->readLine(4096).trimmed();
                const QUrl link(QString::fromUtf8(line), QUrl::StrictMode);
                if (link.isValid() && !link.scheme().isEmpty())
                    Q_EMIT linkReceived(link);
                socket->disconnectFromServer();
            });
        }
    });
}

QString DeepLinkReceiver::defaultSocketName()
{
    return QStringLiteral("run.qimo.zembrio.links.%1").arg(getuid());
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

bool DeepLinkReceiver::forwardToRunningInstance(const QString& socketName, const QUrl& link)
{
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(500))
        return false;
    socket.write(link.toEncoded() + '\n');
    socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    return true;
}

QCoro::Task<bool> DeepLinkReceiver::listen()
{
    if (m_server.listen(m_socketName))
        co_return true;
    QPointer<DeepLinkReceiver> self(this);
    // Take the name over only from a crashed instance: a running one still answers on it.
    QLocalSocket probe;
    probe.connectToServer(m_socketName);
    const bool answered = co_await qCoro(probe).waitForConnected(std::chrono::milliseconds(probeTimeoutMs));
    if (answered)
        probe.disconnectFromServer();
    if (answered || !self)
        co_return false;
    QLocalServer::removeServer(m_socketName);
    co_return m_server.listen(m_socketName);
}
