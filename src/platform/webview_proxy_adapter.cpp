#include "platform/webview_proxy_adapter.h"

#include "base/logging.h"
#include "services/browser_proxy_platform.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QLibraryInfo>
#include <QNetworkProxy>
#include <QQuickWindow>
#include <QTcpSocket>

namespace {
// How much one side may hold unsent before the other side is no longer read: a slow reader slows the
// sender instead of filling memory.
constexpr qint64 kRelayBufferBytes = 256 * 1024;

// One relayed connection: the web engine's socket and the one to the proxy behind the forwarder.
class Relay : public QObject {
public:
    Relay(QTcpSocket* client, quint16 targetPort, QObject* parent)
        : QObject(parent)
        , m_client(client)
        , m_upstream(new QTcpSocket(this))
        , m_targetPort(targetPort)
    {
        m_client->setParent(this);
        m_client->setReadBufferSize(kRelayBufferBytes);
        m_upstream->setReadBufferSize(kRelayBufferBytes);
        m_upstream->setProxy(QNetworkProxy::NoProxy);

        connect(m_client, &QTcpSocket::readyRead, this, &Relay::pump);
        connect(m_upstream, &QTcpSocket::readyRead, this, &Relay::pump);
        connect(m_client, &QTcpSocket::bytesWritten, this, &Relay::pump);
        connect(m_upstream, &QTcpSocket::bytesWritten, this, &Relay::pump);
        connect(m_upstream, &QTcpSocket::connected, this, &Relay::pump);
        // A side that ends in good order ends the other in good order, after what is left was passed
        // on; a side that fails makes the other fail too, so a cut transfer is never taken for whole.
        connect(m_client, &QTcpSocket::disconnected, this, [this] { closeAfter(m_client, m_upstream); });
        connect(m_upstream, &QTcpSocket::disconnected, this, [this] { closeAfter(m_upstream, m_client); });
        connect(m_client, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError)
                abortBoth();
        });
        connect(m_upstream, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError)
                abortBoth();
        });
        m_upstream->connectToHost(QHostAddress(QHostAddress::LocalHost), targetPort);
    }

    quint16 targetPort() const { return m_targetPort; }

    void abortBoth()
    {
        if (m_done)
            return;
        m_done = true;
        m_client->disconnect(this);
        m_upstream->disconnect(this);
        m_client->abort();
        m_upstream->abort();
        deleteLater();
    }

private:
    static void move(QTcpSocket* from, QTcpSocket* to)
    {
        while (from->bytesAvailable() > 0 && to->bytesToWrite() < kRelayBufferBytes) {
            const QByteArray chunk = from->read(kRelayBufferBytes - to->bytesToWrite());
            if (chunk.isEmpty())
                break;
            to->write(chunk);
        }
    }

    void pump()
    {
        if (m_done || m_upstream->state() != QAbstractSocket::ConnectedState)
            return; // the engine's first bytes wait in its socket until the proxy answers
        move(m_client, m_upstream);
        move(m_upstream, m_client);
    }

    void closeAfter(QTcpSocket* closed, QTcpSocket* other)
    {
        if (m_done)
            return;
        m_done = true;
        if (other->state() == QAbstractSocket::ConnectedState && closed->bytesAvailable() > 0)
            other->write(closed->readAll());
        m_client->disconnect(this);
        m_upstream->disconnect(this);
        other->disconnectFromHost(); // flushes what is queued first
        if (other->state() == QAbstractSocket::UnconnectedState)
            deleteLater();
        else
            connect(other, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    }

    QTcpSocket* m_client;
    QTcpSocket* m_upstream;
    quint16 m_targetPort;
    bool m_done = false;
};

QString engineModuleQmldir()
{
    return QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + QStringLiteral("/QtWebEngine/qmldir");
}
} // namespace

// ---- LoopbackForwarder ----

LoopbackForwarder::LoopbackForwarder(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackForwarder::onNewConnection);
}

LoopbackForwarder::~LoopbackForwarder() = default;

bool LoopbackForwarder::listen(QString* error)
{
    if (m_server.isListening())
        return true;
    if (m_server.listen(QHostAddress::LocalHost, 0))
        return true;
    if (error)
        *error = m_server.errorString();
    return false;
}

void LoopbackForwarder::forwardTo(quint16 targetPort)
{
    m_target = targetPort;
}

void LoopbackForwarder::refuse()
{
    m_target = 0;
    for (QObject* child : children())
        if (auto* relay = dynamic_cast<Relay*>(child))
            relay->abortBoth();
}

int LoopbackForwarder::openConnections() const
{
    int n = 0;
    for (QObject* child : children())
        n += dynamic_cast<Relay*>(child) ? 1 : 0;
    return n;
}

void LoopbackForwarder::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (m_target == 0 || !socket->peerAddress().isLoopback()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new Relay(socket, m_target, this);
        Q_EMIT relayOpened(m_target);
    }
}

// ---- WebEngineProxyAdapter ----

WebEngineProxyAdapter::WebEngineProxyAdapter() = default;

WebEngineProxyAdapter::~WebEngineProxyAdapter()
{
    delete m_forwarder.data();
}

bool WebEngineProxyAdapter::isSupported() const
{
    return QFile::exists(engineModuleQmldir());
}

QByteArray WebEngineProxyAdapter::engineProxySwitches(quint16 endpointPort)
{
    // Without "<-loopback>" the engine would reach loopback hosts directly, past the proxy; and real-time
    // media would send UDP past it, showing the user's own address.
    return "--proxy-server=http://127.0.0.1:" + QByteArray::number(endpointPort) +
           " --proxy-bypass-list=<-loopback> --force-webrtc-ip-handling-policy=disable_non_proxied_udp";
}

bool WebEngineProxyAdapter::ensureEndpoint()
{
    if (!m_forwarder)
        m_forwarder = new LoopbackForwarder(QCoreApplication::instance());
    QString error;
    if (!m_forwarder->listen(&error)) {
        qCWarning(lcBrowserProxy).noquote()
            << QStringLiteral("[browser_proxy] endpoint failed: %1").arg(error);
        return false;
    }
    if (!m_engineConfigured) {
        // Read by the engine when its first web view is created, never again.
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.isEmpty())
            flags += ' ';
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + engineProxySwitches(m_forwarder->port()));
        m_engineConfigured = true;
    }
    return true;
}

void WebEngineProxyAdapter::setProxy(const QUrl& proxy)
{
    if (!isSupported())
        throw BrowserProxyException(QStringLiteral("unsupported"));
    const int port = proxy.port();
    if (proxy.scheme() != QLatin1String("http") || !QHostAddress(proxy.host()).isLoopback() || port < 1 ||
        port > 65535)
        throw ZembrioError(QStringLiteral("not a loopback HTTP proxy: %1").arg(proxy.toDisplayString()));
    if (!ensureEndpoint())
        throw ZembrioError(QStringLiteral("no loopback endpoint for the web view"));
    m_forwarder->forwardTo(quint16(port));
}

void WebEngineProxyAdapter::clearProxy()
{
    if (m_forwarder)
        m_forwarder->refuse();
}

// ---- WebViewProxyAdapter ----

namespace {
std::shared_ptr<WebViewProxyAdapter>& sharedAdapter()
{
    static std::shared_ptr<WebViewProxyAdapter> adapter;
    return adapter;
}
} // namespace

std::shared_ptr<WebViewProxyAdapter> WebViewProxyAdapter::shared()
{
    if (!sharedAdapter())
        sharedAdapter() = std::make_shared<WebEngineProxyAdapter>();
    return sharedAdapter();
}

void WebViewProxyAdapter::setShared(std::shared_ptr<WebViewProxyAdapter> adapter)
{
    sharedAdapter() = std::move(adapter);
}

void WebViewProxyAdapter::prepareBeforeApplication()
{
    // What the engine asks of the application: one OpenGL context shared between the window and
    // its compositor, and the OpenGL scene graph. No engine library is loaded here.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGLRhi);
}
