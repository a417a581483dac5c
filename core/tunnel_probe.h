#pragma once

#include <functional>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QObject>
#include <QTimer>

// One check that a tunnel carries: through the engine's HTTP socket, CONNECT to the target, send a
// small request and wait for the target's first byte. The engine answers CONNECT at once whatever
// happens behind it and closes an empty stream when the server fails, so only bytes from the target
// prove the way there. The time to the first byte is the tunnel's latency.
class TunnelProbe : public QObject {
    Q_OBJECT
public:
    struct Target {
        QString host;
        quint16 port = 0;
    };
    // ok, and the round trip in milliseconds when ok.
    using Done = std::function<void(bool ok, qint64 roundTripMs)>;

    // Runs one probe; `done` is called once, unless `context` is destroyed first.
    static void run(const QString& httpSocket, const Target& target, int timeoutMs, QObject* context,
                    Done done);
    ~TunnelProbe() override;

private:
    TunnelProbe(const Target& target, int timeoutMs, Done done, QObject* parent);
    void onData();
    void finish(bool ok);

    Target m_target;
    Done m_done;
    QLocalSocket m_socket;
    QTimer m_deadline;
    QElapsedTimer m_sentAt;
    QByteArray m_head;
    bool m_tunnelOpen = false;
    bool m_finished = false;
};
