#include "services/metrics_sampler.h"

#include <algorithm>
#include <cmath>

namespace {
qint64 clampSample(qint64 value)
{
    return std::clamp<qint64>(value, 0, MetricsSampler::maxSample);
}

// new − old, clamped to 0 … 2^62 without overflowing for any pair of 64-bit totals.
qint64 growth(qint64 newer, qint64 older)
{
    if (newer <= older)
        return 0;
    if (older < 0 && newer > older + MetricsSampler::maxSample)
        return MetricsSampler::maxSample;
    return clampSample(newer - older);
}

// Bytes per second over `seconds`, rounded half away from zero and kept within 0 … 2^62.
qint64 rate(qint64 bytes, double seconds)
{
    const double r = std::round(double(bytes) / seconds);
    if (!(r < double(MetricsSampler::maxSample)))
        return MetricsSampler::maxSample;
    return clampSample(qint64(r));
}

// Truncated mean of the last 119 samples and `latest`. Samples are at most 2^62, so the sum is taken
// as quotients and remainders of 120 to stay within 64 bits.
qint64 mean120(const QList<qint64>& buffer, qint64 latest)
{
    constexpr int n = MetricsSampler::bufferLength;
    qint64 quotients = latest / n;
    qint64 remainders = latest % n;
    for (qsizetype i = buffer.size() - (n - 1); i < buffer.size(); ++i) {
        if (i < 0)
            continue;
        quotients += buffer[i] / n;
        remainders += buffer[i] % n;
    }
    return quotients + remainders / n;
}

void push(QList<qint64>& buffer, qint64 value)
{
    buffer.removeFirst();
    buffer.append(clampSample(value));
}
} // namespace

MetricsSampler::MetricsSampler()
{
    reset();
}

void MetricsSampler::reset()
{
    m_display = NetworkMetrics::zero();
    m_previousRaw = NetworkMetrics::zero();
    m_previousTime.reset();
    m_upload = QList<qint64>(bufferLength, 0);
    m_download = QList<qint64>(bufferLength, 0);
    m_latency = QList<qint64>(bufferLength, 0);
}

NetworkMetrics MetricsSampler::compute(const NetworkMetrics& raw, const QDateTime& now) const
{
    if (!m_previousTime) {
        return raw.copyWith(
            raw.uploadBytesPerSecond >= 1 ? raw.uploadBytesPerSecond : raw.uploadAvgBytesPerSecond10s,
            raw.downloadBytesPerSecond >= 1 ? raw.downloadBytesPerSecond : raw.downloadAvgBytesPerSecond10s);
    }
    const double seconds = double(m_previousTime->msecsTo(now)) / 1000.0;
    if (!(seconds > 0))
        return raw;

    const qint64 derivedUp = rate(growth(raw.totalUploadBytes, m_previousRaw.totalUploadBytes), seconds);
    const qint64 derivedDown =
        rate(growth(raw.totalDownloadBytes, m_previousRaw.totalDownloadBytes), seconds);
    return raw.copyWith(raw.uploadBytesPerSecond >= 1 ? raw.uploadBytesPerSecond : derivedUp,
                        raw.downloadBytesPerSecond >= 1 ? raw.downloadBytesPerSecond : derivedDown,
                        raw.uploadAvgBytesPerSecond10s >= 1 ? raw.uploadAvgBytesPerSecond10s
                                                            : mean120(m_upload, derivedUp),
                        raw.downloadAvgBytesPerSecond10s >= 1 ? raw.downloadAvgBytesPerSecond10s
                                                              : mean120(m_download, derivedDown));
}

void MetricsSampler::commit(const NetworkMetrics& display, const NetworkMetrics& raw, const QDateTime& now)
{
    const qint64 latency = display.latestLatencyMs >= 1 ? display.latestLatencyMs : display.avgLatencyMs10s;
    // Seconds nobody sampled (the statistics were hidden) hold the average rates of that time, from the
    // growth of the totals, and the latency measured now: the charts keep their time scale.
    const double seconds = m_previousTime ? double(m_previousTime->msecsTo(now)) / 1000.0 : 0;
    const qint64 missed = seconds > 0 ? std::min<qint64>(std::llround(seconds) - 1, bufferLength - 1) : 0;
    if (missed > 0) {
        const qint64 up = rate(growth(raw.totalUploadBytes, m_previousRaw.totalUploadBytes), seconds);
        const qint64 down = rate(growth(raw.totalDownloadBytes, m_previousRaw.totalDownloadBytes), seconds);
        for (qint64 i = 0; i < missed; ++i) {
            push(m_upload, up);
            push(m_download, down);
            push(m_latency, latency);
        }
    }
    m_display = display;
    m_previousRaw = raw;
    m_previousTime = now;
    push(m_upload, display.uploadBytesPerSecond);
    push(m_download, display.downloadBytesPerSecond);
    push(m_latency, latency);
}

NetworkMetrics MetricsSampler::apply(const NetworkMetrics& raw, const QDateTime& now)
{
    const NetworkMetrics display = compute(raw, now);
    commit(display, raw, now);
    return display;
}
