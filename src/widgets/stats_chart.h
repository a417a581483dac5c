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
class TrafficChartPlot : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<double> heights READ heights WRITE setHeights NOTIFY heightsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)

public:
    explicit TrafficChartPlot(QQuickItem* parent = nullptr);

    QList<double> heights() const { return m_heights; }
    void setHeights(const QList<double>& heights);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void heightsChanged();
    void colorChanged();
    void lineWidthChanged();

private:
    QList<double> m_heights;
    QColor m_color = Qt::white;
    qreal m_lineWidth = 2;
};
