// "Connect on start": the tunnel is switched on once, after the start-up checks of a stored session,
// only when the user asked for it and did not last switch it off, and only from a tunnel that is down;
// a failure reads as a tap's.

#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "services/app_state.h"
#include "services/connect_on_start.h"
#include "services/session.h"
#include "services/tunnel_controller.h"
#include "services/vpn_credential_service.h"
#include "services/vpn_platform.h"
#include "services/vpn_session_notification_service.h"
#include "support/fake_clock.h"
#include "support/fake_native_channel.h"
#include "support/fake_notifications.h"
#include "support/fake_stores.h"
#include "support/navigation_policy.h"
#include "support/qcoro_test.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString kHttp = QStringLiteral("httpRequest");
const QString kStatus = QStringLiteral("status");
const QString kToggle = QStringLiteral("toggle");
const QString kStatusUpdate = QStringLiteral("statusUpdate");
const QString kToken = QStringLiteral("header.eyJzdWIiOiJqYW5lQGV4YW1wbGUuY29tIn0.sig");
} // namespace

class TestConnectOnStart : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeNativeChannel> core;
    FakeClock clock;
    RecordingNotifications notifications;
    InMemoryPreferenceStore preferences;
    std::unique_ptr<VpnSessionNotificationService> warnings;
    std::unique_ptr<TunnelController> tunnel;
    std::unique_ptr<NavigationPolicy> policy;
    std::unique_ptr<Session> session;
    std::unique_ptr<ConnectOnStart> connectOnStart;

    void replyCredential()
    {
        const QJsonObject credential{
            {QStringLiteral("uuid_hex"), QStringLiteral("0123456789abcdef0123456789abcdef")},
            {QStringLiteral("expires_at"), clock.nowSeconds() + 3600}};
        core->pushResult(kHttp,
                         QCborValue(envelope(200, QJsonDocument(credential).toJson(QJsonDocument::Compact))));
    }
    // The start-up checks passed; waits until the decision and what it started are done.
    ConnectOnStart::Decision verify()
    {
        QSignalSpy decided(connectOnStart.get(), &ConnectOnStart::decided);
        session->markVerified();
        if (!QTest::qWaitFor([&] { return !decided.isEmpty() && !tunnel->busy(); }, 5000))
            return ConnectOnStart::Decision(-1);
        return decided.first().first().value<ConnectOnStart::Decision>();
    }

private Q_SLOTS:
    void init()
    {
        AppState::instance().reset();
        AppState::instance().authToken = kToken;
        AppState::instance().deviceAuth = QStringLiteral("device-secret");
        core = std::make_shared<FakeNativeChannel>();
        core->setResult(kStatus, QCborValue(QStringLiteral("disconnected")));
        core->setError(kStatusUpdate, NativeChannelError(NativeChannelError::Kind::Platform,
                                                         QStringLiteral("unknown_method")));
        clock = FakeClock();
        notifications = {};
        preferences.values.clear();
        warnings = std::make_unique<VpnSessionNotificationService>(&notifications, &clock);
        awaitTask(warnings->init([] {}));
        Navigator::instance()->setAttached(true);
        Navigator::instance()->replaceAll(QStringLiteral("VpnHomePage"));
        Notices::instance()->dismiss();
        auto credentials = std::make_shared<VpnCredentialService>(core, &clock, 0);
        tunnel =
            std::make_unique<TunnelController>(std::make_shared<VpnPlatform>(core, credentials),
                                               warnings.get(), &clock, TunnelController::Timing{20, 200});
        policy = navigationPolicy(tunnel.get());
        session = std::make_unique<Session>(AuthService(), tunnel.get());
        connectOnStart = std::make_unique<ConnectOnStart>(session.get(), tunnel.get(), &preferences);
    }

    void cleanup()
    {
        connectOnStart.reset();
        session.reset();
        policy.reset();
        tunnel.reset();
    }

    void decides_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("lastSwitchedOff");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("deviceVerified");
        QTest::addColumn<QString>("coreState"); // what the core reports when asked
        QTest::addColumn<ConnectOnStart::Decision>("decision");

        using D = ConnectOnStart::Decision;
        const QString down = QStringLiteral("disconnected");
        QTest::newRow("asked for, tunnel down") << true << false << true << true << down << D::Connect;
        QTest::newRow("switch off") << false << false << true << true << down << D::SwitchOff;
        QTest::newRow("last switched off by the user")
            << true << true << true << true << down << D::UserSwitchedOff;
        QTest::newRow("signed out") << true << false << false << true << down << D::SignedOut;
        QTest::newRow("device not verified") << true << false << true << false << down << D::Unverified;
        QTest::newRow("already up") << true << false << true << true << QStringLiteral("connected")
                                    << D::TunnelActive;
        QTest::newRow("connecting") << true << false << true << true << QStringLiteral("connecting")
                                    << D::TunnelActive;
        QTest::newRow("unreadable") << true << false << true << true << QStringLiteral("bogus")
                                    << D::TunnelBusy;
    }
    // Through the real object: the preferences, the session and the core's state as read at that moment
    // (the state shown before was never read), and whether the core was asked to switch.
    void decides()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, lastSwitchedOff);
        QFETCH(bool, signedIn);
        QFETCH(bool, deviceVerified);
        QFETCH(QString, coreState);
        QFETCH(ConnectOnStart::Decision, decision);

        ConnectOnStart::setEnabled(preferences, enabled);
        if (lastSwitchedOff)
            preferences.values.insert(ConnectOnStart::lastSwitchOffKey, true);
        if (!signedIn)
            AppState::instance().authToken.reset();
        if (!deviceVerified)
            AppState::instance().deviceAuth.reset();
        core->setResult(kStatus, QCborValue(coreState));
        if (decision == ConnectOnStart::Decision::Connect) {
            replyCredential();
            core->pushResult(kToggle, QCborValue(QStringLiteral("connected")));
        }

        QCOMPARE(verify(), decision);
        const bool connects = decision == ConnectOnStart::Decision::Connect;
        QCOMPARE(core->callCount(kToggle), connects ? 1 : 0);
        if (connects)
            QCOMPARE(tunnel->connectionState(), VpnConnectionState::connected);
        // Its own switch on is no user's switch off.
        QVERIFY(!preferences.values.value(ConnectOnStart::lastSwitchOffKey).toBool() || lastSwitchedOff);
    }

    // Once per process, and not for a session signed in or ended during it.
    void onlyForTheSessionTheApplicationStartedWith_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("verified twice") << QStringLiteral("verified");
        QTest::newRow("signed in during this run") << QStringLiteral("signedIn");
        QTest::newRow("session ended during this run") << QStringLiteral("ended");
    }
    void onlyForTheSessionTheApplicationStartedWith()
    {
        QFETCH(QString, before);
        ConnectOnStart::setEnabled(preferences, true);
        if (before == QLatin1String("verified")) {
            replyCredential();
            core->pushResult(kToggle, QCborValue(QStringLiteral("connected")));
            QCOMPARE(verify(), ConnectOnStart::Decision::Connect);
            core->setResult(kStatus, QCborValue(QStringLiteral("disconnected")));
            awaitTask(
                tunnel->refreshStatus()); // dropped meanwhile: a second verification must still not connect
        } else if (before == QLatin1String("signedIn")) {
            Q_EMIT session->signedIn();
        } else {
            Q_EMIT session->ended(Session::EndReason::Invalidated, true, 0);
        }
        core->clearCalls();
        QSignalSpy decided(connectOnStart.get(), &ConnectOnStart::decided);
        awaitTask(connectOnStart->onVerified());
        QCOMPARE(decided.size(), 0);
        QCOMPARE(core->callCount(kToggle), 0);
    }

    // Up by the time the connect reaches the core (brought back by the core itself after the state was
    // read): the connect leaves it up, where a toggle would have switched it off.
    void aTunnelFoundUpAtTheLastMomentIsLeftUp()
    {
        ConnectOnStart::setEnabled(preferences, true);
        core->setResult(kStatus, QCborValue(QStringLiteral("connected")));
        core->pushResult(kStatus, QCborValue(QStringLiteral("disconnected"))); // the read before deciding
        QCOMPARE(verify(), ConnectOnStart::Decision::Connect);
        QCOMPARE(core->callCount(kToggle), 0);
        QCOMPARE(tunnel->connectionState(), VpnConnectionState::connected);
    }

    // The user's own switches are remembered as they happen: off holds the next start back, on
    // releases it.
    void remembersTheUsersLastSwitch()
    {
        replyCredential();
        core->pushResult(kToggle, QCborValue(QStringLiteral("connected")));
        awaitTask(tunnel->runToggle());
        QVERIFY(!preferences.values.contains(ConnectOnStart::lastSwitchOffKey));

        core->pushResult(kToggle, QCborValue(QStringLiteral("disconnected")));
        awaitTask(tunnel->runToggle());
        QVERIFY(preferences.values.value(ConnectOnStart::lastSwitchOffKey).toBool());

        replyCredential();
        core->pushResult(kToggle, QCborValue(QStringLiteral("connected")));
        awaitTask(tunnel->runToggle());
        QVERIFY(!preferences.values.value(ConnectOnStart::lastSwitchOffKey).toBool());
    }

    // A core that fails the connect: the user sees exactly what a tap would have shown.
    void aFailingCoreReadsAsATap_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("core not running") << QStringLiteral("core_not_running");
        QTest::newRow("server unreachable") << QStringLiteral("server_unreachable");
    }
    void aFailingCoreReadsAsATap()
    {
        QFETCH(QString, code);
        replyCredential();
        core->pushPlatformError(kToggle, code);
        awaitTask(tunnel->runToggle());
        const QString tapNotice = Notices::instance()->text();
        const VpnConnectionState tapState = tunnel->connectionState();
        QVERIFY(!tapNotice.isEmpty());
        Notices::instance()->dismiss();

        ConnectOnStart::setEnabled(preferences, true);
        replyCredential();
        core->pushPlatformError(kToggle, code);
        QCOMPARE(verify(), ConnectOnStart::Decision::Connect);
        QCOMPARE(Notices::instance()->text(), tapNotice);
        QCOMPARE(tunnel->connectionState(), tapState);
    }
};

QTEST_MAIN(TestConnectOnStart)
#include "tst_connect_on_start.moc"
