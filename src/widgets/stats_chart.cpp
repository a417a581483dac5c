#include "widgets/stats_chart.h"

#include "widgets/stats_format.h"

#include <algorithm>
#include <cmath>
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

void TrafficChartPlot::setSamples(const QVariantList& samples)
{
    if (m_samples == samples)
        return;
    m_samples = samples;
    Q_EMIT samplesChanged();
    setHeights(StatsFormatHelper::normalize(m_samples, m_minimumScale));
}

void TrafficChartPlot::setMinimumScale(qint64 scale)
{
    if (m_minimumScale == scale)
        return;
    m_minimumScale = scale;
    Q_EMIT minimumScaleChanged();
    setHeights(StatsFormatHelper::normalize(m_samples, m_minimumScale));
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

void TrafficChartPlot::setBackground(const QColor& color)
{
    if (fillColor() == color)
        return;
    setFillColor(color);
    setOpaquePainting(color.alpha() == 255);
    Q_EMIT backgroundChanged();
}

void TrafficChartPlot::setGridLines(int lines)
{
    if (m_gridLines == lines)
        return;
    m_gridLines = lines;
    Q_EMIT gridChanged();
    update();
}

void TrafficChartPlot::setGridColor(const QColor& color)
{
    if (m_gridColor == color)
        return;
    m_gridColor = color;
    Q_EMIT gridChanged();
    update();
}

void TrafficChartPlot::paint(QPainter* painter)
{
    // The painter draws inside the item only: the chart sits half a line lower than the item's top
    // and as much higher than its bottom, so the highest sample's line is drawn whole.
    const qreal inset = m_lineWidth / 2;
    const qreal plotHeight = std::max<qreal>(0, height() - 2 * inset);
    const QList<QPointF> line = StatsChart::linePoints(m_heights, width(), plotHeight);
    // One pixel high, the last one on the bottom edge.
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; m_gridLines >= 2 && i < m_gridLines; ++i) {
        const qreal y = std::min(std::round(i * height() / (m_gridLines - 1)), height() - 1);
        painter->fillRect(QRectF(0, y, width(), 1), m_gridColor);
    }
    if (line.isEmpty())
        return;
    painter->translate(0, inset);

    // A full chart redraws once a second, so how it is drawn is most of the idle cost of the
    // Metrics tab. The area's upper edge lies under the line, so it is filled without antialiasing
    // (an antialiased fill costs several times as much and shows nothing more).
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

    // The line as separate segments with square ends, which cover the joins: one stroked polyline
    // of 120 points with round joins is outlined as a single shape crossing itself at every turn,
    // several times the work for the same look.
    QList<QLineF> segments;
    segments.reserve(line.size() - 1);
    for (qsizetype k = 1; k < line.size(); ++k)
        segments << QLineF(line[k - 1], line[k]);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(m_color, m_lineWidth, Qt::SolidLine, Qt::SquareCap));
    painter->setBrush(Qt::NoBrush);
    painter->drawLines(segments.constData(), int(segments.size()));
}
