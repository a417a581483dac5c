#pragma once

#include <QList>
#include <QString>

// A figure split for display: "1.5" and "MB/s".
struct MetricDisplay {
    QString value;
    QString unit;

    // "1.5 MB/s"
    QString label() const { return value + QLatin1Char(' ') + unit; }
    bool operator==(const MetricDisplay&) const = default;
};

// Bytes in B, KB, MB, GB or TB (powers of 1024): one decimal below 10 of a unit above B, none
// otherwise. Beyond TB the number grows ("2048 TB").
MetricDisplay formatBytes(qint64 bytes);
// formatBytes with "/s" appended to the unit.
MetricDisplay formatBytesPerSecond(qint64 bytesPerSecond);

// Chart heights in 0…1, one per sample, against the largest of `minimumScale` and the samples. Idle
// samples (≤ 0) draw at 0.03; any traffic at least at 0.08, so it stands visibly above idle.
QList<double> normalizeSamples(const QList<qint64>& samples, qint64 minimumScale = 1);
