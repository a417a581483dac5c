#pragma once

#include "channel_server.h"
#include "engine_settings.h"

#include <QCborMap>
#include <QList>
#include <QObject>
#include <QPointer>

// The tunnel as the client switches it: until the machine's routing joins it, a started tunnel is an
// engine session with the user's credential on the chosen server and carrier, and it counts as
// connected only once a probe through it succeeded. A start is answered when it settles: "connected",
// or the failure's code (tls_error, credential_refused, server_unreachable) and message.
class VpnTunnel : public QObject {
    Q_OBJECT
public:
    enum class State { Disconnected, Connecting, Connected, Disconnecting };

    explicit VpnTunnel(const EngineSettings& settings, QObject* parent = nullptr);
    ~VpnTunnel() override;

    void toggle(const QCborMap& args, const Responder& reply);
    State state() const { return m_state; }
    static QString stateText(State state);
    QCborValue currentServerGroupIndex() const;
    EngineSession* session() const { return m_session; }

Q_SIGNALS:
    void stateChanged();
    void latencyMeasured(qint64 ms);

private:
    void onSessionChanged();
    void setState(State state);
    void answerStarts(const QCborValue& result, const EngineFailure& failure = {});

    EngineSettings m_settings;
    State m_state = State::Disconnected;
    EngineSession* m_session = nullptr;
    QList<Responder> m_pendingStarts;
};
