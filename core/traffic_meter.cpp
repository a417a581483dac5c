#include "traffic_meter.h"

namespace {
constexpr int kTickMs = 1000;
constexpr qint64 kKeepMs = 11'000; // a little more than the longest window
} // namespace

TrafficMeter::TrafficMeter(Source source, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
{
    m_ticker.setInterval(kTickMs);
    connect(&m_ticker, &QTimer::timeout, this, &TrafficMeter::tick);
    m_clock.start();
}

void TrafficMeter::start()
{
    m_source(); // what moved before the tunnel came up is not its traffic
    m_up = m_down = 0;
    // Latencies measured in the last seconds stay: the probe that let the tunnel come up is one.
    m_samples = {{m_clock.elapsed(), 0, 0}};
    m_ticker.start();
}

void TrafficMeter::stop()
{
    m_ticker.stop();
    m_up = m_down = 0;
    m_samples.clear();
    m_latencies.clear();
}

void TrafficMeter::addLatency(qint64 ms)
{
    const qint64 now = m_clock.elapsed();
    m_latencies.append({now, ms});
    while (!m_latencies.isEmpty() && m_latencies.first().first <= now - 10'000)
        m_latencies.removeFirst();
}

void TrafficMeter::tick()
{
    const Delta delta = m_source();
    m_up += delta.up;
    m_down += delta.down;
    const qint64 now = m_clock.elapsed();
    m_samples.append({now, m_up, m_down});
    while (m_samples.size() > 2 && m_samples[1].atMs <= now - kKeepMs)
        m_samples.removeFirst();
}

qint64 TrafficMeter::rate(qint64 windowMs, bool up) const
{
    if (m_samples.size() < 2)
        return 0;
    const Sample& last = m_samples.last();
    // The newest sample at or before the window's start; the oldest one while the tunnel is younger.
    const Sample* from = &m_samples.first();
    for (const Sample& s : m_samples) {
        if (s.atMs <= last.atMs - windowMs)
            from = &s;
        else
            break;
    }
    const qint64 elapsed = last.atMs - from->atMs;
    if (elapsed <= 0)
        return 0;
    const qint64 bytes = up ? last.up - from->up : last.down - from->down;
    return bytes * 1000 / elapsed;
}

QCborMap TrafficMeter::figures()
{
    const bool on = isRunning();
    // A reading asked for between two ticks includes what moved since the last one.
    if (on && !m_samples.isEmpty() && m_clock.elapsed() - m_samples.last().atMs >= 250)
        tick();
    qint64 latest = 0, average = 0;
    if (on && !m_latencies.isEmpty()) {
        latest = m_latencies.last().second;
        qint64 sum = 0;
        for (const auto& [at, ms] : m_latencies)
            sum += ms;
        average = sum / m_latencies.size();
    }
    QCborMap m;
    m.insert(QLatin1String("uploadBytesPerSecond"), on ? rate(1000, true) : 0);
    m.insert(QLatin1String("downloadBytesPerSecond"), on ? rate(1000, false) : 0);
    m.insert(QLatin1String("uploadAvgBytesPerSecond10s"), on ? rate(10'000, true) : 0);
    m.insert(QLatin1String("downloadAvgBytesPerSecond10s"), on ? rate(10'000, false) : 0);
    m.insert(QLatin1String("totalUploadBytes"), on ? m_up : 0);
    m.insert(QLatin1String("totalDownloadBytes"), on ? m_down : 0);
    m.insert(QLatin1String("totalBytes"), on ? m_up + m_down : 0);
    m.insert(QLatin1String("latestLatencyMs"), latest);
    m.insert(QLatin1String("avgLatencyMs10s"), average);
    return m;
}
