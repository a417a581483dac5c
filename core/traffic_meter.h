#pragma once

#include <functional>
#include <QCborMap>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

// The nine traffic figures of a running tunnel: totals since it came up (the engines' counters, read
// and reset once a second and added up), rates over the last second and the last ten, and the
// latency of the probes through it. All zero while it is not running; it wakes only while it runs.
class TrafficMeter : public QObject {
    Q_OBJECT
public:
    struct Delta {
        qint64 up = 0;
        qint64 down = 0;
    };
    // Reads (and resets) the counters of every engine whose traffic counts.
    using Source = std::function<Delta()>;

    explicit TrafficMeter(Source source, QObject* parent = nullptr);

    void start(); // from zero
    void stop();  // back to zero
    bool isRunning() const { return m_ticker.isActive(); }
    void addLatency(qint64 ms);
    QCborMap figures();

private:
    struct Sample {
        qint64 atMs;
        qint64 up;
        qint64 down;
    };
    void tick();
    qint64 rate(qint64 windowMs, bool up) const;

    Source m_source;
    QTimer m_ticker;
    QElapsedTimer m_clock;
    qint64 m_up = 0;
    qint64 m_down = 0;
    QList<Sample> m_samples;
    QList<std::pair<qint64, qint64>> m_latencies; // (at, ms)
};
