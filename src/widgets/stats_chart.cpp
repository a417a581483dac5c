#include "widgets/stats_chart.h"

#include "widgets/stats_format.h"

#include <algorithm>
#include <QLinearGradient>
#include <QPainter>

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

TrafficChartPlot::TrafficChartPlot(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void TrafficChartPlot::setHeights(const QList<double>& heights)
{
    if (m_heights == heights)
        return;
    m_heights = heights;
    Q_EMIT heightsChanged();
    update();
}

void TrafficChartPlot::setColor(const QColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void TrafficChartPlot::setLineWidth(qreal width)
{
    if (qFuzzyCompare(m_lineWidth, width))
        return;
    m_lineWidth = width;
    Q_EMIT lineWidthChanged();
    update();
}

void TrafficChartPlot::paint(QPainter* painter)
{
    // The painter draws inside the item only: the chart sits half a line lower than the item's top
    // and as much higher than its bottom, so the highest sample's line is drawn whole.
    const qreal inset = m_lineWidth / 2;
    const qreal plotHeight = std::max<qreal>(0, height() - 2 * inset);
    const QList<QPointF> line = StatsChart::linePoints(m_heights, width(), plotHeight);
    if (line.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(0, inset);

    QColor top = m_color;
    top.setAlphaF(0.35f);
    QColor bottom = m_color;
    bottom.setAlphaF(0);
    QLinearGradient fade(0, 0, 0, plotHeight);
    fade.setColorAt(0, top);
    fade.setColorAt(1, bottom);
    const QList<QPointF> area = StatsChart::areaPoints(m_heights, width(), plotHeight);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fade);
    painter->drawPolygon(area.constData(), int(area.size()));

    QPen pen(m_color, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(line.constData(), int(line.size()));
}
