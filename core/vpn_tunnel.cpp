#include "vpn_tunnel.h"

#include "core_log.h"

VpnTunnel::VpnTunnel(const EngineSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
{}

VpnTunnel::~VpnTunnel()
{
    delete m_session;
}

QString VpnTunnel::stateText(State state)
{
    switch (state) {
    case State::Disconnected:
        return QStringLiteral("disconnected");
    case State::Connecting:
        return QStringLiteral("connecting");
    case State::Connected:
        return QStringLiteral("connected");
    case State::Disconnecting:
        return QStringLiteral("disconnecting");
    }
    return QStringLiteral("disconnected");
}

void VpnTunnel::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    coreLog(QStringLiteral("tunnel %1").arg(stateText(state)));
    Q_EMIT stateChanged();
}

void VpnTunnel::answerStarts(const QCborValue& result, const EngineFailure& failure)
{
    const QList<Responder> pending = std::exchange(m_pendingStarts, {});
    for (const Responder& reply : pending) {
        if (failure.isEmpty())
            reply.result(result);
        else
            reply.error(failure.code, failure.message);
    }
}

void VpnTunnel::toggle(const QCborMap& args, const Responder& reply)
{
    if (m_state != State::Disconnected) {
        // A stop, whatever the credential says. The engine ends at once, so the tunnel is down on return.
        setState(State::Disconnecting);
        if (m_session) {
            m_session->disconnect(this);
            m_session->stop();
            m_session->deleteLater();
            m_session = nullptr;
        }
        answerStarts(stateText(State::Disconnected));
        setState(State::Disconnected);
        return reply.result(stateText(m_state));
    }

    const QString uuid = uuidFromHex(args.value(QLatin1String("uuidHex")).toString());
    if (uuid.isEmpty())
        return reply.error(QStringLiteral("invalid_credential"),
                           QStringLiteral("uuidHex must be 32 hex digits"));
    QString problem;
    const auto list = ServerList::parse(args.value(QLatin1String("serverGroups")).toString(), &problem);
    if (!list)
        return reply.error(QStringLiteral("invalid_request"), problem);
    const QString carrier = normalisedCarrier(args.value(QLatin1String("vlessCarrier")).toString());
    QList<EngineSession::Route> routes;
    for (const VlessServer& server : list->serversFor(carrier))
        routes.append({server, uuid});
    coreLog(QStringLiteral("tunnel starting: %1 servers for carrier %2, credential len=%3")
                .arg(routes.size())
                .arg(carrier)
                .arg(uuid.size()));

    m_session =
        new EngineSession(m_settings.forSession(QStringLiteral("tunnel"), true), routes, carrier, this);
    connect(m_session, &EngineSession::stateChanged, this, &VpnTunnel::onSessionChanged);
    connect(m_session, &EngineSession::latencyMeasured, this, &VpnTunnel::latencyMeasured);
    m_pendingStarts.append(reply);
    setState(State::Connecting);
    m_session->start();
}

void VpnTunnel::onSessionChanged()
{
    if (!m_session)
        return;
    switch (m_session->state()) {
    case EngineSession::State::Up:
        setState(State::Connected);
        answerStarts(stateText(State::Connected));
        break;
    case EngineSession::State::Starting:
    case EngineSession::State::Restarting:
        // Being brought back: not carrying until a probe says so again.
        setState(State::Connecting);
        break;
    case EngineSession::State::Failed: {
        const EngineFailure failure = m_session->failure();
        m_session->deleteLater();
        m_session->disconnect(this);
        m_session = nullptr;
        setState(State::Disconnected);
        answerStarts({}, failure);
        break;
    }
    case EngineSession::State::Stopped:
        break;
    }
}

QCborValue VpnTunnel::currentServerGroupIndex() const
{
    if (m_state != State::Connected || !m_session || m_session->groupIndex() < 0)
        return QCborValue(QCborValue::Null);
    return QCborValue(qint64(m_session->groupIndex()));
}
