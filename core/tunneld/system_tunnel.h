#pragma once

#include "engine_session.h"
#include "tunnel_request.h"
#include "tunnel_rules.h"

#include <functional>
#include <QList>
#include <QObject>

// The machine's tunnel: the engine for one server (its transparent entries on a port below 1024, so
// no ordinary user can sit on them while it is down) and the rules that send the machine's traffic to
// it. It comes up in that order: the engine starts, a probe through it reaches the target, and only
// then are the rules installed; a start that fails leaves nothing behind. Once up it fails closed:
// when the engine dies or a probe fails, the rules stay (every connection is refused at once, nothing
// leaves around the tunnel) while the engine is brought back, for as long as it takes, until it
// carries again or the tunnel is taken down.
class SystemTunnel : public QObject {
    Q_OBJECT
public:
    enum class State { Down, Connecting, Up, Blocked };

    struct Settings {
        QString engine;
        QByteArray caPem;
        QString runtimeDir; // root's own: the engine's sockets
        int healthIntervalMs = 5000;
        int probeTimeoutMs = 6000;
        SystemCommands commands;
    };
    using Done = std::function<void(const TunnelReply&)>;

    explicit SystemTunnel(const Settings& settings, QObject* parent = nullptr);
    ~SystemTunnel() override;

    // Starts the tunnel; `done` once it is up or could not come up. A tunnel not down answers busy.
    void up(const TunnelRequest& request, const Done& done);
    // Takes everything down (a start under way is answered as stopped).
    TunnelReply down();
    TunnelReply status();
    State state() const { return m_state; }
    static QString stateText(State state);

Q_SIGNALS:
    void stateChanged();

private:
    void onSessionChanged();
    void setState(State state);
    void answerUps(const TunnelReply& reply);
    void dropSession();
    void collectTraffic();
    static quint16 freePrivilegedPort();

    Settings m_settings;
    TunnelRules m_rules;
    State m_state = State::Down;
    EngineSession* m_session = nullptr;
    TunnelRules::Plan m_plan;
    QList<Done> m_pendingUps;
    qint64 m_uplink = 0;
    qint64 m_downlink = 0;
    qint64 m_latencyMs = 0;
    qint64 m_probes = 0;
};
