// Expiry warnings as the desktop sees them: a notification server of the test's own on the session
// bus receives the real Notify call a minute before the tunnel credential runs out, its click opens
// the renewal page, and disconnecting takes back whatever is still pending.

#include "e2e_flows.h"
#include "support/notification_server.h"

#include <QJsonArray>
#include <QTest>

using namespace e2e;

namespace {
// A minute and a little: the 10- and 5-minute warnings are already past, the 1-minute one fires soon.
// The little must leave more than the scheduler's minimum lead (5 s) after a slow sign-in and connect
// (a second or two under the sanitizers), or the one warning is rightly dropped as too close.
constexpr int kCredentialSeconds = 75;
const QString kTitle = QStringLiteral("VPN session expiring");
const QString kBody1min = QStringLiteral("Tap to renew — expires in 1 minute");

int pendingWarnings(InspectorClient& app)
{
    int count = 0;
    const QJsonArray list = app.request({{QStringLiteral("cmd"), QStringLiteral("notifications")}})
                                .value(QStringLiteral("notifications"))
                                .toArray();
    for (const QJsonValue& n : list)
        if (n.toObject().value(QStringLiteral("state")).toString() == QLatin1String("scheduled"))
            ++count;
    return count;
}
} // namespace

class TestE2eExpiry : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<E2eStack> stack;

    InspectorClient& app() { return stack->inspector(); }
    QString status() { return textOf(app(), QStringLiteral("home_status_label")); }

private Q_SLOTS:
    void init()
    {
        // The test runs in a bus session of its own (scripts/with-keyring), which the app inherits.
        server = std::make_unique<FakeNotificationServer>(QDBusConnection::sessionBus());
        QVERIFY2(server->registerOnBus(), "cannot own the notification service on the session bus");
        stack = std::make_unique<E2eStack>();
        E2eStack::Options options;
        options.backendArgs =
            QStringList{QStringLiteral("--credential-seconds"), QString::number(kCredentialSeconds)};
        QVERIFY2(stack->start(options).isEmpty(), qPrintable(stack->diagnostics()));
    }

    void cleanup()
    {
        reportAndStop(stack);
        server.reset();
    }

    void warningReachesTheDesktopAndItsClickRenews()
    {
        BackendClient backend(stack->backendUrl());
        QVERIFY(
            !signUpAndReachHome(app(), backend, uniqueEmail("expiry"), QStringLiteral("expiry-Password-1"))
                 .isEmpty());

        // The core reports "connecting" first and "connected" on a later poll, as real tunnels do.
        QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
        QVERIFY(InspectorClient::waitFor([&] { return status() == QLatin1String("CONNECTION SECURED"); }));
        QCOMPARE(pendingWarnings(app()), 1);

        // A minute before the end the desktop is asked to show it.
        QVERIFY(InspectorClient::waitFor([&] { return !server->shown.isEmpty(); }, 30'000));
        const FakeNotificationServer::Shown shown = server->shown.first();
        QCOMPARE(shown.summary, kTitle);
        QCOMPARE(shown.body, kBody1min);
        QVERIFY(shown.actions.contains(QStringLiteral("default")));

        // The user clicks it while the window sits hidden in the tray: the window comes forward, the
        // renewal page opens and reconnects with a fresh credential.
        QVERIFY(!app().request({{"cmd", "window"}, {"hide", true}}).value("visible").toBool(true));
        QVERIFY(server->invokeAction(shown.id, QStringLiteral("default")));
        QVERIFY(topPageIs(app(), QStringLiteral("VpnSessionRenewPage")));
        QVERIFY(InspectorClient::waitFor([&] {
            return app().request({{"cmd", "window"}}).value("visible").toBool();
        }));
        QVERIFY(InspectorClient::waitFor([&] { return app().isVisible(QStringLiteral("renewDoneButton")); }));
        // The renewed credential has its own warning, pending again; the stale one left the desktop.
        QCOMPARE(pendingWarnings(app()), 1);
        QVERIFY(InspectorClient::waitFor([&] { return server->closed.contains(shown.id); }));
        QVERIFY(ok(app().click(QStringLiteral("renewDoneButton"))));
        QVERIFY(onlyPage(app(), QStringLiteral("VpnHomePage")));

        // Disconnecting takes back what is left.
        QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
        QVERIFY(
            InspectorClient::waitFor([&] { return status() == QLatin1String("SECURE YOUR CONNECTION"); }));
        QVERIFY(InspectorClient::waitFor([&] { return pendingWarnings(app()) == 0; }));
    }
};

QTEST_GUILESS_MAIN(TestE2eExpiry)
#include "tst_e2e_expiry.moc"
