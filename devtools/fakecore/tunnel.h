#pragma once

#include <QCborMap>
#include <QCborValue>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

// A tunnel that behaves like a real one from the client's side: it takes a moment to come up and to
// go down, moves simulated traffic while up (within the speed limit) and reports the figures the
// client polls. The browser proxy adds its real bytes to the same totals.
class SimulatedTunnel : public QObject {
    Q_OBJECT
public:
    enum class State { Disconnected, Connecting, Connected, Disconnecting };

    struct Options {
        int transitionMs = 300;                 // connecting → connected, disconnecting → disconnected
        qint64 trafficBytesPerSecond = 250'000; // simulated download rate; upload is a quarter; 0 = none
        int latencyMs = 42;                     // simulated round trip, with a little jitter
    };

    explicit SimulatedTunnel(const Options& options, QObject* parent = nullptr);

    struct ToggleResult {
        QString state;     // text after the call, when no error
        QString errorCode; // platform error, when set
        QString errorMessage;
    };
    ToggleResult toggle(const QCborMap& args);

    State state() const { return m_state; }
    static QString stateText(State state);
    QCborMap metrics() const;
    QCborValue currentServerGroupIndex() const;

    // The tunnel fails by itself (test control): straight to disconnected.
    void drop();
    // Bytes the browser proxy moved; counted while the tunnel is up.
    void addProxyTraffic(qint64 upBytes, qint64 downBytes);

private:
    struct Sample {
        qint64 atMs;
        qint64 up;
        qint64 down;
    };
    struct LatencySample {
        qint64 atMs;
        qint64 ms;
    };

    void setState(State state);
    void onTransitionDone();
    void tick();
    void resetFigures();
    qint64 rate(qint64 windowMs, bool up) const;

    Options m_options;
    State m_state = State::Disconnected;
    QTimer m_transition;
    QTimer m_ticker;
    QElapsedTimer m_clock;
    bool m_failOnConnect = false;
    std::optional<qint64> m_groupIndex;
    qint64 m_limitBytesPerSecond = 0; // 0 = none
    qint64 m_lastTickMs = 0;
    double m_up = 0; // totals since the tunnel came up, fractional between ticks
    double m_down = 0;
    qint64 m_proxyUpThisTick = 0;
    qint64 m_proxyDownThisTick = 0;
    qint64 m_nextLatencyAtMs = 0;
    QList<Sample> m_samples;
    QList<LatencySample> m_latencies;
};
