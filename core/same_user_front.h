#pragma once

#include <functional>
#include <QObject>
#include <QTcpServer>

// A loopback TCP port that only this user's programs may use: each connection's owner is looked up
// (the kernel's socket table names the uid of the peer's end) and any other user's is closed at once;
// the rest are spliced to a Unix socket inside the core's private folder (the engine's inbound),
// looked up anew for each connection, so the port stays while the engine behind it is restarted.
class SameUserFront : public QObject {
    Q_OBJECT
public:
    using TargetSocket = std::function<QString()>;

    explicit SameUserFront(TargetSocket target, QObject* parent = nullptr);

    // Listens on 127.0.0.1 (a free port); keeps a listener already open. 0 on failure.
    quint16 listen(QString* error);
    void close();
    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }

    // The uid owning the loopback TCP socket whose local end is `peerPort` and whose remote end is
    // `localPort`; -1 when none is found (another network namespace, gone already).
    static qint64 ownerOfLoopbackPeer(quint16 peerPort, quint16 localPort);

private:
    void onNewConnection();

    TargetSocket m_target;
    QTcpServer m_server;
};
