#include "widgets/stats_chart.h"

#include "widgets/stats_format.h"

namespace StatsChart {
QList<QPointF> linePoints(const QList<double>& heights, double width, double height)
{
    QList<QPointF> points;
    const auto n = heights.size();
    if (n < 2)
        return points;
    points.reserve(n);
    for (qsizetype k = 0; k < n; ++k)
        points << QPointF(double(k) * width / double(n - 1), height - heights[k] * height);
    return points;
}

QList<QPointF> areaPoints(const QList<double>& heights, double width, double height)
{
    QList<QPointF> points = linePoints(heights, width, height);
    if (points.isEmpty())
        return points;
    points.prepend(QPointF(0, height));
    points.append(QPointF(width, height));
    return points;
}
} // namespace StatsChart

QVariantMap StatsFormatHelper::bytesPerSecond(qint64 bytesPerSecond)
{
    const MetricDisplay d = formatBytesPerSecond(bytesPerSecond);
    return {{QStringLiteral("value"), d.value},
            {QStringLiteral("unit"), d.unit},
            {QStringLiteral("label"), d.label()}};
}

QList<double> StatsFormatHelper::normalize(const QVariantList& samples, qint64 minimumScale)
{
    QList<qint64> values;
    values.reserve(samples.size());
    for (const QVariant& v : samples)
        values << v.toLongLong();
    return normalizeSamples(values, minimumScale);
}

QList<QPointF> StatsFormatHelper::linePoints(const QList<double>& heights, double width, double height)
{
    return StatsChart::linePoints(heights, width, height);
}

QList<QPointF> StatsFormatHelper::areaPoints(const QList<double>& heights, double width, double height)
{
    return StatsChart::areaPoints(heights, width, height);
}
