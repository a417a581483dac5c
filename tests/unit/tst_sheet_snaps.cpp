// The resting sizes of the home screen's bottom sheet.
#include "widgets/sheet_snaps.h"

#include <QSignalSpy>
#include <QTest>

class TestSheetSnaps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sizes_data()
    {
        // Each row pairs a window height with the whole list of resting fractions that sizesFor
        // must return, each compared to within 1e-9.
        QTest::addColumn<double>("height");
        QTest::addColumn<QList<double>>("sizes");
        // 42 px of handle: a tall window gets the small step, a short one does not need it.
        QTest::newRow("tall") << 840.0 << QList<double>{0.08, 0.15, 0.46};
        // 42 / 350 is 0.12, so the collapsed size follows the handle here, and 0.12 is still below
        // the 0.15 step, so the step stays.
        QTest::newRow("handle above the minimum") << 350.0 << QList<double>{0.12, 0.15, 0.46};
        // 42 / 200 is 0.21, which is already above 0.15, so the step is dropped and only two sizes
        // remain.
        QTest::newRow("short") << 200.0 << QList<double>{0.21, 0.46};
        // A zero height is expected to give a collapsed size of 1.0.
        QTest::newRow("not laid out yet") << 0.0 << QList<double>{1.0, 0.46};
    }
    void sizes()
    {
        QFETCH(double, height);
        QFETCH(QList<double>, sizes);
        const QList<double> got = SheetSnaps::sizesFor(height);
        QCOMPARE(got.size(), sizes.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            QVERIFY2(qAbs(got[i] - sizes[i]) < 1e-9, qPrintable(QString::number(got[i])));
    }

    void nearestAndBounded_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("nearest");
        QTest::addColumn<double>("bounded");
        // At 840 px the smallest size is 0.08, so anything below it snaps to 0.08 and is also
        // bounded to 0.08.
        QTest::newRow("below collapsed") << 0.0 << 0.08 << 0.08;
        QTest::newRow("near the step") << 0.13 << 0.15 << 0.13;
        QTest::newRow("near open") << 0.5 << 0.46 << 0.5;
        // At 840 px the largest size is 0.88, which is not among the sizes sizesFor lists: nearest
        // snaps 0.8 up to it, and bounded leaves 0.8 unchanged.
        QTest::newRow("near the largest") << 0.8 << 0.88 << 0.8;
        QTest::newRow("above the largest") << 1.0 << 0.88 << 0.88;
    }
    void nearestAndBounded()
    {
        QFETCH(double, fraction);
        QFETCH(double, nearest);
        QFETCH(double, bounded);
        SheetSnaps snaps;
        snaps.setAvailableHeight(840);
        QCOMPARE(snaps.nearest(fraction), nearest);
        QCOMPARE(snaps.bounded(fraction), bounded);
    }

    // A new height that leaves the sizes as they were does not announce a change.
    void changesOnlyWithTheValues()
    {
        SheetSnaps snaps;
        QSignalSpy changed(&snaps, &SheetSnaps::sizesChanged);
        snaps.setAvailableHeight(840);
        QCOMPARE(changed.count(), 1);
        // 42 / 900, like 42 / 840, is below 0.08, so the collapsed size stays 0.08 and no second
        // signal is emitted.
        snaps.setAvailableHeight(900); // still 0.08, 0.15, 0.46
        QCOMPARE(changed.count(), 1);
        // 42 / 300 is 0.14, a new collapsed size, so the signal fires again and collapsedSize
        // reports 0.14.
        snaps.setAvailableHeight(300);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(snaps.collapsedSize(), 0.14);
    }
};

QTEST_GUILESS_MAIN(TestSheetSnaps)
#include "tst_sheet_snaps.moc"
