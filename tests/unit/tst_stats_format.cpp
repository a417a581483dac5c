/*
 * Tests for byte formatting, for sample normalization and for MetricsSampler. MetricsSampler turns
 * the figures the core reports into display figures and three fixed-length buffers: upload,
 * download and latency. Each apply takes the raw figures and a timestamp. The first apply uses the
 * core's own rates. Later applies fill in missing rates from the growth of the totals over the
 * elapsed time, compute each 10 s average from the buffer, fill unsampled seconds and clamp
 * extreme values. reset returns the sampler to its first-sample state.
 */
#include "services/metrics_sampler.h"
#include "widgets/stats_format.h"

#include <QTest>

namespace {
// A fixed start time; the tests only use offsets from it.
const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);

// Sets only the totals and leaves every rate at its default. The sampler must then derive the
// rates or fall back to the core's averages.
NetworkMetrics totals(qint64 up, qint64 down)
{
    NetworkMetrics m;
    m.totalUploadBytes = up;
    m.totalDownloadBytes = down;
    m.totalBytes = up + down;
    return m;
}
} // namespace

class TestStatsFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatBytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("unit");
        // Units step by 1024. Values under 10 keep one decimal and larger values are whole
        // numbers.
        QTest::newRow("0") << qint64(0) << "0"
                           << "B";
        QTest::newRow("1023") << qint64(1023) << "1023"
                              << "B";
        QTest::newRow("1024") << qint64(1024) << "1.0"
                              << "KB";
        QTest::newRow("1536") << qint64(1536) << "1.5"
                              << "KB";
        QTest::newRow("10240") << qint64(10240) << "10"
                               << "KB";
        // 1048575/1024 = 1023.999 shows as 1024 KB and is not promoted to MB.
        QTest::newRow("1048575") << qint64(1048575) << "1024"
                                 << "KB";
        // 10239/1024 = 9.999 is below 10, so it keeps a decimal and rounds to 10.0.
        QTest::newRow("just under 10 KB rounds up, keeps a decimal") << qint64(10239) << "10.0"
                                                                     << "KB";
        QTest::newRow("1.5 MB") << qint64(1572864) << "1.5"
                                << "MB";
        QTest::newRow("1 GB") << (qint64(1) << 30) << "1.0"
                              << "GB";
        QTest::newRow("2^40") << (qint64(1) << 40) << "1.0"
                              << "TB";
        // TB is the largest unit: 2^51/2^40 = 2048.
        QTest::newRow("beyond TB the number grows") << (qint64(1) << 51) << "2048"
                                                    << "TB";
    }
    void formatBytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, value);
        QFETCH(QString, unit);
        // The :: is needed because the slot has the same name; without it, lookup would find the
        // member function.
        QCOMPARE(::formatBytes(bytes), (MetricDisplay{value, unit}));
    }

    void formatBytesPerSecondAppendsToTheUnit()
    {
        // The per-second form reuses the byte formatting and appends /s to the unit; label joins
        // value and unit with a space.
        const MetricDisplay d = formatBytesPerSecond(qint64(1) << 40);
        QCOMPARE(d.value, QStringLiteral("1.0"));
        QCOMPARE(d.unit, QStringLiteral("TB/s"));
        QCOMPARE(formatBytesPerSecond(1572864).label(), QStringLiteral("1.5 MB/s"));
    }

    void normalizeSamples_data()
    {
        QTest::addColumn<QList<qint64>>("samples");
        QTest::addColumn<qint64>("minimumScale");
        QTest::addColumn<QList<double>>("expected");
        // Zero and negative samples get the idle height 0.03. Any other value is divided by the
        // larger of the biggest sample and the minimum scale.
        QTest::newRow("all zero: idle line")
            << QList<qint64>{0, 0, 0} << qint64(1) << QList<double>{0.03, 0.03, 0.03};
        QTest::newRow("one spike among zeros")
            << QList<qint64>{0, 5000, 0} << qint64(1) << QList<double>{0.03, 1.0, 0.03};
        QTest::newRow("latency 30 against 60 ms")
            << QList<qint64>{30, 30} << qint64(60) << QList<double>{0.5, 0.5};
        QTest::newRow("latency 120 rescales")
            << QList<qint64>{30, 120} << qint64(60) << QList<double>{0.25, 1.0};
        // 1/100000 would be almost invisible, so non-zero traffic is raised to at least 0.08.
        QTest::newRow("tiny traffic floors at 8%")
            << QList<qint64>{1, 100000} << qint64(1) << QList<double>{0.08, 1.0};
        QTest::newRow("negative is idle") << QList<qint64>{-4, 2} << qint64(1) << QList<double>{0.03, 1.0};
        // A zero scale with only zeros must not divide by zero; every entry stays idle.
        QTest::newRow("zero scale, idle only")
            << QList<qint64>{0, 0} << qint64(0) << QList<double>{0.03, 0.03};
        QTest::newRow("empty") << QList<qint64>{} << qint64(1) << QList<double>{};
    }
    void normalizeSamples()
    {
        QFETCH(QList<qint64>, samples);
        QFETCH(qint64, minimumScale);
        QFETCH(QList<double>, expected);
        const QList<double> got = ::normalizeSamples(samples, minimumScale);
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            QVERIFY2(qFuzzyCompare(got[i], expected[i]), qPrintable(QString::number(got[i])));
    }

    // First sample: no previous totals, so the rates come from the core (its 10 s averages when the
    // per-second rates are missing), and the averages are kept.
    void firstSampleUsesTheCoresFigures()
    {
        MetricsSampler sampler;
        NetworkMetrics raw = totals(5000, 9000);
        raw.uploadAvgBytesPerSecond10s = 300;
        raw.downloadBytesPerSecond = 700;
        raw.downloadAvgBytesPerSecond10s = 400;
        raw.avgLatencyMs10s = 42;
        const NetworkMetrics shown = sampler.apply(raw, t0);
        // The core gave no per-second upload rate, so its 10 s average of 300 stands in. The
        // download rate of 700 is used as given.
        QCOMPARE(shown.uploadBytesPerSecond, 300);
        QCOMPARE(shown.downloadBytesPerSecond, 700);
        QCOMPARE(shown.uploadAvgBytesPerSecond10s, 300);
        QCOMPARE(shown.totalUploadBytes, 5000);
        // The buffer is already at full length after one sample, with zeros in front of the new
        // entry.
        QCOMPARE(sampler.uploadSamples().size(), MetricsSampler::bufferLength);
        QCOMPARE(sampler.uploadSamples().last(), 300);
        QCOMPARE(sampler.downloadSamples().last(), 700);
        // Latest latency below 1: the average stands in.
        QCOMPARE(sampler.latencySamples().last(), 42);
        QCOMPARE(sampler.uploadSamples().first(), 0);
    }

    // A core that reports no rates at all: rates from the growth of the totals, averages as the
    // truncated mean of the last 119 samples and the new rate.
    void ratesDerivedFromTotals_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<qint64>("upGrowth");
        QTest::addColumn<qint64>("downGrowth");
        QTest::addColumn<qint64>("upRate");
        QTest::addColumn<qint64>("downRate");
        QTest::newRow("one second") << qint64(1000) << qint64(2048) << qint64(4096) << qint64(2048)
                                    << qint64(4096);
        // 5 bytes in 2 s is 2.5, rounded to 3, and 7 bytes is 3.5, rounded to 4.
        QTest::newRow("two seconds, half rounds away from zero")
            << qint64(2000) << qint64(5) << qint64(7) << qint64(3) << qint64(4);
        // 1000 bytes in 1.5 s is 666.7, rounded to 667, and 1 byte is 0.67, rounded to 1.
        QTest::newRow("fractional seconds")
            << qint64(1500) << qint64(1000) << qint64(1) << qint64(667) << qint64(1);
        // When the totals shrink, the rate is 0 rather than negative.
        QTest::newRow("totals went back (core restarted): zero")
            << qint64(1000) << qint64(-500) << qint64(0) << qint64(0) << qint64(0);
    }
    void ratesDerivedFromTotals()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(qint64, upGrowth);
        QFETCH(qint64, downGrowth);
        QFETCH(qint64, upRate);
        QFETCH(qint64, downRate);
        MetricsSampler sampler;
        // Gives the baseline totals and time that the second apply measures growth against.
        sampler.apply(totals(10000, 20000), t0);
        const NetworkMetrics shown =
            sampler.apply(totals(10000 + upGrowth, 20000 + downGrowth), t0.addMSecs(elapsedMs));
        QCOMPARE(shown.uploadBytesPerSecond, upRate);
        QCOMPARE(shown.downloadBytesPerSecond, downRate);
        QCOMPARE(sampler.uploadSamples().last(), upRate);
        QCOMPARE(sampler.downloadSamples().last(), downRate);
    }

    void coreRatesWinOverDerivedOnes()
    {
        MetricsSampler sampler;
        sampler.apply(totals(0, 0), t0);
        NetworkMetrics raw = totals(1000, 1000);
        raw.uploadBytesPerSecond = 5;
        raw.downloadAvgBytesPerSecond10s = 77;
        const NetworkMetrics shown = sampler.apply(raw, t0.addSecs(1));
        QCOMPARE(shown.uploadBytesPerSecond, 5);
        // Download had no core rate, so it is derived: 1000 bytes over 1 s.
        QCOMPARE(shown.downloadBytesPerSecond, 1000);
        QCOMPARE(shown.downloadAvgBytesPerSecond10s, 77);
        // The upload average comes from the derived rate (1000), not the core's 5: 1000 / 120 → 8.
        QCOMPARE(shown.uploadAvgBytesPerSecond10s, 8);
    }

    void averageIsTheTruncatedMeanOf119SamplesAndTheNewRate()
    {
        MetricsSampler sampler;
        QDateTime t = t0;
        sampler.apply(totals(0, 0), t);
        // One second of 120000 B, then 119 idle seconds: the buffer is [120000, 0 × 119].
        t = t.addSecs(1);
        // The first second grew by 120000 B. The 119 idle applies that follow push that entry back
        // to the oldest slot.
        sampler.apply(totals(120000, 0), t);
        for (int i = 0; i < 119; ++i) {
            t = t.addSecs(1);
            sampler.apply(totals(120000, 0), t);
        }
        QCOMPARE(sampler.uploadSamples().first(), 120000);
        QCOMPARE(sampler.uploadSamples().count(0), 119);
        // The next average takes the last 119 entries (all idle) and the new rate: the oldest entry
        // no longer counts. Averaging all 120 entries (or 121 values) would give 1000 (or 991).
        t = t.addSecs(1);
        const NetworkMetrics idle = sampler.apply(totals(120000, 0), t);
        QCOMPARE(idle.uploadAvgBytesPerSecond10s, 0);
        // 119 zeros and 239 → 1.99 → truncated to 1.
        t = t.addSecs(1);
        QCOMPARE(sampler.apply(totals(120239, 0), t).uploadAvgBytesPerSecond10s, 1);
    }

    void averageCountsZerosOfAFreshBuffer()
    {
        MetricsSampler sampler;
        sampler.apply(totals(0, 0), t0);
        // Before this apply the buffer held only zeros from the first sample.
        const NetworkMetrics shown = sampler.apply(totals(1199, 0), t0.addSecs(1));
        // 119 zeros and 1199 → 1199 / 120 = 9.99 → 9.
        QCOMPARE(shown.uploadAvgBytesPerSecond10s, 9);
    }

    void noTimeElapsedKeepsTheRawFigures()
    {
        MetricsSampler sampler;
        sampler.apply(totals(0, 0), t0);
        const NetworkMetrics raw = totals(5000, 5000);
        // With the same timestamp, or an earlier one, no rate can be derived, so the raw figures
        // come back unchanged.
        QCOMPARE(sampler.apply(raw, t0), raw);
        QCOMPARE(sampler.apply(totals(6000, 6000), t0.addSecs(-1)), totals(6000, 6000));
    }

    void extremeFiguresAreClamped()
    {
        MetricsSampler sampler;
        // The totals helper adds the minimum to zero, so no overflow happens while building the
        // input.
        NetworkMetrics first = totals(std::numeric_limits<qint64>::min(), 0);
        first.latestLatencyMs = -50;
        first.uploadBytesPerSecond = std::numeric_limits<qint64>::max();
        sampler.apply(first, t0);
        // A rate of the largest qint64 is capped at maxSample, and latency −50 is raised to 0.
        QCOMPARE(sampler.uploadSamples().last(), MetricsSampler::maxSample);
        QCOMPARE(sampler.latencySamples().last(), 0);
        // Growth beyond 2^62 over one millisecond: clamped, no overflow.
        const NetworkMetrics shown =
            sampler.apply(totals(std::numeric_limits<qint64>::max(), 0), t0.addMSecs(1));
        QCOMPARE(shown.uploadBytesPerSecond, MetricsSampler::maxSample);
        // Two samples of 2^62 among zeros: 2^63 / 120, summed without overflowing.
        QCOMPARE(shown.uploadAvgBytesPerSecond10s, Q_INT64_C(76861433640456465));
    }

    void resetForgetsEverything()
    {
        MetricsSampler sampler;
        sampler.apply(totals(0, 0), t0);
        sampler.apply(totals(1000, 1000), t0.addSecs(1));
        sampler.reset();
        // After reset the buffers are 120 zeros and the display figures are default-constructed.
        QCOMPARE(sampler.uploadSamples(), QList<qint64>(120, 0));
        QCOMPARE(sampler.displayMetrics(), NetworkMetrics{});
        // No previous sample any more: the next one is a first sample again.
        QCOMPARE(sampler.apply(totals(5000, 0), t0.addSecs(2)).uploadBytesPerSecond, 0);
    }

    // Seconds without a sample (the statistics were hidden) are filled with the average rates of that
    // time and the latency of the new sample, so the charts keep one entry per second.
    void unsampledSecondsHoldTheirAverage_data()
    {
        QTest::addColumn<qint64>("gapMs");
        QTest::addColumn<int>("filled"); // entries added besides the new sample
        QTest::addColumn<qint64>("rate");
        // 4200 B over 1.4 s is 3000 B/s and counts as one tick. Download 8400 B gives 6000, twice
        // the rate, as in every row.
        QTest::newRow("a late tick: no fill") << qint64(1400) << 0 << qint64(3000);
        // 4200 B over 60 s is 70 B/s: 59 filled seconds plus the new sample.
        QTest::newRow("a minute") << qint64(60000) << 59 << qint64(70);
        // 4200 B over 600 s is 7 B/s. The fill stops at 119, so the new sample and the fill
        // replace the whole buffer of 120.
        QTest::newRow("longer than the charts") << qint64(600000) << 119 << qint64(7);
    }
    void unsampledSecondsHoldTheirAverage()
    {
        QFETCH(qint64, gapMs);
        QFETCH(int, filled);
        QFETCH(qint64, rate);
        MetricsSampler sampler;
        NetworkMetrics first = totals(0, 0);
        first.uploadBytesPerSecond = 5;
        first.latestLatencyMs = 90;
        // The pre-gap upload rate 5 and latency 90 make its entry distinguishable from the filled
        // ones, which carry the new latency 30.
        sampler.apply(first, t0);
        NetworkMetrics later = totals(4200, 8400);
        later.latestLatencyMs = 30;
        sampler.apply(later, t0.addMSecs(gapMs));
        const QList<qint64> up = sampler.uploadSamples();
        QCOMPARE(up.size(), MetricsSampler::bufferLength);
        QCOMPARE(up.count(rate), filled + 1);
        QCOMPARE(sampler.downloadSamples().count(2 * rate), filled + 1);
        QCOMPARE(sampler.latencySamples().count(30), filled + 1);
        // The sample before the gap is still there unless the gap was longer than the charts.
        QCOMPARE(up.count(5), filled + 1 < MetricsSampler::bufferLength ? 1 : 0);
    }
};

// Only value types and the sampler are tested, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestStatsFormat)
#include "tst_stats_format.moc"
