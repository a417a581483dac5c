/*
 * Tests the VPN session renewal page controller wired to a real TunnelController, VpnPlatform and
 * VpnCredentialService over a fake native channel, with a fake clock and recorded notifications.
 * init rebuilds that chain for every test: the credential service and platform feed the tunnel
 * controller, the page controller drives the tunnel, and the warnings service schedules
 * notifications by id against the same clock. Each test queues replies for httpRequest, toggle and
 * status in the order the renewal reads them, with a set status result behind the queue, and then
 * awaits runRenewal. It checks the page state, the remaining-time text, the warning times and the
 * tunnel's cached expiry. cleanup waits for detached tasks before destroying the page and then the
 * tunnel it points at.
 */
#include "base/async.h"
#include "navigation/navigator.h"
#include "pages/vpn_session_renew_page.h"
#include "services/app_state.h"
#include "services/tunnel_controller.h"
#include "services/vpn_credential_service.h"
#include "services/vpn_platform.h"
#include "services/vpn_session_notification_service.h"
#include "support/english_catalogue.h"
#include "support/fake_clock.h"
#include "support/fake_native_channel.h"
#include "support/fake_notifications.h"
#include "support/qcoro_test.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace std::chrono_literals;

namespace {
const QString kHttp = QStringLiteral("httpRequest");

} // namespace

class TestRenewPage : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeNativeChannel> core;
    FakeClock clock;
    RecordingNotifications notifications;
    std::unique_ptr<VpnSessionNotificationService> warnings;
    std::unique_ptr<TunnelController> tunnel;
    std::unique_ptr<VpnSessionRenewPageController> page;

    // Expiry is the fake clock's current seconds plus secondsLeft, so a reply of 90 * 60 expires
    // exactly 1h 30m after now and the page shows "1h 30m".
    void replyCredential(qint64 secondsLeft)
    {
        const QJsonObject body{
            {QStringLiteral("uuid_hex"), QStringLiteral("0123456789abcdef0123456789abcdef")},
            {QStringLiteral("expires_at"), clock.nowSeconds() + secondsLeft}};
        core->pushResult(kHttp,
                         QCborValue(envelope(200, QJsonDocument(body).toJson(QJsonDocument::Compact))));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(installEnglishCatalogue()); }

    void init()
    {
        AppState::instance().reset();
        AppState::instance().authToken = QStringLiteral("token");
        AppState::instance().deviceAuth = QStringLiteral("secret");
        // A fresh channel per test, so queued replies and call counts never leak between tests.
        core = std::make_shared<FakeNativeChannel>();
        // Unless a test queues otherwise, every status read reports a stopped tunnel.
        core->setResult(QStringLiteral("status"), QCborValue(QStringLiteral("disconnected")));
        clock = FakeClock();
        notifications.pendingById.clear();
        warnings = std::make_unique<VpnSessionNotificationService>(&notifications, &clock);
        awaitTask(warnings->init([] {}));
        // The renewal page is the only stack entry, and its id goes to the controller so that
        // close() has an entry to act on.
        const int entry = Navigator::instance()->replaceAll(QStringLiteral("VpnSessionRenewPage"));
        auto credentials = std::make_shared<VpnCredentialService>(core, &clock, 0);
        auto vpn = std::make_shared<VpnPlatform>(core, credentials, VpnPlatform::Timing{5, 100, 200});
        tunnel = std::make_unique<TunnelController>(vpn, warnings.get(), &clock);
        page = std::make_unique<VpnSessionRenewPageController>(tunnel.get(), &clock);
        page->setEntryId(entry);
    }

    void cleanup()
    {
        // Renewals started with renew() run detached and use page and tunnel, so both must stay
        // alive until every detached task has ended.
        QTRY_COMPARE(detachedTasksRunning(), 0);
        page.reset();
        tunnel.reset();
    }

    void remainingTimeFormat_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        // Whole minutes are floored: 59 s and negative times read "< 1m", 61 min reads "1h 1m", 2
        // h 59 s drops the seconds and the zero minutes to read "2h", and 25 h stays in hours.
        QTest::newRow("59 s") << qint64(59'000) << "< 1m";
        QTest::newRow("exactly a minute") << qint64(60'000) << "1m";
        QTest::newRow("45 min") << qint64(45 * 60'000) << "45m";
        QTest::newRow("61 min") << qint64(61 * 60'000) << "1h 1m";
        QTest::newRow("2 h") << qint64(2 * 3600'000) << "2h";
        QTest::newRow("2 h 59 s") << qint64(2 * 3600'000 + 59'000) << "2h";
        QTest::newRow("25 h 30 min") << qint64(25 * 3600'000 + 30 * 60'000) << "25h 30m";
        QTest::newRow("already expired") << qint64(-5 * 60'000) << "< 1m";
    }

    void remainingTimeFormat()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(VpnSessionRenewPageController::formatRemaining(std::chrono::milliseconds(ms)), text);
    }

    void renewalThatConnectsSchedulesWarningsAndShowsTheExpiry()
    {
        replyCredential(90 * 60);
        core->pushResult(QStringLiteral("toggle"), QCborValue(QStringLiteral("connecting")));
        core->setResult(QStringLiteral("status"), QCborValue(QStringLiteral("connected")));
        // The first status read (before the start) still sees the stopped tunnel.
        core->pushResult(QStringLiteral("status"), QCborValue(QStringLiteral("disconnected")));
        core->pushResult(QStringLiteral("status"), QCborValue(QStringLiteral("disconnected")));
        awaitTask(page->runRenewal());
        QCOMPARE(page->state(), VpnSessionRenewPageController::Success);
        QVERIFY(page->errorDetail().isEmpty());
        QCOMPARE(page->remainingText(), QStringLiteral("1h 30m"));
        // A 90-minute credential schedules three warnings, ids 901 to 903, and the last one is due
        // at 89 minutes, one minute before expiry.
        QCOMPARE(notifications.pendingById.keys(), (QList<int>{901, 902, 903}));
        QCOMPARE(notifications.pendingById[903].time.toUTC(), clock.now().addSecs(89 * 60));
        // The process's one tunnel owner shows it and keeps the renewed credential.
        QCOMPARE(tunnel->connectionState(), VpnConnectionState::connected);
        QCOMPARE(tunnel->credentialExpiresAt(), clock.now().addSecs(90 * 60));
    }

    void renewalOfAConnectedTunnelReplacesTheWarnings()
    {
        // Connected through the tunnel's own toggle with a credential of an hour.
        replyCredential(3600);
        core->pushResult(QStringLiteral("toggle"), QCborValue(QStringLiteral("connected")));
        awaitTask(tunnel->runToggle());
        // With a one-hour credential the last warning sits at 59 minutes; after the two-hour
        // renewal it moves to 119 minutes.
        QCOMPARE(notifications.pendingById[903].time.toUTC(), clock.now().addSecs(59 * 60));

        // The renewal stops and starts it again; polls are held off, so the state never looks
        // different, but the warnings follow the new expiry.
        core->setResult(QStringLiteral("status"), QCborValue(QStringLiteral("connected")));
        replyCredential(2 * 3600);
        // Read before the stop, by the stop itself, while waiting, and by the start.
        for (const char* state : {"connected", "connected", "disconnected", "disconnected"})
            core->pushResult(QStringLiteral("status"), QCborValue(QLatin1String(state)));
        core->pushResult(QStringLiteral("toggle"), QCborValue(QStringLiteral("disconnecting")));
        core->pushResult(QStringLiteral("toggle"), QCborValue(QStringLiteral("connecting")));
        awaitTask(page->runRenewal());
        QCOMPARE(page->state(), VpnSessionRenewPageController::Success);
        QCOMPARE(notifications.pendingById[903].time.toUTC(), clock.now().addSecs(119 * 60));
        // One credential cache: the toggle's credential was replaced, not duplicated.
        QCOMPARE(tunnel->credentialExpiresAt(), clock.now().addSecs(2 * 3600));
        // Two HTTP calls in total, one from the toggle and one from the renewal, because both use
        // the tunnel's single credential service.
        QCOMPARE(core->callCount(kHttp), 2);
    }

    void renewalEndingDisconnectedIsAnErrorWithoutDetail()
    {
        replyCredential(3600);
        // The start reports disconnected, so the renewal ends in Error with an empty detail and no
        // warnings scheduled.
        core->pushResult(QStringLiteral("toggle"), QCborValue(QStringLiteral("disconnected")));
        awaitTask(page->runRenewal());
        QCOMPARE(page->state(), VpnSessionRenewPageController::Error);
        QCOMPARE(page->errorDetail(), QString());
        QVERIFY(notifications.pendingById.isEmpty());
    }

    // Without a sign-in token there is nothing to renew with; the user reads why, in a sentence.
    void renewalWithoutASessionReadsASentence()
    {
        AppState::instance().authToken.reset();
        awaitTask(page->runRenewal());
        QCOMPARE(page->state(), VpnSessionRenewPageController::Error);
        QCOMPARE(page->errorDetail(), QStringLiteral("Device not ready. Restart the app and try again."));
        // Without a token the renewal fails before any request is made.
        QCOMPARE(core->callCount(kHttp), 0);
    }

    void failedRenewalShowsTheErrorTextAndRetryWorks()
    {
        core->pushResult(kHttp, QCborValue(envelope(403, R"({"error":"device_limit_exceeded"})")));
        awaitTask(page->runRenewal());
        QCOMPARE(page->state(), VpnSessionRenewPageController::Error);
        // A sentence in the user's language, not the error's text form.
        QCOMPARE(page->errorDetail(), QStringLiteral("Device limit reached"));

        replyCredential(3600);
        core->pushResult(QStringLiteral("toggle"), QCborValue(QStringLiteral("connected")));
        core->setResult(QStringLiteral("status"), QCborValue(QStringLiteral("connected")));
        core->pushResult(QStringLiteral("status"), QCborValue(QStringLiteral("disconnected")));
        // renew() starts the renewal detached: the state is Loading at once and the previous error
        // detail is cleared, and QTRY_COMPARE spins the event loop until the renewal finishes.
        page->renew();
        QCOMPARE(page->state(), VpnSessionRenewPageController::Loading);
        QVERIFY(page->errorDetail().isEmpty());
        QTRY_COMPARE(page->state(), VpnSessionRenewPageController::Success);
    }

    void closingIsRefusedWhileLoading()
    {
        // The credential request never returns, which holds the first renewal in Loading.
        core->pushHang(kHttp);
        page->renew();
        page->renew(); // one renewal at a time
        // The second renew() was ignored, so only one request was made.
        QCOMPARE(core->callCount(kHttp), 1);
        page->close();
        // close() is refused while loading, so the renewal page is still the only entry.
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("VpnSessionRenewPage")});
        // Failing the pending call lets the detached renewal end, so cleanup's wait can finish.
        core->failHangs(NativeChannelError(NativeChannelError::Kind::MissingImplementation));
    }
};

QTEST_MAIN(TestRenewPage)
#include "tst_renew_page.moc"
