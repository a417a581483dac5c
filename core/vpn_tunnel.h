#pragma once

#include "channel_server.h"
#include "engine_process.h"
#include "engine_settings.h"
#include "stats_client.h"
#include "tunnel_helper_client.h"

#include <QCborMap>
#include <QList>
#include <QObject>
#include <QTimer>

// The system-wide tunnel as the client switches it. The tunnel itself is the helper's (a system
// service that alone may change the machine's network): a start tries the list's servers for the
// carrier in order, asking the helper to bring the tunnel up through each until one carries; its state
// and traffic are the helper's, read again every second while it is not down. A start is answered when
// it settles: "connected", or the failure's code (tls_error, credential_refused, server_unreachable;
// tunnel_service_missing or tunnel_service_refused when the helper is not there or will not serve
// this user) and message.
class VpnTunnel : public QObject {
    Q_OBJECT
public:
    enum class State { Disconnected, Connecting, Connected, Disconnecting };

    VpnTunnel(const EngineSettings& settings, const QString& helperSocket, QObject* parent = nullptr);
    ~VpnTunnel() override;

    void toggle(const QCborMap& args, const Responder& reply);
    // Answers the state as the helper reports it now.
    void readState(const Responder& reply);
    State state() const { return m_state; }
    static QString stateText(State state);
    QCborValue currentServerGroupIndex() const;
    // The tunnel's bytes since the last call, as the helper counted them.
    StatsClient::Traffic takeTraffic();

Q_SIGNALS:
    void stateChanged();
    void latencyMeasured(qint64 ms);

private:
    struct Start {
        QList<VlessServer> servers;
        QString uuid;
        QString carrier;
        int speedLimitKbps = 0;
        int next = 0;
        EngineFailure best;
        QList<Responder> replies;
    };
    void stop(const Responder& reply);
    void begin(const QCborMap& args, const Responder& reply);
    void tryNext();
    void tryServer(const VlessServer& server, const QString& address);
    void finishStart(const QCborValue& result, const EngineFailure& failure = {});
    void poll();
    void apply(const TunnelReply& reply);
    void setState(State state);
    static State fromHelper(const QString& state);

    EngineSettings m_settings;
    TunnelHelperClient m_helper;
    State m_state = State::Disconnected;
    std::unique_ptr<Start> m_start; // a start under way
    int m_groupIndex = -1;          // of the server this core brought the tunnel up through
    QTimer m_poll;
    bool m_polling = false;
    qint64 m_seenUplink = 0;
    qint64 m_seenDownlink = 0;
    qint64 m_takenUplink = 0;
    qint64 m_takenDownlink = 0;
    qint64 m_seenProbes = 0;
};
