/*
 * Turns byte counts into a figure and a unit by dividing by 1024 until the figure is below 1024 or
 * TB is reached, adds "/s" for rates, and scales traffic samples into chart heights.
 */
#include "widgets/stats_format.h"

#include <algorithm>

MetricDisplay formatBytes(qint64 bytes)
{
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    double v = double(bytes);
    int i = 0;
    while (v >= 1024 && i < 4) {
        v /= 1024;
        ++i;
    }
    const int decimals = (v < 10 && i > 0) ? 1 : 0;
    return MetricDisplay{QString::number(v, 'f', decimals), QString::fromLatin1(units[i])};
}

MetricDisplay formatBytesPerSecond(qint64 bytesPerSecond)
{
    MetricDisplay display = formatBytes(bytesPerSecond);
    display.unit += QStringLiteral("/s");
    return display;
}

QList<double> normalizeSamples(const QList<qint64>& samples, qint64 minimumScale)
{
    qint64 scale = minimumScale;
    for (qint64 s : samples)
        scale = std::max(scale, s);
    QList<double> heights;
    heights.reserve(samples.size());
    for (qint64 s : samples)
        heights << (s <= 0 ? 0.03 : std::clamp(double(s) / double(scale), 0.08, 1.0));
    return heights;
}
