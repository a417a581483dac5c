/*
 * Tests for the traffic chart's geometry and its plot item. Heights from 0 to 1 become points
 * spread evenly across the width, measured down from the top. The area polygon is the same line
 * closed down to the bottom edge. The plot item turns raw samples into heights against a minimum
 * scale, emits heightsChanged only when they differ, and is painted into an offscreen image so
 * that single pixels can be checked.
 */
#include "widgets/stats_chart.h"
#include "widgets/stats_format.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

class TestStatsChart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pointsSpanTheChartOldestAtTheLeft()
    {
        // Three values over width 200 are 100 apart in x, and y is the height times one minus the
        // value: 0.03 gives 100 − 3 = 97, 1.0 gives 0 and 0.5 gives 50.
        const QList<QPointF> line = StatsChart::linePoints({0.03, 1.0, 0.5}, 200, 100);
        QCOMPARE(line, (QList<QPointF>{{0, 97}, {100, 0}, {200, 50}}));
        // The area adds one point on the bottom edge at each end, (0,100) and (200,100), with the
        // unchanged line between them.
        const QList<QPointF> area = StatsChart::areaPoints({0.03, 1.0, 0.5}, 200, 100);
        QCOMPARE(area.first(), QPointF(0, 100));
        QCOMPARE(area.last(), QPointF(200, 100));
        QCOMPARE(area.mid(1, 3), line);
    }

    // A line needs two points, so empty and single-value input give empty point lists.
    void fewerThanTwoValuesDrawNothing()
    {
        QVERIFY(StatsChart::linePoints({}, 100, 50).isEmpty());
        QVERIFY(StatsChart::linePoints({0.5}, 100, 50).isEmpty());
        QVERIFY(StatsChart::areaPoints({0.5}, 100, 50).isEmpty());
    }

    void idleBufferDrawsAFlatLineAtThreePercent()
    {
        // 120 zero samples normalize to the idle height 0.03. Width 119 spaces them 1 apart, so
        // the last x is 119 and every y is 200 − 6 = 194.
        const QList<QPointF> line = StatsChart::linePoints(normalizeSamples(QList<qint64>(120, 0)), 119, 200);
        QCOMPARE(line.size(), 120);
        for (const QPointF& p : line)
            QCOMPARE(p.y(), 200 - 0.03 * 200);
        QCOMPARE(line.last().x(), 119.0);
    }

    void plotDrawsTheWholeLineOverAFadingArea()
    {
        TrafficChartPlot plot;
        plot.setSize(QSizeF(100, 40));
        plot.setColor(QColor(255, 0, 0));
        plot.setLineWidth(4);
        const auto draw = [&plot] {
            QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            plot.paint(&painter);
            return image;
        };

        plot.setHeights({1.0, 1.0}); // the highest possible line
        QImage image = draw();
        // At height 1.0 the line lies on row 0. A fully red pixel there shows the 4-pixel pen is
        // not clipped at the top edge.
        QCOMPARE(image.pixelColor(50, 0), QColor(255, 0, 0)); // not cut at the top edge
        const QColor area = image.pixelColor(50, 8);
        // Row 8 is under the line, so it shows the fill: partly transparent, not solid.
        QVERIFY2(area.alpha() > 40 && area.alpha() < 120, qPrintable(QString::number(area.alpha())));
        QCOMPARE(image.pixelColor(50, 39).alpha(), 0);

        // A single height gives no points, so nothing is painted at all.
        plot.setHeights({0.5});
        image = draw();
        QCOMPARE(image.pixelColor(50, 20).alpha(), 0);
    }

    // The plot makes its heights from the samples as QML hands them over, again when the scale changes.
    void plotMakesHeightsFromTheSamples()
    {
        TrafficChartPlot plot;
        QSignalSpy heights(&plot, &TrafficChartPlot::heightsChanged);
        plot.setMinimumScale(60);
        plot.setSamples({QVariant::fromValue(qint64(30)), 0, QVariant::fromValue(qint64(120))});
        // The largest sample, 120, exceeds the minimum scale of 60, so 30/120 = 0.25 and 120/120 =
        // 1.0. The zero becomes the idle 0.03.
        QCOMPARE(plot.heights(), (QList<double>{0.25, 0.03, 1.0}));
        plot.setSamples({QVariant::fromValue(qint64(30)), 0});
        // Without the 120 the scale falls back to 60: 30/60 = 0.5. Raising the scale to 300
        // recomputes the heights from the stored samples: 30/300 = 0.1.
        QCOMPARE(plot.heights(), (QList<double>{0.5, 0.03}));
        plot.setMinimumScale(300);
        QCOMPARE(plot.heights(), (QList<double>{0.1, 0.03}));
        const int changes = int(heights.count());
        plot.setSamples({QVariant::fromValue(qint64(30)), 0}); // the same samples: nothing to redraw
        QCOMPARE(heights.count(), changes);
    }

    void qmlHelperAcceptsWhatQmlHolds()
    {
        // The list mixes qint64 and int values, as a QVariantList coming from QML can.
        const QVariantList samples{QVariant::fromValue(qint64(30)), 0, QVariant::fromValue(qint64(120))};
        QCOMPARE(StatsFormatHelper::normalize(samples, 60), (QList<double>{0.25, 0.03, 1.0}));
        // 2^40 bytes per second is exactly 1 TB/s.
        const QVariantMap rate = StatsFormatHelper::bytesPerSecond(qint64(1) << 40);
        QCOMPARE(rate.value(QStringLiteral("label")).toString(), QStringLiteral("1.0 TB/s"));
    }
};

QTEST_MAIN(TestStatsChart)
#include "tst_stats_chart.moc"
