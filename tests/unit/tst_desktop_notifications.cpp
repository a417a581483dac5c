// The freedesktop adapter against a notification server of our own on a private bus.
#include "platform/notifications.h"
#include "support/qcoro_test.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Stands in for the desktop's notification daemon.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint replacesId;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Shown> shown;
    QList<uint> closed;
    uint nextId = 41;

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        Q_UNUSED(appName)
        Q_UNUSED(icon)
        Q_UNUSED(timeout)
        shown.append({replacesId, summary, body, actions, hints});
        return replacesId ? replacesId : ++nextId;
    }
    void CloseNotification(uint id) { closed.append(id); }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
};
} // namespace

class TestDesktopNotifications : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QProcess daemon;
    QString address;
    int connections = 0;

    QDBusConnection connect()
    {
        return QDBusConnection::connectToBus(address,
                                             QStringLiteral("tst-desktop-notif-%1").arg(++connections));
    }
    void emitSignal(QDBusConnection& bus, const QString& name, const QVariantList& args)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            DesktopNotifications::path, QStringLiteral("org.freedesktop.Notifications"), name);
        signal.setArguments(args);
        QVERIFY(bus.send(signal));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // No service directories: nothing can be activated, so "supported" means our server runs.
        const QString config = dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                       "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                       "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                       .arg(dir.path())
                       .toUtf8());
        file.close();
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                      QStringLiteral("--print-address")});
        if (!daemon.waitForStarted(5000))
            QSKIP("dbus-daemon is not available");
        QTRY_VERIFY_WITH_TIMEOUT(daemon.canReadLine(), 5000);
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
    }
    void cleanupTestCase()
    {
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            daemon.waitForFinished(3000);
        }
    }

    void unsupportedWithoutANotificationServer()
    {
        DesktopNotifications notifications(connect());
        QVERIFY(!awaitTask(notifications.isSupported()));
    }

    void unsupportedWithoutASessionBus()
    {
        DesktopNotifications notifications(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=%1/none").arg(dir.path()), QStringLiteral("none")));
        QVERIFY(!awaitTask(notifications.isSupported()));
    }

    void showsAtItsMomentAndRoutesTheTap()
    {
        QDBusConnection serverBus = connect();
        FakeNotificationServer server;
        QVERIFY(
            serverBus.registerObject(DesktopNotifications::path, &server, QDBusConnection::ExportAllSlots));
        QVERIFY(serverBus.registerService(DesktopNotifications::service));
        auto unregister = qScopeGuard([&] { serverBus.unregisterService(DesktopNotifications::service); });

        DesktopNotifications notifications(connect());
        QVERIFY(awaitTask(notifications.isSupported()));
        QStringList taps;
        notifications.setTapHandler([&taps](const QString& payload) { taps << payload; });

        const QDateTime fireAt = QDateTime::currentDateTime().addMSecs(150);
        notifications.schedule(903, QStringLiteral("VPN session expiring"), QStringLiteral("in 1 minute"),
                               QStringLiteral("vpn_expiry_warning"), fireAt);
        notifications.schedule(902, QStringLiteral("t"), QStringLiteral("cancelled before it fires"),
                               QStringLiteral("vpn_expiry_warning"), fireAt.addSecs(3600));
        QCOMPARE(notifications.pending().size(), 2);
        notifications.cancel({902});
        QCOMPARE(notifications.pending().size(), 1);
        QCOMPARE(notifications.pending().first().id, 903);
        QVERIFY(server.shown.isEmpty());

        QTRY_COMPARE_WITH_TIMEOUT(server.shown.size(), 1, 5000);
        QVERIFY(QDateTime::currentDateTime() >= fireAt);
        const FakeNotificationServer::Shown& n = server.shown.first();
        QCOMPARE(n.summary, QStringLiteral("VPN session expiring"));
        QCOMPARE(n.body, QStringLiteral("in 1 minute"));
        QVERIFY(n.actions.contains(QStringLiteral("default")));
        QCOMPARE(n.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("run.qimo.zembrio"));
        QVERIFY(notifications.pending().isEmpty());
        QCOMPARE(notifications.shown().size(), 1);
        QCOMPARE(notifications.shown().first().id, 903);
        QCOMPARE(notifications.shown().first().payload, QStringLiteral("vpn_expiry_warning"));

        // Another client's notification, or another action, is not a tap on ours.
        emitSignal(serverBus, QStringLiteral("ActionInvoked"), {uint(7), QStringLiteral("default")});
        emitSignal(serverBus, QStringLiteral("ActionInvoked"), {server.nextId, QStringLiteral("snooze")});
        emitSignal(serverBus, QStringLiteral("ActionInvoked"), {server.nextId, QStringLiteral("default")});
        QTRY_COMPARE_WITH_TIMEOUT(taps, QStringList{"vpn_expiry_warning"}, 5000);

        // Cancelling a shown notification withdraws it from the desktop.
        notifications.cancel({903});
        QTRY_COMPARE_WITH_TIMEOUT(server.closed, QList<uint>{server.nextId}, 5000);
    }

    void aFireTimeInThePastShowsAtOnce()
    {
        QDBusConnection serverBus = connect();
        FakeNotificationServer server;
        QVERIFY(
            serverBus.registerObject(DesktopNotifications::path, &server, QDBusConnection::ExportAllSlots));
        QVERIFY(serverBus.registerService(DesktopNotifications::service));
        auto unregister = qScopeGuard([&] { serverBus.unregisterService(DesktopNotifications::service); });

        DesktopNotifications notifications(connect());
        notifications.schedule(904, QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("p"),
                               QDateTime::currentDateTime().addSecs(-10));
        QTRY_COMPARE_WITH_TIMEOUT(server.shown.size(), 1, 5000);
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotifications)
#include "tst_desktop_notifications.moc"
