/*
 * Exercises VpnSessionNotificationService against RecordingNotifications, which records every
 * schedule and cancel in order, and against a FakeClock, so that warning times can be checked to
 * the millisecond. init builds the service and awaits its init with a callback that counts taps;
 * the main tests rely on that init having succeeded. Two tests show that before init, or on an
 * unsupported platform, no call reaches the notifier at all. Lines of the service's log category
 * are captured so they can be compared as exact text.
 */
#include "services/vpn_session_notification_service.h"
#include "support/fake_clock.h"
#include "support/fake_notifications.h"
#include "support/qcoro_test.h"

#include <QTest>

namespace {
QStringList& logLines()
{
    static QStringList lines;
    return lines;
}
void capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (QLatin1String(context.category) == QLatin1String("VpnSessionNotificationService"))
        logLines() << message;
}
} // namespace

class TestVpnSessionNotifications : public QObject {
    Q_OBJECT

    RecordingNotifications local;
    // A member whose address the service keeps; init reassigns it in place, so the pointer stays
    // valid.
    FakeClock clock;
    std::unique_ptr<VpnSessionNotificationService> service;
    int taps = 0;

    // Sets the expiry msAhead after the fake now and gives the three warning bodies in the order
    // for 10, 5 and 1 minutes.
    void schedule(qint64 msAhead)
    {
        awaitTask(service->scheduleExpiryWarnings(
            clock.now().addMSecs(msAhead), QStringLiteral("VPN session expiring"), QStringLiteral("in 10"),
            QStringLiteral("in 5"), QStringLiteral("in 1")));
    }

private Q_SLOTS:
    void init()
    {
        local = RecordingNotifications();
        clock = FakeClock();
        taps = 0;
        service = std::make_unique<VpnSessionNotificationService>(&local, &clock);
        logLines().clear();
        qInstallMessageHandler(capture);
        awaitTask(service->init([this] { ++taps; }));
        QVERIFY(service->isInitialized());
    }
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        service.reset();
    }

    void warnings_data()
    {
        QTest::addColumn<qint64>("msAhead");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QList<qint64>>("firesAfterMs");
        // Warning 901 fires 10 minutes before expiry, 902 fires 5 minutes before and 903 fires 1
        // minute before: at 30 minutes ahead that is 20, 25 and 29 minutes from now. A warning is
        // kept only if it lies strictly more than 5 s ahead, so 901 at 3 s or exactly 5 s is
        // dropped, while 5001 ms is kept. At 59 s even 903 would lie in the past.
        QTest::newRow("30 minutes") << qint64(30 * 60000) << QList<int>{901, 902, 903}
                                    << QList<qint64>{20 * 60000, 25 * 60000, 29 * 60000};
        QTest::newRow("7 minutes") << qint64(7 * 60000) << QList<int>{902, 903}
                                   << QList<qint64>{2 * 60000, 6 * 60000};
        QTest::newRow("10 minutes 3 seconds: 901 would fire within 5 s")
            << qint64(10 * 60000 + 3000) << QList<int>{902, 903}
            << QList<qint64>{5 * 60000 + 3000, 9 * 60000 + 3000};
        QTest::newRow("exactly 5 s ahead is not more than 5 s")
            << qint64(10 * 60000 + 5000) << QList<int>{902, 903}
            << QList<qint64>{5 * 60000 + 5000, 9 * 60000 + 5000};
        QTest::newRow("5.001 s ahead is") << qint64(10 * 60000 + 5001) << QList<int>{901, 902, 903}
                                          << QList<qint64>{5001, 5 * 60000 + 5001, 9 * 60000 + 5001};
        QTest::newRow("59 seconds: none") << qint64(59000) << QList<int>{} << QList<qint64>{};
        QTest::newRow("already expired: none") << qint64(-60000) << QList<int>{} << QList<qint64>{};
    }
    void warnings()
    {
        QFETCH(qint64, msAhead);
        QFETCH(QList<int>, ids);
        QFETCH(QList<qint64>, firesAfterMs);
        schedule(msAhead);
        QCOMPARE(local.scheduled.size(), ids.size());
        const QMap<int, QString> bodies{{901, "in 10"}, {902, "in 5"}, {903, "in 1"}};
        for (int i = 0; i < ids.size(); ++i) {
            const NotificationRecord& n = local.scheduled[i];
            QCOMPARE(n.id, ids[i]);
            // clock.ms is the fake current time in milliseconds since the epoch.
            QCOMPARE(n.time.toMSecsSinceEpoch(), clock.ms + firesAfterMs[i]);
            // Handed over in the local time zone.
            QCOMPARE(n.time.timeSpec(), Qt::LocalTime);
            QCOMPARE(n.title, QStringLiteral("VPN session expiring"));
            QCOMPARE(n.body, bodies.value(n.id));
            QCOMPARE(n.payload, QStringLiteral("vpn_expiry_warning"));
            // The log line carries the id and the fire time in ISO form with milliseconds.
            QVERIFY(logLines().contains(QStringLiteral("[session_notif] scheduled id=%1 at %2")
                                            .arg(n.id)
                                            .arg(n.time.toString(Qt::ISODateWithMs))));
        }
    }

    // Every schedule replaces the warnings of the one before.
    void schedulingCancelsTheOldWarningsFirst()
    {
        // Each schedule first cancels all three ids, including those it will not schedule again,
        // so no warning from an earlier expiry survives.
        schedule(30 * 60000);
        schedule(7 * 60000);
        QCOMPARE(local.order,
                 (QStringList{"cancel 901,902,903", "schedule 901", "schedule 902", "schedule 903",
                              "cancel 901,902,903", "schedule 902", "schedule 903"}));
    }

    void cancelDropsTheThreeWarnings()
    {
        awaitTask(service->cancelExpiryWarnings());
        QCOMPARE(local.cancelled, (QList<QList<int>>{{901, 902, 903}}));
        QCOMPARE(logLines().last(), QStringLiteral("[session_notif] cancelled expiry warnings"));
    }

    // The test warning uses its own id, 904, is cancelled before it is scheduled, and fires 5000
    // ms after the fake now with the expiry payload.
    void testNotificationFiresInFiveSeconds()
    {
        awaitTask(
            service->sendTestNotification(QStringLiteral("VPN session expiring"), QStringLiteral("in 1")));
        QCOMPARE(local.order, (QStringList{"cancel 904", "schedule 904"}));
        const NotificationRecord& n = local.scheduled.first();
        QCOMPARE(n.time.toMSecsSinceEpoch(), clock.ms + 5000);
        QCOMPARE(n.body, QStringLiteral("in 1"));
        QCOMPARE(n.payload, QStringLiteral("vpn_expiry_warning"));
        QCOMPARE(logLines().last(), QStringLiteral("[session_notif] test notification scheduled in 5s"));
    }

    // Only the vpn_expiry_warning payload reaches the tap callback; other payloads are ignored
    // without a log line.
    void tapRoutesOnlyTheExpiryPayload()
    {
        local.activate(QStringLiteral("something_else"));
        QCOMPARE(taps, 0);
        QVERIFY(logLines().isEmpty());
        local.activate(QStringLiteral("vpn_expiry_warning"));
        QCOMPARE(taps, 1);
        QCOMPARE(logLines(), QStringList{"[session_notif] notification tapped, routing to renew page"});
    }

    // On an unsupported notifier, init leaves the service uninitialized, and every later call and
    // tap then does nothing.
    void unsupportedPlatformDoesNothing()
    {
        RecordingNotifications none;
        none.supported = false;
        VpnSessionNotificationService unsupported(&none, &clock);
        int tapped = 0;
        awaitTask(unsupported.init([&tapped] { ++tapped; }));
        QVERIFY(!unsupported.isInitialized());
        QVERIFY(logLines().contains(
            QStringLiteral("[session_notif] local notifications unsupported on this platform")));
        awaitTask(unsupported.scheduleExpiryWarnings(clock.now().addSecs(3600), "t", "a", "b", "c"));
        awaitTask(unsupported.cancelExpiryWarnings());
        awaitTask(unsupported.sendTestNotification("t", "b"));
        none.activate(QStringLiteral("vpn_expiry_warning"));
        QVERIFY(none.order.isEmpty());
        QCOMPARE(tapped, 0);
    }

    // Without init, schedule and cancel leave the notifier untouched.
    void nothingBeforeInit()
    {
        RecordingNotifications fresh;
        VpnSessionNotificationService notYet(&fresh, &clock);
        awaitTask(notYet.scheduleExpiryWarnings(clock.now().addSecs(3600), "t", "a", "b", "c"));
        awaitTask(notYet.cancelExpiryWarnings());
        QVERIFY(fresh.order.isEmpty());
    }

    // After the service is destroyed, a tap on the notifier no longer reaches the callback.
    void destroyedServiceNoLongerReceivesTaps()
    {
        service.reset();
        local.activate(QStringLiteral("vpn_expiry_warning"));
        QCOMPARE(taps, 0);
    }
};

QTEST_GUILESS_MAIN(TestVpnSessionNotifications)
#include "tst_vpn_session_notifications.moc"
