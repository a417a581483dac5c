#pragma once

#include "models/network_metrics.h"

#include <optional>
#include <QDateTime>
#include <QList>

// Turns the tunnel's raw figures, sampled once a second, into what the statistics show, and keeps the
// two-minute sample buffers behind the charts. A core that reports no per-second rates still yields
// rates, derived from the growth of the totals between samples.
class MetricsSampler {
public:
    static constexpr int bufferLength = 120;
    static constexpr qint64 maxSample = qint64(1) << 62;

    MetricsSampler();

    // The display figures for `raw` taken at `now`, without changing anything.
    NetworkMetrics compute(const NetworkMetrics& raw, const QDateTime& now) const;
    // Keeps `display` and `raw` as the latest sample and appends to the buffers; whole seconds since the
    // previous sample that went unsampled are filled first.
    void commit(const NetworkMetrics& display, const NetworkMetrics& raw, const QDateTime& now);
    // compute + commit.
    NetworkMetrics apply(const NetworkMetrics& raw, const QDateTime& now);
    // Back to no sample and buffers of zeros.
    void reset();

    const NetworkMetrics& displayMetrics() const { return m_display; }
    const QList<qint64>& uploadSamples() const { return m_upload; }
    const QList<qint64>& downloadSamples() const { return m_download; }
    const QList<qint64>& latencySamples() const { return m_latency; }

private:
    NetworkMetrics m_display;
    NetworkMetrics m_previousRaw;
    std::optional<QDateTime> m_previousTime;
    QList<qint64> m_upload;
    QList<qint64> m_download;
    QList<qint64> m_latency;
};
