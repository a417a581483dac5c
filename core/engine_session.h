#pragma once

#include "engine_process.h"
#include "stats_client.h"
#include "tunnel_probe.h"

#include <memory>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

// One way out through the VLESS servers: tries them in order (the first whose probe succeeds is the
// one in use), keeps the engine running for it, probes it every few seconds while up, and restarts
// the engine when it exits or a probe fails (after a silent outage QUIC would otherwise stay broken
// for its idle time-out). When no server carries, the most telling failure is kept.
class EngineSession : public QObject {
    Q_OBJECT
public:
    enum class State { Starting, Up, Restarting, Failed, Stopped };

    struct Route {
        VlessServer server;
        QString uuid; // dashed form
    };
    struct Settings {
        QString program;
        QByteArray caPem;
        QString socketDir; // this session's own folder, inside the core's private one
        TunnelProbe::Target probeTarget;
        int probeTimeoutMs = 6000;
        int healthIntervalMs = 5000;  // 0: no health probes
        int maxRestarts = 3;          // in a row before the session fails; 0: it never gives up once up
        int maxRestartDelayMs = 5000; // between two rounds over the list
        // The system-wide tunnel's entries and mark, and the capabilities its engine needs (EngineRun).
        quint16 tproxyPort = 0;
        int outboundMark = 0;
        quint64 requiredCapabilities = 0;
    };

    EngineSession(const Settings& settings, const QList<Route>& routes, const QString& carrier,
                  QObject* parent = nullptr);
    ~EngineSession() override;

    void start();
    void stop();

    State state() const { return m_state; }
    bool isUp() const { return m_state == State::Up; }
    bool isSettled() const
    {
        return m_state == State::Up || m_state == State::Failed || m_state == State::Stopped;
    }
    EngineFailure failure() const { return m_failure; }
    // The group of the server in use; -1 while none is.
    int groupIndex() const;
    QString httpSocket() const;
    qint64 enginePid() const { return m_engine ? m_engine->pid() : 0; }
    // The bytes moved since the last call (see StatsClient); zero when no engine answers.
    StatsClient::Traffic takeTraffic();

Q_SIGNALS:
    void stateChanged();
    void latencyMeasured(qint64 ms);

private:
    void tryRoute(int index);
    void onEngineReady();
    void onEngineExited(const QString& why);
    void onProbeDone(bool ok, qint64 roundTripMs);
    void healthCheck();
    void routeFailed(const EngineFailure& failure);
    void restart(const QString& why);
    void setState(State state);
    EngineRun runFor(int index);
    void dropEngine();

    Settings m_settings;
    QList<Route> m_routes;
    QString m_carrier;
    State m_state = State::Stopped;
    int m_routeIndex = -1;
    int m_restarts = 0;
    int m_attempt = 0; // counts engine runs, so a late probe of an older run is ignored
    bool m_probing = false;
    bool m_logGraceUsed = false;
    qint64 m_probeStartedMs = 0;
    EngineFailure m_failure;
    EngineFailure m_bestFailureThisRound;
    EngineProcess* m_engine = nullptr;
    quint16 m_apiPort = 0;
    std::unique_ptr<StatsClient> m_stats;
    QTimer m_health;
};
