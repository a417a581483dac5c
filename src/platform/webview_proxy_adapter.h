#pragma once

#include <memory>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// Points the application's web view at an HTTP proxy. Where the platform's web view cannot be routed
// through a proxy, isSupported() is false, setProxy() throws BrowserProxyException("unsupported")
// and clearProxy() does nothing.
class WebViewProxyAdapter {
public:
    virtual ~WebViewProxyAdapter() = default;

    virtual bool isSupported() const = 0;
    // Routes every later request of the web view through `proxy` ("http://127.0.0.1:{port}").
    // Throws when the web view cannot take it.
    virtual void setProxy(const QUrl& proxy) = 0;
    // The web view stops using the proxy: its requests fail until the next setProxy().
    virtual void clearProxy() = 0;

    // The process's adapter: the platform's web view unless another one was installed.
    static std::shared_ptr<WebViewProxyAdapter> shared();
    static void setShared(std::shared_ptr<WebViewProxyAdapter> adapter);
    // Settings the web engine needs before the application object exists. Cheap: the engine itself
    // is loaded only when the first web view is created.
    static void prepareBeforeApplication();
};

// One loopback TCP endpoint that stays on the same port for the life of the process and relays each
// connection to the port forwarded to now. A web engine that reads its proxy once can be pointed here
// while the proxy behind it moves. Only loopback peers are served.
class LoopbackForwarder : public QObject {
    Q_OBJECT
public:
    explicit LoopbackForwarder(QObject* parent = nullptr);
    ~LoopbackForwarder() override;

    // Starts listening on 127.0.0.1 with a port the system picks, once; later calls keep it.
    // Returns false (and fills `error`) when no port could be had.
    bool listen(QString* error = nullptr);
    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }

    // New connections go to 127.0.0.1:`targetPort`; open ones stay with the port they were opened to.
    void forwardTo(quint16 targetPort);
    // Refuses new connections and closes the open ones.
    void refuse();
    quint16 targetPort() const { return m_target; }
    int openConnections() const;

Q_SIGNALS:
    // A connection was accepted and relayed (tests and diagnostics).
    void relayOpened(quint16 targetPort);

private:
    void onNewConnection();

    QTcpServer m_server;
    quint16 m_target = 0;
};

// The web view adapter for Qt WebEngine. The engine reads its proxy once, when its network context
// starts, so it is pointed at a LoopbackForwarder before the first web view exists, and setProxy()
// and clearProxy() only switch where the forwarder relays to. Supported where the engine's QML
// module is installed and the endpoint can listen.
class WebEngineProxyAdapter final : public WebViewProxyAdapter {
public:
    WebEngineProxyAdapter();
    ~WebEngineProxyAdapter() override;

    bool isSupported() const override;
    void setProxy(const QUrl& proxy) override;
    void clearProxy() override;

    // The engine's command-line switches that send every request, loopback ones included, through
    // `endpointPort`, and keep real-time media from sending UDP outside it.
    static QByteArray engineProxySwitches(quint16 endpointPort);
    // The forwarder once the first proxy was set (tests and diagnostics).
    LoopbackForwarder* forwarder() const { return m_forwarder; }

private:
    bool ensureEndpoint();

    // Owned by the application object, so it closes with the event loop it runs on.
    QPointer<LoopbackForwarder> m_forwarder;
    bool m_engineConfigured = false;
};
