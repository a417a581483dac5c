// The freedesktop adapter against a notification server of our own on a private bus.
#include "platform/notifications.h"
#include "support/notification_server.h"
#include "support/private_bus.h"
#include "support/qcoro_test.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTest>

// Each test registers its own fake server on a private bus and drives the adapter against it.
class TestDesktopNotifications : public QObject {
    Q_OBJECT

    PrivateBus bus;

    // Each call opens a new connection, so the server and the adapter are separate clients on the
    // bus.
    QDBusConnection connect() { return bus.connect(); }
private Q_SLOTS:
    void initTestCase()
    {
        QString problem;
        // A skip in initTestCase skips every test in this class.
        if (!bus.start(&problem))
            QSKIP(qPrintable(problem));
    }

    // The bus runs but no server has registered, so the adapter reports no support.
    void unsupportedWithoutANotificationServer()
    {
        DesktopNotifications notifications(connect());
        QVERIFY(!awaitTask(notifications.isSupported()));
    }

    void unsupportedWithoutASessionBus()
    {
        // A connection to a dead address is never connected; support is reported as false rather
        // than left waiting.
        DesktopNotifications notifications(
            QDBusConnection::connectToBus(bus.deadAddress(), QStringLiteral("none")));
        QVERIFY(!awaitTask(notifications.isSupported()));
    }

    void showsAtItsMomentAndRoutesTheTap()
    {
        QDBusConnection serverBus = connect();
        FakeNotificationServer server(serverBus);
        QVERIFY(server.registerOnBus());

        DesktopNotifications notifications(connect());
        QVERIFY(awaitTask(notifications.isSupported()));
        QStringList taps;
        notifications.setTapHandler([&taps](const QString& payload) { taps << payload; });

        // 150 ms ahead: late enough that nothing is shown yet when the next checks run, soon
        // enough for the wait below.
        const QDateTime fireAt = QDateTime::currentDateTime().addMSecs(150);
        notifications.schedule(903, QStringLiteral("VPN session expiring"), QStringLiteral("in 1 minute"),
                               QStringLiteral("vpn_expiry_warning"), fireAt);
        notifications.schedule(902, QStringLiteral("t"), QStringLiteral("cancelled before it fires"),
                               QStringLiteral("vpn_expiry_warning"), fireAt.addSecs(3600));
        QCOMPARE(notifications.pending().size(), 2);
        // Cancelling a pending notification drops it before it fires; the server never sees it.
        notifications.cancel({902});
        QCOMPARE(notifications.pending().size(), 1);
        QCOMPARE(notifications.pending().first().id, 903);
        QVERIFY(server.shown.isEmpty());

        QTRY_COMPARE_WITH_TIMEOUT(server.shown.size(), 1, 5000);
        // The notification must not appear before its fire time.
        QVERIFY(QDateTime::currentDateTime() >= fireAt);
        const FakeNotificationServer::Shown& n = server.shown.first();
        QCOMPARE(n.summary, QStringLiteral("VPN session expiring"));
        QCOMPARE(n.body, QStringLiteral("in 1 minute"));
        // The "default" action is what the server invokes on a tap.
        QVERIFY(n.actions.contains(QStringLiteral("default")));
        QCOMPARE(n.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("run.qimo.zembrio"));
        // Once fired, a notification moves from pending to shown, with its id and payload kept.
        QVERIFY(notifications.pending().isEmpty());
        QCOMPARE(notifications.shown().size(), 1);
        QCOMPARE(notifications.shown().first().id, 903);
        QCOMPARE(notifications.shown().first().payload, QStringLiteral("vpn_expiry_warning"));

        // Another client's notification, or another action, is not a tap on ours.
        QVERIFY(server.invokeAction(7, QStringLiteral("default")));
        // Our notification's server id, but a different action: not a tap.
        QVERIFY(server.invokeAction(server.nextId, QStringLiteral("snooze")));
        QVERIFY(server.invokeAction(server.nextId, QStringLiteral("default")));
        // Exactly one tap comes through, carrying the payload given to schedule.
        QTRY_COMPARE_WITH_TIMEOUT(taps, QStringList{"vpn_expiry_warning"}, 5000);

        // Cancelling a shown notification withdraws it from the desktop.
        notifications.cancel({903});
        // The server is asked to close the notification under the id it gave, not under the app's
        // id 903.
        QTRY_COMPARE_WITH_TIMEOUT(server.closed, QList<uint>{server.nextId}, 5000);
    }

    void aFireTimeInThePastShowsAtOnce()
    {
        QDBusConnection serverBus = connect();
        FakeNotificationServer server(serverBus);
        QVERIFY(server.registerOnBus());

        DesktopNotifications notifications(connect());
        // Ten seconds in the past: the notification is shown without waiting, even though
        // isSupported was never asked here.
        notifications.schedule(904, QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("p"),
                               QDateTime::currentDateTime().addSecs(-10));
        QTRY_COMPARE_WITH_TIMEOUT(server.shown.size(), 1, 5000);
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotifications)
#include "tst_desktop_notifications.moc"
