#pragma once

#include <functional>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// The browser's local HTTP proxy: listens on 127.0.0.1 only, serves absolute-form requests
// ("GET http://host/path HTTP/1.1") and CONNECT tunnels, and reports every byte it moves.
class BrowserProxy : public QObject {
    Q_OBJECT
public:
    using TrafficSink = std::function<void(qint64 upBytes, qint64 downBytes)>;

    explicit BrowserProxy(TrafficSink sink, QObject* parent = nullptr);

    // Starts listening on a free port, or keeps the running listener (with `movePort`, moves it to a
    // new free port; connections already open carry on). Yields the port, 0 on failure.
    quint16 start(QString* error, bool movePort = false);
    // Closes the listener and every open session. Nothing happens when not running.
    void stop();
    bool isRunning() const { return m_server && m_server->isListening(); }

private:
    void onNewConnection();

    TrafficSink m_sink;
    QTcpServer* m_server = nullptr; // the current listener, a child
};

// One client connection of the proxy.
class ProxySession : public QObject {
    Q_OBJECT
public:
    ProxySession(QTcpSocket* client, const BrowserProxy::TrafficSink& sink, QObject* parent);

private:
    void onClientData();
    void handleHead(const QByteArray& head, const QByteArray& rest);
    void openUpstream(const QString& host, quint16 port, const QByteArray& firstBytes, bool tunnel);
    void relayToUpstream();
    void relayToClient();
    void refuse(int status, const QByteArray& reason);
    void finish();

    QTcpSocket* m_client;
    QTcpSocket* m_upstream = nullptr;
    const BrowserProxy::TrafficSink& m_sink;
    QByteArray m_head;
    bool m_headDone = false;
    bool m_finished = false;
};
