/*
 * Simulates the tunnel's lifecycle and figures on Qt timers. toggle starts a single-shot
 * transition, onTransitionDone completes it, and setState runs the 100 ms ticker only while
 * connected. Each tick adds jittered simulated bytes, capped by the speed limit less the proxy's
 * bytes for that tick, and appends a cumulative sample. Once a second it also adds a latency
 * sample. rate and metrics read these lists, which restart each time the tunnel reaches connected.
 */
#include "tunnel.h"

#include "server_groups.h"

#include <algorithm>
#include <QRandomGenerator>
#include <QTextStream>

namespace {
constexpr int kTickMs = 100;
constexpr qint64 kLatencyEveryMs = 1000;
constexpr qint64 kKeepMs = 11'000; // a little more than the longest window (10 s)

void logLine(const QString& line)
{
    QTextStream(stderr) << "[core] " << line << Qt::endl;
}
} // namespace

SimulatedTunnel::SimulatedTunnel(const Options& options, QObject* parent)
    : QObject(parent)
    , m_options(options)
{
    m_transition.setSingleShot(true);
    connect(&m_transition, &QTimer::timeout, this, &SimulatedTunnel::onTransitionDone);
    m_ticker.setInterval(kTickMs);
    connect(&m_ticker, &QTimer::timeout, this, &SimulatedTunnel::tick);
    m_clock.start();
}

QString SimulatedTunnel::stateText(State state)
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

SimulatedTunnel::ToggleResult SimulatedTunnel::toggle(const QCborMap& args)
{
    if (m_state != State::Disconnected) {
        // A stop, whatever the credential says: up or on its way up goes down; going down stays so.
        if (m_state != State::Disconnecting) {
            logLine(QStringLiteral("tunnel stopping"));
            setState(State::Disconnecting);
            m_transition.start(m_options.transitionMs);
        }
        // A stop reports the new state with no error, and the arguments are not read.
        return {stateText(m_state), {}, {}};
    }

    const QString uuidHex = args.value(QLatin1String("uuidHex")).toString();
    if (!isUuidHex(uuidHex))
        return {{}, QStringLiteral("invalid_credential"), QStringLiteral("uuidHex must be 32 hex digits")};

    const QString groups = args.value(QLatin1String("serverGroups")).toString();
    const auto reachable = groupReachability(groups);
    // The index is recomputed on each start. It is the first reachable group, or none when the
    // text is not an array or no group is reachable.
    m_groupIndex.reset();
    if (reachable) {
        const qsizetype first = reachable->indexOf(true);
        if (first >= 0)
            m_groupIndex = first;
    }
    // Nothing answers when every listed group is unreachable: the start fails after the delay.
    m_failOnConnect = allGroupsUnreachable(groups);
    const qint64 kbps = args.value(QLatin1String("speedLimitKbps")).toInteger(0);
    // Kilobits to bytes: 800 kbps gives 800*1000/8 = 100000 bytes per second. Zero or a negative
    // value means no limit.
    m_limitBytesPerSecond = kbps > 0 ? kbps * 1000 / 8 : 0;

    logLine(QStringLiteral("tunnel starting, carrier=%1 speedLimitKbps=%2")
                .arg(args.value(QLatin1String("vlessCarrier")).toString())
                .arg(kbps));
    setState(State::Connecting);
    m_transition.start(m_options.transitionMs);
    return {stateText(m_state), {}, {}};
}

void SimulatedTunnel::onTransitionDone()
{
    if (m_state == State::Connecting) {
        // A failed start goes straight to disconnected without passing through connected, so no
        // figures are reset or ticked.
        if (m_failOnConnect) {
            logLine(QStringLiteral("tunnel start failed: no server group answered"));
            setState(State::Disconnected);
            return;
        }
        setState(State::Connected);
    } else if (m_state == State::Disconnecting) {
        setState(State::Disconnected);
    }
}

void SimulatedTunnel::drop()
{
    if (m_state == State::Disconnected)
        return;
    logLine(QStringLiteral("tunnel dropped"));
    // The pending transition is cancelled so that the drop takes effect at once.
    m_transition.stop();
    setState(State::Disconnected);
}

void SimulatedTunnel::setState(State state)
{
    m_state = state;
    if (state == State::Connected) {
        // Figures restart from zero on every arrival in connected, before the first tick runs.
        resetFigures();
        m_ticker.start();
    } else {
        m_ticker.stop();
    }
}

void SimulatedTunnel::resetFigures()
{
    m_up = m_down = 0;
    m_proxyUpThisTick = m_proxyDownThisTick = 0;
    m_lastTickMs = m_clock.elapsed();
    m_samples = {{m_lastTickMs, 0, 0}};
    m_latencies.clear();
    m_nextLatencyAtMs = m_lastTickMs; // the first measurement comes with the first tick
}

void SimulatedTunnel::addProxyTraffic(qint64 upBytes, qint64 downBytes)
{
    // Proxy bytes moved while not connected are discarded and never carried into the next session.
    if (m_state != State::Connected)
        return;
    m_up += double(upBytes);
    m_down += double(downBytes);
    m_proxyUpThisTick += upBytes;
    m_proxyDownThisTick += downBytes;
}

void SimulatedTunnel::tick()
{
    const qint64 now = m_clock.elapsed();
    // dt is the real gap since the last tick, so a late timer still adds the right amount. For
    // example, 150 ms at 250000 B/s with jitter 1.0 adds 37500 bytes.
    const double dt = double(now - m_lastTickMs) / 1000.0;
    m_lastTickMs = now;

    auto* rng = QRandomGenerator::global();
    // The jitter factor lies between 0.8 and 1.2.
    const double jitter = 0.8 + 0.4 * rng->generateDouble();
    double down = double(m_options.trafficBytesPerSecond) * dt * jitter;
    double up = down / 4;
    if (m_limitBytesPerSecond > 0) {
        // Simulated traffic fills only what the limit leaves after the proxy's real bytes.
        // A hair under the limit, so rounding never shows a rate above it.
        const double budget = double(m_limitBytesPerSecond) * dt * 0.99;
        // With a 100000 B/s limit and a 100 ms tick, the budget is 9900 bytes. If the proxy moved
        // 4000 bytes down, simulated download is at most 5900, and 0 once the proxy alone uses the
        // whole budget.
        down = std::clamp(budget - double(m_proxyDownThisTick), 0.0, down);
        up = std::clamp(budget - double(m_proxyUpThisTick), 0.0, up);
    }
    m_down += down;
    m_up += up;
    m_proxyUpThisTick = m_proxyDownThisTick = 0;

    m_samples.append({now, qint64(m_up), qint64(m_down)});
    // The oldest sample is dropped only while the next one is also past the keep time. This leaves
    // at least two samples and one at or before the window's start.
    while (m_samples.size() > 2 && m_samples[1].atMs <= now - kKeepMs)
        m_samples.removeFirst();

    if (now >= m_nextLatencyAtMs) {
        // The jitter is -5 to 5 ms, and the result never falls below 1 ms.
        const qint64 jitterMs = rng->bounded(-5, 6);
        m_latencies.append({now, std::max<qint64>(1, m_options.latencyMs + jitterMs)});
        // Latency samples older than 10 s are dropped, so the average covers the last ten seconds.
        while (!m_latencies.isEmpty() && m_latencies.first().atMs <= now - 10'000)
            m_latencies.removeFirst();
        m_nextLatencyAtMs = now + kLatencyEveryMs;
    }
}

qint64 SimulatedTunnel::rate(qint64 windowMs, bool up) const
{
    if (m_samples.isEmpty())
        return 0;
    const qint64 now = m_clock.elapsed();
    // The newest sample at or before the window's start; the oldest one while the tunnel is younger.
    const Sample* from = &m_samples.first();
    // With samples every 100 ms, now = 2050 and a 1000 ms window, from is the sample at 1000.
    // Elapsed is measured to now, not to the newest sample, so it is 1050.
    for (const Sample& s : m_samples) {
        if (s.atMs <= now - windowMs)
            from = &s;
        else
            break;
    }
    const Sample& last = m_samples.last();
    const qint64 elapsed = now - from->atMs;
    // Elapsed is zero right after a reset, when the only sample is at now, and this returns 0
    // instead of dividing by zero.
    if (elapsed <= 0)
        return 0;
    const qint64 bytes = up ? last.up - from->up : last.down - from->down;
    return bytes * 1000 / elapsed;
}

QCborMap SimulatedTunnel::metrics() const
{
    // Outside connected, every figure reads as zero, even though the totals are kept until the
    // next reset.
    const bool up = m_state == State::Connected;
    const qint64 totalUp = up ? qint64(m_up) : 0;
    const qint64 totalDown = up ? qint64(m_down) : 0;
    qint64 latest = 0;
    qint64 avg = 0;
    if (up && !m_latencies.isEmpty()) {
        latest = m_latencies.last().ms;
        qint64 sum = 0;
        for (const auto& l : m_latencies)
            sum += l.ms;
        avg = sum / m_latencies.size();
    }
    QCborMap m;
    m.insert(QLatin1String("uploadBytesPerSecond"), up ? rate(1000, true) : 0);
    m.insert(QLatin1String("downloadBytesPerSecond"), up ? rate(1000, false) : 0);
    m.insert(QLatin1String("uploadAvgBytesPerSecond10s"), up ? rate(10'000, true) : 0);
    m.insert(QLatin1String("downloadAvgBytesPerSecond10s"), up ? rate(10'000, false) : 0);
    m.insert(QLatin1String("totalUploadBytes"), totalUp);
    m.insert(QLatin1String("totalDownloadBytes"), totalDown);
    m.insert(QLatin1String("totalBytes"), totalUp + totalDown);
    m.insert(QLatin1String("latestLatencyMs"), latest);
    m.insert(QLatin1String("avgLatencyMs10s"), avg);
    return m;
}

QCborValue SimulatedTunnel::currentServerGroupIndex() const
{
    // The result is null unless the tunnel is connected and the start found a reachable group.
    if (m_state != State::Connected || !m_groupIndex)
        return QCborValue(QCborValue::Null);
    return QCborValue(*m_groupIndex);
}
