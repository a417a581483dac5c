/*
 * Drives the machine's tunnel through its states by following the engine session. up() builds the
 * session from a parsed request. onSessionChanged() installs the rules the first time the session
 * reports Up, and after that turns engine restarts into Blocked. The up caller's `done` waits in
 * m_pendingUps and is answered once, when the start succeeds, fails or is cut short by down().
 * Traffic totals are collected from the session on each status(); latency and probe counts come
 * from the session's signal.
 */
#include "system_tunnel.h"

#include "core_log.h"

#include <QTcpServer>
#include <QUdpSocket>

#include <linux/capability.h>

namespace {
TunnelReply failure(const QString& code, const QString& message)
{
    TunnelReply reply;
    reply.code = code;
    reply.message = message;
    return reply;
}

// The mask of the two capabilities the engine is started with, the same two the helper keeps in
// its bounding set.
constexpr quint64 kEngineCapabilities = (quint64(1) << CAP_NET_ADMIN) | (quint64(1) << CAP_NET_BIND_SERVICE);
} // namespace

SystemTunnel::SystemTunnel(const Settings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_rules(settings.commands)
{}

SystemTunnel::~SystemTunnel()
{
    // Destroying the tunnel takes it down, so its rules do not outlive the object.
    down();
}

QString SystemTunnel::stateText(State state)
{
    switch (state) {
    case State::Down:
        return QStringLiteral("down");
    case State::Connecting:
        return QStringLiteral("connecting");
    case State::Up:
        return QStringLiteral("up");
    case State::Blocked:
        return QStringLiteral("blocked");
    }
    // Reached only for a value outside the enum, which reads as down.
    return QStringLiteral("down");
}

quint16 SystemTunnel::freePrivilegedPort()
{
    // Below 1024: binding there takes a capability, so no ordinary user can take the tunnel's traffic
    // by listening on the port while the engine is being restarted.
    for (quint16 port = 1010; port > 900; --port) {
        // A port is used only when both TCP and UDP can bind it on localhost. Ports are tried from
        // 1010 down to 901; the test sockets close at the end of each pass.
        QTcpServer tcp;
        QUdpSocket udp;
        if (tcp.listen(QHostAddress::LocalHost, port) && udp.bind(QHostAddress::LocalHost, port))
            return port;
    }
    // 0 means none of the 110 ports was free for both protocols; up() then answers engine_failed.
    return 0;
}

void SystemTunnel::setState(State state)
{
    // A repeated state neither logs nor emits, so listeners see each change once.
    if (m_state == state)
        return;
    m_state = state;
    coreLog(QStringLiteral("tunnel %1").arg(stateText(state)));
    Q_EMIT stateChanged();
}

void SystemTunnel::answerUps(const TunnelReply& reply)
{
    // The list is swapped out before any callback runs, so a callback that calls up() again adds
    // to a fresh list, not the one being walked.
    const QList<Done> pending = std::exchange(m_pendingUps, {});
    for (const Done& done : pending)
        done(reply);
}

void SystemTunnel::up(const TunnelRequest& request, const Done& done)
{
    // Only a down tunnel can start. A second up while connecting is answered busy and not queued,
    // so m_pendingUps never holds more than one callback.
    if (m_state != State::Down)
        return done(
            failure(QStringLiteral("busy"), QStringLiteral("the tunnel is %1").arg(stateText(m_state))));
    const quint16 port = freePrivilegedPort();
    if (port == 0)
        return done(failure(QStringLiteral("engine_failed"), QStringLiteral("no free port for the engine")));

    VlessServer server;
    server.address = request.serverAddress;
    server.port = request.serverPort;
    server.tlsServerName = request.serverName;
    server.carriers = {request.carrier};
    server.h2Path = request.h2Path;
    EngineSession::Settings session;
    session.program = m_settings.engine;
    session.caPem = m_settings.caPem;
    session.socketDir = m_settings.runtimeDir + QStringLiteral("/engine");
    session.probeTarget = {request.probeHost, request.probePort};
    session.probeTimeoutMs = m_settings.probeTimeoutMs;
    session.healthIntervalMs = m_settings.healthIntervalMs;
    session.maxRestarts = 0; // once up it never gives up: the rules hold traffic back meanwhile
    session.tproxyPort = port;
    session.outboundMark = TunnelRules::engineMark;
    session.requiredCapabilities = kEngineCapabilities;
    // Keeps the server's address and port, the engine's port and the speed limit for when the
    // rules are installed.
    m_plan = {request.serverAddress, request.serverPort, port, request.speedLimitKbps};
    // Counters restart with each start, so status shows only this run.
    m_uplink = m_downlink = m_latencyMs = m_probes = 0;
    coreLog(QStringLiteral("tunnel starting: server %1:%2, carrier %3, limit %4 kbit/s")
                .arg(request.serverAddress)
                .arg(request.serverPort)
                .arg(request.carrier)
                .arg(request.speedLimitKbps));

    // The session is a child of the tunnel, and its signals are connected before start(), so no
    // state change is missed.
    m_session = new EngineSession(session, {{server, request.uuid}}, request.carrier, this);
    connect(m_session, &EngineSession::stateChanged, this, &SystemTunnel::onSessionChanged);
    connect(m_session, &EngineSession::latencyMeasured, this, [this](qint64 ms) {
        m_latencyMs = ms;
        ++m_probes;
    });
    // Queued before start(), so a session that reports at once still finds this caller to answer.
    m_pendingUps.append(done);
    setState(State::Connecting);
    m_session->start();
}

void SystemTunnel::onSessionChanged()
{
    if (!m_session)
        return;
    switch (m_session->state()) {
    case EngineSession::State::Up: {
        // Rules are installed only on the first Up; after an engine restart they are already in
        // place and are left as they are.
        if (!m_rules.isInstalled()) {
            QString error;
            if (!m_rules.install(m_plan, &error)) {
                coreLog(QStringLiteral("the rules could not be installed: %1").arg(error));
                // A start whose rules fail is undone: the session is stopped, the state goes to
                // Down and the waiting caller is told rules_failed.
                dropSession();
                setState(State::Down);
                answerUps(failure(QStringLiteral("rules_failed"), error));
                return;
            }
        }
        setState(State::Up);
        answerUps(status());
        break;
    }
    case EngineSession::State::Starting:
    case EngineSession::State::Restarting:
        // With the rules in place nothing leaves while the engine is away: blocked, not down.
        setState(m_rules.isInstalled() ? State::Blocked : State::Connecting);
        break;
    case EngineSession::State::Failed: {
        // Only a first start ends here: once up, the session keeps trying.
        const EngineFailure failed = m_session->failure();
        dropSession();
        // Rules are removed whether or not they were installed, so a failed start leaves nothing
        // behind.
        m_rules.removeAll();
        setState(State::Down);
        answerUps(
            failure(failed.isEmpty() ? QStringLiteral("server_unreachable") : failed.code, failed.message));
        break;
    }
    case EngineSession::State::Stopped:
        break;
    }
}

void SystemTunnel::dropSession()
{
    if (!m_session)
        return;
    // Disconnecting first keeps stop() from sending state changes back into onSessionChanged.
    // deleteLater lets a session that is still emitting return before it goes.
    m_session->disconnect(this);
    m_session->stop();
    m_session->deleteLater();
    m_session = nullptr;
}

TunnelReply SystemTunnel::down()
{
    // Any state but Down counts as up here, so a start under way also has its rules cleared.
    const bool wasUp = m_state != State::Down;
    dropSession();
    if (wasUp || m_rules.isInstalled())
        m_rules.removeAll();
    setState(State::Down);
    // A caller still waiting on up() is told stopped; with none waiting, this does nothing.
    answerUps(failure(QStringLiteral("stopped"), QStringLiteral("the tunnel was taken down")));
    m_uplink = m_downlink = m_latencyMs = m_probes = 0;
    return status();
}

void SystemTunnel::collectTraffic()
{
    if (!m_session)
        return;
    const StatsClient::Traffic traffic = m_session->takeTraffic();
    m_uplink += traffic.uplink;
    m_downlink += traffic.downlink;
}

TunnelReply SystemTunnel::status()
{
    // Collecting first brings the totals up to date; it does nothing when no session runs.
    collectTraffic();
    TunnelReply reply;
    reply.ok = true;
    reply.state = stateText(m_state);
    // A down tunnel reports only its state; the figures keep their defaults.
    if (m_state != State::Down) {
        reply.uplink = m_uplink;
        reply.downlink = m_downlink;
        reply.latencyMs = m_latencyMs;
        reply.probes = m_probes;
        reply.speedLimitKbps = m_plan.speedLimitKbps;
    }
    return reply;
}
