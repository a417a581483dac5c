#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QQmlEngine>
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
    Q_INVOKABLE static QList<QPointF> linePoints(const QList<double>& heights, double width, double height);
    Q_INVOKABLE static QList<QPointF> areaPoints(const QList<double>& heights, double width, double height);
};
