/*
 * Drives the engine across a list of routes until one carries traffic. Each try gets a fresh
 * EngineProcess on a new free API port; once that engine is ready, a TunnelProbe through its HTTP
 * socket decides. Success makes the session Up and schedules health probes, while failure moves on
 * to the next route. When every route has failed, the session retries from the first after a
 * growing delay if it is Restarting, or else becomes Failed with the most telling failure of the
 * round. m_attempt is bumped whenever an engine is dropped or ends, and every delayed callback
 * compares it, so callbacks belonging to an earlier engine do nothing.
 */
#include "engine_session.h"

#include "core_log.h"

#include <QDir>
#include <QTcpServer>

namespace {
// A port free at this moment. The engine binds it with SO_REUSEPORT, so it is checked once the engine
// listens that nobody else joined it (EngineProcess).
quint16 freeLoopbackPort()
{
    // Port 0 lets the system choose. The probe server closes at scope end, freeing the port for
    // the engine; 0 is returned if listening fails.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}
} // namespace

namespace {
constexpr int kLogGraceMs = 500;
} // namespace

EngineSession::EngineSession(const Settings& settings, const QList<Route>& routes, const QString& carrier,
                             QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_routes(routes)
    , m_carrier(carrier)
{
    m_health.setSingleShot(true);
    connect(&m_health, &QTimer::timeout, this, &EngineSession::healthCheck);
}

EngineSession::~EngineSession()
{
    dropEngine();
}

int EngineSession::groupIndex() const
{
    // -1 whenever the session is not Up, even if a route is selected.
    if (m_state != State::Up || m_routeIndex < 0)
        return -1;
    return m_routes.at(m_routeIndex).server.groupIndex;
}

QString EngineSession::httpSocket() const
{
    return m_settings.socketDir + QStringLiteral("/http.sock");
}

EngineRun EngineSession::runFor(int index)
{
    EngineRun run;
    run.server = m_routes.at(index).server;
    run.uuid = m_routes.at(index).uuid;
    run.carrier = m_carrier;
    run.caPem = m_settings.caPem;
    run.socketDir = m_settings.socketDir;
    run.apiPort = m_apiPort;
    run.tproxyPort = m_settings.tproxyPort;
    run.outboundMark = m_settings.outboundMark;
    run.requiredCapabilities = m_settings.requiredCapabilities;
    return run;
}

void EngineSession::setState(State state)
{
    // Setting the same state again emits nothing, so listeners see only real transitions.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void EngineSession::start()
{
    m_failure = {};
    m_bestFailureThisRound = {};
    m_restarts = 0;
    // An empty route list fails at once with server_unreachable, without starting any engine.
    if (m_routes.isEmpty()) {
        m_failure = {EngineFailure::serverUnreachable,
                     QStringLiteral("no server of the list offers the %1 carrier").arg(m_carrier)};
        setState(State::Failed);
        return;
    }
    setState(State::Starting);
    tryRoute(0);
}

void EngineSession::stop()
{
    m_health.stop();
    dropEngine();
    setState(State::Stopped);
}

void EngineSession::dropEngine()
{
    // Bumping the attempt voids any pending probe answer, log grace or retry timer of the engine
    // being dropped.
    ++m_attempt;
    m_probing = false;
    m_logGraceUsed = false;
    m_stats.reset();
    if (m_engine) {
        // Disconnected first, so nothing this engine emits while stopping reaches the session.
        m_engine->disconnect(this);
        m_engine->stop();
        m_engine->deleteLater();
        m_engine = nullptr;
    }
}

void EngineSession::tryRoute(int index)
{
    dropEngine();
    m_routeIndex = index;
    // The socket folder is created on every try, so a folder removed in the meantime is recreated.
    QDir().mkpath(m_settings.socketDir);
    // Sockets a killed engine left behind would make the next one fail to listen.
    QFile::remove(httpSocket());
    QFile::remove(httpSocket() + QStringLiteral(".lock"));
    // Each try gets a new API port, which runFor copies into the run.
    m_apiPort = freeLoopbackPort();
    const EngineRun run = runFor(index);
    coreLog(QStringLiteral("engine starting: server %1:%2 (group %3), carrier %4")
                .arg(run.server.address)
                .arg(run.server.port)
                .arg(run.server.groupIndex)
                .arg(m_carrier));
    m_engine = new EngineProcess(m_settings.program, this);
    connect(m_engine, &EngineProcess::ready, this, &EngineSession::onEngineReady);
    connect(m_engine, &EngineProcess::exited, this, &EngineSession::onEngineExited);
    m_engine->start(run);
}

void EngineSession::onEngineReady()
{
    m_stats = std::make_unique<StatsClient>(m_apiPort);
    m_probing = true;
    // Failures that the engine logs from this moment on are the ones this probe's result consults.
    m_probeStartedMs = m_engine->elapsedMs();
    const int attempt = m_attempt;
    TunnelProbe::run(httpSocket(), m_settings.probeTarget, m_settings.probeTimeoutMs, this,
                     [this, attempt](bool ok, qint64 ms) {
                         if (attempt == m_attempt)
                             onProbeDone(ok, ms);
                     });
}

void EngineSession::onProbeDone(bool ok, qint64 roundTripMs)
{
    m_probing = false;
    if (ok) {
        m_restarts = 0;
        m_bestFailureThisRound = {};
        m_failure = {};
        Q_EMIT latencyMeasured(roundTripMs);
        setState(State::Up);
        if (m_settings.healthIntervalMs > 0)
            m_health.start(m_settings.healthIntervalMs);
        return;
    }
    EngineFailure failure = m_engine ? m_engine->failureSince(m_probeStartedMs) : EngineFailure{};
    // The grace is used once per failed probe. When the delayed call comes back, m_logGraceUsed is
    // set, so it goes on with whatever the log gave, or with server_unreachable. Without an engine
    // there is no log to wait for.
    if (failure.isEmpty() && m_engine && !m_logGraceUsed) {
        // The engine closes the stream as it writes why to its log, and the two reach us by different
        // ways: give its log a moment to say more than "no answer".
        m_logGraceUsed = true;
        QTimer::singleShot(kLogGraceMs, this, [this, attempt = m_attempt] {
            if (attempt == m_attempt)
                onProbeDone(false, 0);
        });
        return;
    }
    m_logGraceUsed = false;
    if (failure.isEmpty())
        failure = {EngineFailure::serverUnreachable, QStringLiteral("the server did not answer")};
    // A failed health probe on a working session restarts it; a failed first probe just moves on
    // to the next route.
    if (m_state == State::Up) {
        restart(QStringLiteral("a health probe failed (%1)").arg(failure.code));
        return;
    }
    routeFailed(failure);
}

void EngineSession::onEngineExited(const QString& why)
{
    coreLog(QStringLiteral("engine ended: %1").arg(why));
    if (m_engine) {
        m_engine->deleteLater();
        m_engine = nullptr;
    }
    ++m_attempt;
    m_stats.reset();
    // An engine ending while Up restarts the session. During start-up, the exit counts as this
    // route's failure, with the exit reason as its message.
    if (m_state == State::Up) {
        restart(why);
        return;
    }
    routeFailed({EngineFailure::serverUnreachable, why});
}

void EngineSession::routeFailed(const EngineFailure& failure)
{
    const Route& route = m_routes.at(m_routeIndex);
    coreLog(QStringLiteral("server %1:%2 does not carry: %3")
                .arg(route.server.address)
                .arg(route.server.port)
                .arg(failure.code));
    if (failure.weight() > m_bestFailureThisRound.weight())
        m_bestFailureThisRound = failure;
    // Routes are tried one at a time in list order, each with its own engine.
    if (m_routeIndex + 1 < m_routes.size()) {
        tryRoute(m_routeIndex + 1);
        return;
    }
    dropEngine();
    m_failure = m_bestFailureThisRound;
    m_bestFailureThisRound = {};
    // maxRestarts 0 means no limit. With 3, rounds continue while m_restarts + 1 < 3, so the
    // restart round is followed by two retries before the session becomes Failed. A first start
    // that fails on every route goes straight to Failed.
    const bool keepTrying = m_settings.maxRestarts == 0 || m_restarts + 1 < m_settings.maxRestarts;
    if (m_state == State::Restarting && keepTrying) {
        // Every server failed on this round; the outage may be short. Try again from the first.
        ++m_restarts;
        coreLog(QStringLiteral("no server carries; trying again (round %1)").arg(m_restarts));
        // The delay grows one second per round (1 s, 2 s, 3 s and so on), capped at 600 s and at
        // maxRestartDelayMs.
        const int delayMs = std::min(1000 * std::min(m_restarts, 600), m_settings.maxRestartDelayMs);
        QTimer::singleShot(delayMs, this, [this, attempt = m_attempt] {
            // stop() or start() in the meantime bump the attempt or change the state, which
            // cancels this retry.
            if (attempt == m_attempt && m_state == State::Restarting)
                tryRoute(0);
        });
        return;
    }
    coreLog(QStringLiteral("no server carries: %1").arg(m_failure.code));
    setState(State::Failed);
}

void EngineSession::healthCheck()
{
    // The single-shot timer is re-armed only by a successful probe, so health checks never
    // overlap; a check is also skipped while any probe is running.
    if (m_state != State::Up || !m_engine || m_probing)
        return;
    m_probing = true;
    m_probeStartedMs = m_engine->elapsedMs();
    const int attempt = m_attempt;
    TunnelProbe::run(httpSocket(), m_settings.probeTarget, m_settings.probeTimeoutMs, this,
                     [this, attempt](bool ok, qint64 ms) {
                         if (attempt == m_attempt)
                             onProbeDone(ok, ms);
                     });
}

void EngineSession::restart(const QString& why)
{
    m_health.stop();
    coreLog(QStringLiteral("restarting the engine: %1").arg(why));
    setState(State::Restarting);
    // The server in use first: it worked a moment ago.
    const int first = std::max(0, m_routeIndex);
    if (first != 0) {
        std::rotate(m_routes.begin(), m_routes.begin() + first, m_routes.end());
    }
    tryRoute(0);
}

StatsClient::Traffic EngineSession::takeTraffic()
{
    // Nothing is read unless the engine is ready and a stats client exists; a failed read counts
    // as zero traffic.
    if (!m_stats || !m_engine || !m_engine->isReady())
        return {};
    return m_stats->takeProxyTraffic().value_or(StatsClient::Traffic{});
}
