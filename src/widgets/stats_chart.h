#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QVariantMap>

// Chart geometry: point k of n heights (0…1) lies at x = k·w/(n−1), y = h − height·h, oldest at the
// left edge. Fewer than two heights draw nothing.
namespace StatsChart {
QList<QPointF> linePoints(const QList<double>& heights, double width, double height);
// The line closed over the bottom edge: (0, h), the line's points, (w, h).
QList<QPointF> areaPoints(const QList<double>& heights, double width, double height);
} // namespace StatsChart

// What the statistics views need from C++: number formatting and chart geometry. Stateless.
class StatsFormatHelper : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(StatsFormat)
    QML_SINGLETON

public:
    explicit StatsFormatHelper(QObject* parent = nullptr)
        : QObject(parent)
    {}

    // {value, unit, label} of formatBytesPerSecond.
    Q_INVOKABLE static QVariantMap bytesPerSecond(qint64 bytesPerSecond);
    // normalizeSamples of a list of integers as QML holds it.
    Q_INVOKABLE static QList<double> normalize(const QVariantList& samples, qint64 minimumScale = 1);
};

// One chart drawn with a painter: the area under the line fading from the colour at the top to nothing
// at the bottom, and the line over it. A new list of heights costs one frame (a path shape costs two).
// Given the raw samples, it makes the heights itself: a list of 120 numbers arrives every second, and
// going through JavaScript and back for each would cost more than drawing it.
class TrafficChartPlot : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList samples READ samples WRITE setSamples NOTIFY samplesChanged)
    Q_PROPERTY(qint64 minimumScale READ minimumScale WRITE setMinimumScale NOTIFY minimumScaleChanged)
    Q_PROPERTY(QList<double> heights READ heights WRITE setHeights NOTIFY heightsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
    // What lies behind the chart when it is one plain colour: the chart is then drawn onto it as an
    // opaque picture, which the window copies rather than blends and which hides what is behind it
    // from the redraw. Transparent (the default) when something shows through (grid lines).
    Q_PROPERTY(QColor background READ background WRITE setBackground NOTIFY backgroundChanged)
    // Horizontal grid lines under the chart, evenly from the top edge to the bottom one (none below 2):
    // drawn here, they let the chart stay opaque.
    Q_PROPERTY(int gridLines READ gridLines WRITE setGridLines NOTIFY gridChanged)
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY gridChanged)

public:
    explicit TrafficChartPlot(QQuickItem* parent = nullptr);

    QVariantList samples() const { return m_samples; }
    // The heights become StatsFormat.normalize(samples, minimumScale).
    void setSamples(const QVariantList& samples);
    qint64 minimumScale() const { return m_minimumScale; }
    void setMinimumScale(qint64 scale);
    QList<double> heights() const { return m_heights; }
    void setHeights(const QList<double>& heights);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    QColor background() const { return fillColor(); }
    void setBackground(const QColor& color);
    int gridLines() const { return m_gridLines; }
    void setGridLines(int lines);
    QColor gridColor() const { return m_gridColor; }
    void setGridColor(const QColor& color);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void samplesChanged();
    void minimumScaleChanged();
    void heightsChanged();
    void colorChanged();
    void lineWidthChanged();
    void backgroundChanged();
    void gridChanged();

private:
    QVariantList m_samples;
    qint64 m_minimumScale = 1;
    QList<double> m_heights;
    QColor m_color = Qt::white;
    qreal m_lineWidth = 2;
    int m_gridLines = 0;
    QColor m_gridColor = Qt::transparent;
};
