// The process's one owner of the tunnel: the state it shows as the core reports it, the toggle and
// its failure reactions, the expiry warnings that follow the confirmed state, the poll's pace, the
// statistics, and what the tray and the home screen see of it.

#include "app/tray.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "pages/vpn_home_page.h"
#include "services/app_state.h"
#include "services/auth_service.h"
#include "services/session_manager.h"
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

#include <QAction>
#include <QCborMap>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString kHttp = QStringLiteral("httpRequest");
const QString kStatus = QStringLiteral("status");
const QString kToggle = QStringLiteral("toggle");
const QString kMetrics = QStringLiteral("metrics");
const QString kStatusUpdate = QStringLiteral("statusUpdate");
const QString kUuid = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kToken = QStringLiteral("header.eyJzdWIiOiJqYW5lQGV4YW1wbGUuY29tIn0.sig");
constexpr TunnelController::Timing kTiming{20, 200};

QByteArray json(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QStringList& homeLog()
{
    static QStringList lines;
    return lines;
}
QtMessageHandler previousHandler = nullptr;
void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (QLatin1String(context.category) == QLatin1String("VpnHomePage"))
        homeLog() << message;
    if (previousHandler && (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg))
        previousHandler(type, context, message);
}

QCborMap metricsFromCore(qint64 totalUp, qint64 totalDown, qint64 latency)
{
    QCborMap map;
    map.insert(QStringLiteral("totalUploadBytes"), totalUp);
    map.insert(QStringLiteral("totalDownloadBytes"), totalDown);
    map.insert(QStringLiteral("totalBytes"), totalUp + totalDown);
    map.insert(QStringLiteral("latestLatencyMs"), latency);
    return map;
}

bool allZero(const QList<qint64>& samples)
{
    return std::all_of(samples.begin(), samples.end(), [](qint64 s) { return s == 0; });
}
} // namespace

class TestTunnelController : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeNativeChannel> core;
    std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
    FakeClock clock;
    RecordingNotifications notifications;
    std::unique_ptr<VpnSessionNotificationService> warnings;
    std::unique_ptr<TunnelController> tunnel;
    std::unique_ptr<NavigationPolicy> policy; // the notices and dialogs of its failures
    int homeEntry = 0;
    QStringList invalidatedTokens;

    void setStatus(const QString& state) { core->setResult(kStatus, QCborValue(state)); }
    void replyCredential(qint64 secondsLeft = 3600)
    {
        core->pushResult(kHttp, QCborValue(envelope(200, json({{QStringLiteral("uuid_hex"), kUuid},
                                                               {QStringLiteral("expires_at"),
                                                                clock.nowSeconds() + secondsLeft}}))));
    }
    // A successful connect through the toggle, with the core then reporting connected.
    void connectTunnel()
    {
        setStatus(QStringLiteral("disconnected"));
        replyCredential();
        core->pushResult(kToggle, QCborValue(QStringLiteral("connected")));
        awaitTask(tunnel->runToggle());
        QCOMPARE(tunnel->connectionState(), VpnConnectionState::connected);
        setStatus(QStringLiteral("connected"));
    }
    void makeTunnel(TunnelController::Timing timing)
    {
        policy.reset();
        tunnel.reset();
        auto credentials = std::make_shared<VpnCredentialService>(core, &clock, 0);
        tunnel = std::make_unique<TunnelController>(std::make_shared<VpnPlatform>(core, credentials),
                                                    warnings.get(), &clock, timing);
        policy = navigationPolicy(tunnel.get());
    }
    void poll(const QString& coreState)
    {
        setStatus(coreState);
        awaitTask(tunnel->refreshStatus());
    }

private Q_SLOTS:
    void initTestCase()
    {
        previousHandler = qInstallMessageHandler(capture);
        SecureStore::setShared(secure);
    }

    void init()
    {
        AppState::instance().reset();
        AppState::instance().authToken = kToken;
        AppState::instance().deviceAuth = QStringLiteral("device-secret");
        secure->values = {{AuthService::tokenKey, kToken}};
        core = std::make_shared<FakeNativeChannel>();
        setStatus(QStringLiteral("disconnected"));
        // A core that cannot push its state, unless a test says otherwise: the poll is what most
        // tests here follow.
        core->setError(kStatusUpdate, NativeChannelError(NativeChannelError::Kind::Platform,
                                                         QStringLiteral("unknown_method")));
        clock = FakeClock();
        notifications = {};
        warnings = std::make_unique<VpnSessionNotificationService>(&notifications, &clock);
        awaitTask(warnings->init([] {}));
        Navigator::instance()->setAttached(true);
        homeEntry = Navigator::instance()->replaceAll(QStringLiteral("VpnHomePage"));
        invalidatedTokens.clear();
        SessionManager::instance().onSessionInvalidated = [this](QString token) -> QCoro::Task<> {
            invalidatedTokens << token;
            Navigator::instance()->replaceAll(QStringLiteral("LockScreen"));
            co_return;
        };
        Notices::instance()->dismiss();
        homeLog().clear();
        makeTunnel(kTiming);
    }

    void cleanup()
    {
        policy.reset();
        tunnel.reset();
        SessionManager::instance().onSessionInvalidated = {};
    }

    // What the core reports, toggle after toggle and poll after poll, and what everyone then sees.
    void followsTheCore_data()
    {
        QTest::addColumn<QString>("toggleResult"); // the core's answer to a connect; "!code": that error
        QTest::addColumn<QStringList>("polls");    // the states the following polls read
        QTest::addColumn<QString>("shown");        // the state shown at the end
        QTest::addColumn<QList<int>>("pending");   // warnings pending at the end
        QTest::addColumn<QString>("trayText");

        const QList<int> all{901, 902, 903};
        QTest::newRow("connected at once")
            << "connected" << QStringList{"connected"} << "connected" << all << "homeConnectionSecured";
        QTest::newRow("connecting, then connected on a later poll")
            << "connecting" << QStringList{"connecting", "connecting", "connected"} << "connected" << all
            << "homeConnectionSecured";
        QTest::newRow("still connecting")
            << "connecting" << QStringList{"connecting"} << "connecting" << QList<int>{} << "homeConnecting";
        QTest::newRow("connected, then dropped by the core")
            << "connected" << QStringList{"connected", "disconnected"} << "disconnected" << QList<int>{}
            << "homeSecureConnection";
        QTest::newRow("dropped while connecting") << "connecting" << QStringList{"disconnected"}
                                                  << "disconnected" << QList<int>{} << "homeSecureConnection";
        QTest::newRow("dropped and back") << "connected" << QStringList{"disconnected", "connected"}
                                          << "connected" << all << "homeConnectionSecured";
        QTest::newRow("core refuses with a code") << "!tunnel_failed" << QStringList{"disconnected"}
                                                  << "disconnected" << QList<int>{} << "homeSecureConnection";
        QTest::newRow("core not running")
            << "!missing" << QStringList{} << "disconnected" << QList<int>{} << "homeSecureConnection";
    }

    void followsTheCore()
    {
        QFETCH(QString, toggleResult);
        QFETCH(QStringList, polls);
        QFETCH(QString, shown);
        QFETCH(QList<int>, pending);
        QFETCH(QString, trayText);

        Tray tray(nullptr, tunnel.get(), nullptr);
        replyCredential();
        if (toggleResult == QLatin1String("!missing"))
            core->pushMissing(kToggle);
        else if (toggleResult.startsWith(QLatin1Char('!')))
            core->pushPlatformError(kToggle, toggleResult.mid(1));
        else
            core->pushResult(kToggle, QCborValue(toggleResult));
        awaitTask(tunnel->runToggle());
        for (const QString& state : polls)
            poll(state);

        QCOMPARE(VpnState::name(tunnel->connectionState()), shown);
        QCOMPARE(notifications.pendingIds(), pending);
        QCOMPARE(tray.stateText(), trayText);
        if (!pending.isEmpty()) // 10 minutes before the credential's expiry, an hour from now
            QCOMPARE(notifications.pendingById[901].time.toUTC(), clock.now().addSecs(3600 - 600));
        // Scheduled once, however many polls saw the same connected state.
        const qsizetype schedules = notifications.order.filter(QStringLiteral("schedule 901")).size();
        QVERIFY2(schedules <= polls.count(QStringLiteral("disconnected")) + 1,
                 qPrintable(notifications.order.join(' ')));
    }

    void twoQuickTapsStartOneToggle()
    {
        replyCredential();
        core->pushHang(kToggle);
        tunnel->toggle();
        tunnel->toggle();
        QCOMPARE(tunnel->connectionState(), VpnConnectionState::connecting);
        QVERIFY(tunnel->busy());
        QCOMPARE(core->callCount(kToggle), 1);
        QCOMPARE(core->callCount(kHttp), 1);

        core->releaseHangs(QCborValue(QStringLiteral("connected")));
        QTRY_VERIFY(!tunnel->busy());
        QCOMPARE(tunnel->connectionState(), VpnConnectionState::connected);
        QCOMPARE(core->callCount(kToggle), 1);
    }

    void disconnectCancelsTheWarningsAndSendsNoCredential()
    {
        connectTunnel();
        QCOMPARE(notifications.pendingIds().size(), 3);
        core->pushResult(kToggle, QCborValue(QStringLiteral("disconnected")));
        awaitTask(tunnel->runToggle());
        QCOMPARE(tunnel->connectionState(), VpnConnectionState::disconnected);
        QVERIFY(notifications.pendingIds().isEmpty());
        QVERIFY(core->callsOf(kToggle).last().args.toMap().value(QStringLiteral("uuidHex")).isNull());
    }

    void credentialFailureReactions_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("pages"); // the stack afterwards
        QTest::addColumn<QString>("notice");    // the notice's text key, or empty
        QTest::addColumn<QString>("logLine");

        const QString home = QStringLiteral("VpnHomePage");
        QTest::newRow("device limit")
            << "device_limit_exceeded" << QStringList{home, "DeviceLimitDialog"} << QString() << QString();
        QTest::newRow("state not initialized")
            << "state_not_initialized" << QStringList{"LockScreen"} << QString()
            << "[toggle] state_not_initialized: re-routing through LockScreen without clearing token";
        QTest::newRow("invalid auth") << "invalid_auth" << QStringList{"LockScreen"} << QString()
                                      << "[toggle] invalid_auth from server: invalidating session";
        QTest::newRow("network") << "network_connection_issue" << QStringList{home} << "lockServerUnreachable"
                                 << QString();
        QTest::newRow("other code") << "server_busy" << QStringList{home} << "homeConnectionFailed"
                                    << QString();
    }

    void credentialFailureReactions()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, pages);
        QFETCH(QString, notice);
        QFETCH(QString, logLine);

        if (code == QLatin1String("state_not_initialized"))
            AppState::instance().authToken.reset();
        else if (code == QLatin1String("invalid_auth")) // a 2xx reply with an unusable credential
            core->pushResult(kHttp, QCborValue(envelope(200, json({{QStringLiteral("uuid_hex"), "short"},
                                                                   {QStringLiteral("expires_at"), 5}}))));
        else if (code == QLatin1String("network_connection_issue"))
            core->pushMissing(kHttp);
        else
            core->pushResult(kHttp, QCborValue(envelope(403, json({{QStringLiteral("error"), code}}))));

        tunnel->toggle();
        const QString failure = QStringLiteral("[toggle] VpnCredentialException: code=%1").arg(code);
        QTRY_VERIFY(homeLog().contains(failure));
        QTRY_COMPARE(Navigator::instance()->typeNames(), pages);
        QCOMPARE(Notices::instance()->text(), notice);
        QVERIFY(secure->values.contains(AuthService::tokenKey)); // no path here deletes the stored token
        QCOMPARE(core->callCount(kToggle), 0);
        if (!logLine.isEmpty())
            QVERIFY2(homeLog().contains(logLine), qPrintable(homeLog().join('\n')));
        QCOMPARE(tunnel->connectionState(), VpnConnectionState::disconnected);

        if (code == QLatin1String("invalid_auth")) {
            QCOMPARE(invalidatedTokens, QStringList{kToken});
            QVERIFY(!AppState::instance().authToken);
        } else {
            QVERIFY(invalidatedTokens.isEmpty());
        }
        if (code == QLatin1String("device_limit_exceeded")) {
            // No second connect behind the open dialog; closing it ends the toggle.
            QVERIFY(tunnel->busy());
            tunnel->toggle();
            QCOMPARE(core->callCount(kHttp), 1);
            Navigator::instance()->close(Navigator::instance()->topEntryId());
        }
        QTRY_VERIFY(!tunnel->busy());
    }

    void platformFailureShowsItsNotice_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("toggles"); // native toggle calls made
        QTest::newRow("mac app") << "mac_app_not_installed"
                                 << "disconnected"
                                 << "homeMacInstallRequired" << 1;
        // The core refused the switch: the state is read again rather than guessed.
        QTest::newRow("other code") << "tunnel_failed"
                                    << "unknown"
                                    << "homeConnectionFailed" << 1;
        QTest::newRow("core not running") << "!missing"
                                          << "disconnected"
                                          << "homeServiceNotRunning" << 0;
        QTest::newRow("core gone before the switch") << "!gone"
                                                     << "disconnected"
                                                     << "homeServiceNotRunning" << 1;
        QTest::newRow("state unreadable before the switch") << "!unreadable"
                                                            << "unknown"
                                                            << "homeStateUnreadable" << 0;
        QTest::newRow("switch times out") << "!timeout"
                                          << "unknown"
                                          << "homeConnectionFailed" << 1;
        // A start the core could not make carry: the tunnel is down and the user is told why.
        QTest::newRow("server certificate refused") << "tls_error"
                                                    << "disconnected"
                                                    << "tunnelTlsError" << 1;
        QTest::newRow("credential refused") << "credential_refused"
                                            << "disconnected"
                                            << "tunnelCredentialRefused" << 1;
        QTest::newRow("no server answered") << "server_unreachable"
                                            << "disconnected"
                                            << "tunnelServerUnreachable" << 1;
        // The core's tunnel service (a system service) is not there, or will not serve this user.
        QTest::newRow("tunnel service not installed") << "tunnel_service_missing"
                                                      << "disconnected"
                                                      << "homeVpnServiceMissing" << 1;
        QTest::newRow("tunnel service refuses the user") << "tunnel_service_refused"
                                                         << "disconnected"
                                                         << "homeVpnServiceRefused" << 1;
    }

    void platformFailureShowsItsNotice()
    {
        QFETCH(QString, fault);
        QFETCH(QString, shown);
        QFETCH(QString, notice);
        QFETCH(int, toggles);
        replyCredential();
        if (fault == QLatin1String("!missing"))
            core->setError(kStatus, NativeChannelError(NativeChannelError::Kind::MissingImplementation));
        else if (fault == QLatin1String("!gone"))
            core->pushMissing(kToggle);
        else if (fault == QLatin1String("!unreadable"))
            core->setResult(kStatus, QCborValue(QCborValue::Null));
        else if (fault == QLatin1String("!timeout"))
            core->pushError(kToggle, NativeChannelError(NativeChannelError::Kind::Timeout));
        else
            core->pushPlatformError(kToggle, fault, QStringLiteral("move it"));
        awaitTask(tunnel->runToggle());
        QCOMPARE(VpnState::name(tunnel->connectionState()), shown);
        QVERIFY(!tunnel->busy());
        QCOMPARE(Notices::instance()->text(), notice);
        QCOMPARE(core->callCount(kToggle), toggles);
        if (fault == QLatin1String("mac_app_not_installed"))
            QVERIFY(homeLog().contains(
                QStringLiteral("[toggle] VpnPlatformException: code=%1 msg=move it").arg(fault)));
    }

    // A credential the server refused is not offered again: the next connect asks for a new one.
    void refusedCredentialIsNotReused()
    {
        replyCredential();
        core->pushPlatformError(kToggle, QStringLiteral("credential_refused"), QStringLiteral("refused"));
        awaitTask(tunnel->runToggle());
        QCOMPARE(tunnel->connectionState(), VpnConnectionState::disconnected);
        QCOMPARE(core->callCount(kHttp), 1);
        replyCredential();
        core->pushResult(kToggle, QCborValue(QStringLiteral("connected")));
        awaitTask(tunnel->runToggle());
        QCOMPARE(core->callCount(kHttp), 2);
        QCOMPARE(tunnel->connectionState(), VpnConnectionState::connected);
    }

    // Replies of the wrong shape reach the user as the failure they are, never as a quiet return to
    // the idle screen; the state is then read again at once.
    void unusableCredentialShowsConnectionFailed_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("HTML") << QByteArray("<html><body>Bad gateway</body></html>");
        QTest::newRow("not an object") << QByteArray(R"(["0123456789abcdef0123456789abcdef"])");
        QTest::newRow("expiry a text")
            << QByteArray(R"({"uuid_hex":"0123456789abcdef0123456789abcdef","expires_at":"soon"})");
        QTest::newRow("already expired")
            << QByteArray(R"({"uuid_hex":"0123456789abcdef0123456789abcdef","expires_at":1000})");
    }
    void unusableCredentialShowsConnectionFailed()
    {
        QFETCH(QByteArray, body);
        core->pushResult(kHttp, QCborValue(envelope(200, body)));
        awaitTask(tunnel->runToggle());
        QVERIFY(!tunnel->busy());
        QCOMPARE(Notices::instance()->text(), QStringLiteral("homeConnectionFailed"));
        QCOMPARE(core->callCount(kToggle), 0);
        QTRY_COMPARE(tunnel->connectionState(), VpnConnectionState::disconnected);
        QVERIFY(!tunnel->credentialExpiresAt());
    }

    // An unreadable answer shows as unknown, keeps the warnings of a connected tunnel, and a tap then
    // only asks the core again: it never flips a tunnel nobody can read.
    void unknownStateIsShownAndATapOnlyReadsAgain()
    {
        Tray tray(nullptr, tunnel.get(), nullptr);
        connectTunnel();
        poll(QStringLiteral("established"));
        QCOMPARE(tunnel->state(), TunnelController::Unknown);
        QCOMPARE(tray.stateText(), QStringLiteral("homeStatusUnknown"));
        QCOMPARE(notifications.pendingIds().size(), 3);

        core->setResult(kStatus, QCborValue(QCborValue::Null));
        tunnel->toggle();
        QTRY_VERIFY(!tunnel->busy());
        QCOMPARE(tunnel->state(), TunnelController::Unknown);
        QCOMPARE(Notices::instance()->text(), QStringLiteral("homeStateUnreadable"));

        setStatus(QStringLiteral("connected"));
        tray.toggleAction()->trigger();
        QTRY_VERIFY(!tunnel->busy());
        QCOMPARE(tunnel->state(), TunnelController::Connected);
        QCOMPARE(core->callCount(kToggle), 1); // only the connect of connectTunnel()
        QCOMPARE(notifications.order.filter(QStringLiteral("schedule 901")).size(), 1);
        QCOMPARE(notifications.pendingIds().size(), 3);
    }

    void pollKeepsAFastPaceOnlyWhileWatched()
    {
        tunnel->start();
        QCOMPARE(tunnel->pollIntervalMs(), kTiming.unwatchedPollMs);
        const int before = core->callCount(kStatus);
        {
            QObject window;
            tunnel->setWatching(&window, true);
            QCOMPARE(tunnel->pollIntervalMs(), kTiming.watchedPollMs);
            // Someone just looked: the state is read at once, not at the next slow tick.
            QCOMPARE(core->callCount(kStatus), before + 1);
            QObject trayMenu;
            tunnel->setWatching(&trayMenu, true);
            tunnel->setWatching(&window, false);
            QCOMPARE(tunnel->pollIntervalMs(), kTiming.watchedPollMs);
        } // the tray menu goes away without saying so
        QCOMPARE(tunnel->pollIntervalMs(), kTiming.unwatchedPollMs);
        // The slow poll still runs, so the tray and the warnings follow the core.
        const int slow = core->callCount(kStatus);
        QTRY_VERIFY_WITH_TIMEOUT(core->callCount(kStatus) >= slow + 2, 5000);
    }

    // A poll reads the figures too only while the tunnel is connected and someone shows them.
    // A core that pushes its state: the controller waits for each change instead of asking every
    // second, and fetches the figures (once a second) only while they are shown.
    void pushedStatesAreFollowedWithoutPolling()
    {
        core->clearStanding(kStatusUpdate);
        auto lastKnown = [&] {
            return core->callsOf(kStatusUpdate).last().args.toMap().value(QStringLiteral("known")).toString();
        };
        core->pushResult(kStatusUpdate, QCborValue(QStringLiteral("disconnected")));
        core->pushHang(kStatusUpdate);
        tunnel->start();
        QTRY_COMPARE(core->hangingCount(), 1);
        QVERIFY(tunnel->isFollowingPushes());
        QVERIFY(!tunnel->isPolling());
        QCOMPARE(lastKnown(), QStringLiteral("disconnected"));

        // The tunnel comes up elsewhere (the tray, another window): the change arrives by itself.
        core->pushHang(kStatusUpdate);
        core->releaseHangs(QCborValue(QStringLiteral("connected")));
        QTRY_COMPARE(tunnel->connectionState(), VpnConnectionState::connected);
        QTRY_COMPARE(core->hangingCount(), 1);
        QCOMPARE(lastKnown(), QStringLiteral("connected"));
        QVERIFY(!tunnel->isPolling());

        QObject metricsTab;
        core->setResult(kMetrics, metricsFromCore(0, 0, 7));
        tunnel->setShowingStats(&metricsTab, true);
        QVERIFY(tunnel->isPolling());
        QTRY_VERIFY(core->callCount(kMetrics) >= 3);
        tunnel->setShowingStats(&metricsTab, false);
        QVERIFY(!tunnel->isPolling());

        // The tunnel drops: pushed too, and the figures are cleared.
        core->pushHang(kStatusUpdate);
        core->releaseHangs(QCborValue(QStringLiteral("disconnected")));
        QTRY_COMPARE(tunnel->connectionState(), VpnConnectionState::disconnected);
        QCOMPARE(tunnel->sampler().displayMetrics(), NetworkMetrics::zero());
        QCOMPARE(core->callCount(kStatus), 0);
    }

    // How the controller follows a core that cannot push (it says it does not know the method), and
    // one that does not answer yet.
    void coresThatDoNotPush()
    {
        tunnel->start(); // the standing answer: unknown_method
        QTRY_VERIFY(!tunnel->isFollowingPushes());
        QVERIFY(tunnel->isPolling());
        QTRY_VERIFY(core->callCount(kStatus) >= 2);
        QCOMPARE(core->callCount(kStatusUpdate), 1);

        makeTunnel(kTiming);
        core->setError(kStatusUpdate, NativeChannelError(NativeChannelError::Kind::MissingImplementation));
        tunnel->start();
        // No core yet: asked again at the watched pace, still expecting pushes once one answers.
        QTRY_VERIFY(core->callCount(kStatusUpdate) >= 4);
        QVERIFY(tunnel->isFollowingPushes());
        QVERIFY(!tunnel->isPolling());
        core->pushResult(kStatusUpdate, QCborValue(QStringLiteral("connected")));
        core->pushHang(kStatusUpdate);
        QTRY_COMPARE(tunnel->connectionState(), VpnConnectionState::connected);
        QTRY_COMPARE(core->hangingCount(), 1);
        QVERIFY(!tunnel->isPolling());
    }

    void pollFetchesMetricsOnlyWhileConnectedAndShown_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("statistics shown") << true;
        QTest::newRow("statistics hidden") << false;
    }
    void pollFetchesMetricsOnlyWhileConnectedAndShown()
    {
        QFETCH(bool, shown);
        QObject metricsTab;
        tunnel->setShowingStats(&metricsTab, shown);
        core->setResult(kMetrics, metricsFromCore(0, 0, 12));
        poll(QStringLiteral("disconnected"));
        QCOMPARE(core->callCount(kMetrics), 0);
        poll(QStringLiteral("connecting"));
        QCOMPARE(core->callCount(kMetrics), 0);
        poll(QStringLiteral("connected"));
        poll(QStringLiteral("connected"));
        QCOMPARE(core->callCount(kMetrics), shown ? 2 : 0);
        QCOMPARE(tunnel->sampler().latencySamples().last(), shown ? 12 : 0);

        // Any change away from connected clears them.
        poll(QStringLiteral("disconnected"));
        QVERIFY(allZero(tunnel->sampler().latencySamples()));
        QCOMPARE(tunnel->sampler().displayMetrics(), NetworkMetrics::zero());
    }

    // Opening the statistics while connected fetches a sample at once, not at the next tick; the
    // seconds nobody looked at are in the charts as the average of that time.
    void showingTheStatisticsFetchesAtOnce()
    {
        makeTunnel({60000, 60000}); // no tick of its own during the test
        connectTunnel();
        core->setResult(kMetrics, metricsFromCore(0, 0, 10));
        tunnel->start();
        QObject metricsTab;
        tunnel->setShowingStats(&metricsTab, true);
        QTRY_COMPARE(core->callCount(kMetrics), 1);
        tunnel->setShowingStats(&metricsTab, false);

        clock.advanceSeconds(30);
        core->setResult(kMetrics, metricsFromCore(30000, 60000, 10));
        QSignalSpy shownSpy(tunnel.get(), &TunnelController::shownStatsChanged);
        tunnel->setShowingStats(&metricsTab, true);
        QTRY_COMPARE(shownSpy.count(), 1);
        QCOMPARE(core->callCount(kMetrics), 2);
        QCOMPARE(shownSpy.count(), 1); // one redraw for the stored and the fresh samples
        const QVariantList upload = tunnel->uploadSamples();
        QCOMPARE(upload.last().toLongLong(), 1000);
        QCOMPARE(upload[120 - 30].toLongLong(), 1000);
        QCOMPARE(upload[120 - 31].toLongLong(), 0); // the sample taken before the gap
        QCOMPARE(tunnel->downloadSamples()[120 - 15].toLongLong(), 2000);
    }

    // A tunnel the core reports connecting with no toggle of ours under way (it is bringing a dropped
    // tunnel back, the machine's traffic held back meanwhile) can be switched off, without a credential.
    void connectingFromTheCoreCanBeSwitchedOff()
    {
        poll(QStringLiteral("connecting"));
        QCOMPARE(tunnel->connectionState(), VpnConnectionState::connecting);
        QVERIFY(tunnel->canToggle());
        core->pushResult(kToggle, QCborValue(QStringLiteral("disconnected")));
        awaitTask(tunnel->runToggle());
        QCOMPARE(tunnel->connectionState(), VpnConnectionState::disconnected);
        QCOMPARE(core->callCount(kToggle), 1);
        QVERIFY(core->callsOf(kToggle).last().args.toMap().value(QStringLiteral("uuidHex")).isNull());
        QCOMPARE(core->callCount(kHttp), 0);
    }

    void pollSkipsWhileAToggleRuns()
    {
        replyCredential();
        core->pushHang(kToggle);
        tunnel->toggle();
        const int before = core->callCount(kStatus);
        // The core says connected meanwhile; the poll must not override the toggle in progress.
        poll(QStringLiteral("connected"));
        QCOMPARE(core->callCount(kStatus), before);
        QCOMPARE(tunnel->connectionState(), VpnConnectionState::connecting);
        core->releaseHangs(QCborValue(QStringLiteral("connected")));
        QTRY_VERIFY(!tunnel->busy());
    }

    void ratesDerivedFromTotalsWhenTheCoreReportsNone()
    {
        connectTunnel();
        core->pushResult(kMetrics, metricsFromCore(1000, 2000, 5));
        awaitTask(tunnel->refreshMetrics());
        clock.advanceMs(2000);
        core->pushResult(kMetrics, metricsFromCore(5000, 10000, 5));
        awaitTask(tunnel->refreshMetrics());
        QCOMPARE(tunnel->sampler().displayMetrics().uploadBytesPerSecond, 2000);
        QCOMPARE(tunnel->sampler().displayMetrics().downloadBytesPerSecond, 4000);
    }

    void statisticsArePublishedOnlyWhileShown()
    {
        connectTunnel();
        QSignalSpy shown(tunnel.get(), &TunnelController::shownStatsChanged);
        for (int second = 1; second <= 60; ++second) {
            clock.advanceSeconds(1);
            core->pushResult(kMetrics, metricsFromCore(second * 100, second * 300, 20));
            awaitTask(tunnel->refreshMetrics());
        }
        QCOMPARE(shown.count(), 0);
        QCOMPARE(tunnel->uploadSamples().last().toLongLong(), 0); // nothing shown yet

        QObject metricsTab;
        tunnel->setShowingStats(&metricsTab, true);
        QCOMPARE(shown.count(), 1);
        const QVariantList latency = tunnel->latencySamples();
        QCOMPARE(latency.size(), 120);
        QCOMPARE(latency.last().toLongLong(), 20);
        QCOMPARE(latency[120 - 60].toLongLong(), 20);
        QCOMPARE(latency[120 - 61].toLongLong(), 0);
        QCOMPARE(tunnel->uploadSamples().last().toLongLong(), 100);
        QCOMPARE(tunnel->shownMetrics().value(QStringLiteral("downloadBytesPerSecond")).toLongLong(), 300);

        // While shown, every sample is published as it arrives: one redraw each.
        clock.advanceSeconds(1);
        core->pushResult(kMetrics, metricsFromCore(6100, 18300, 25));
        awaitTask(tunnel->refreshMetrics());
        QCOMPARE(shown.count(), 2);
        QCOMPARE(tunnel->latencySamples().last().toLongLong(), 25);
    }

    void trayShowsAndControlsTheTunnelAlsoAfterTheSessionEnded()
    {
        Tray tray(nullptr, tunnel.get(), nullptr);
        QVERIFY(tray.toggleEnabled());
        QCOMPARE(tray.toggleText(), QStringLiteral("trayConnect")); // no catalogue loaded: the id
        replyCredential();
        core->pushResult(kToggle, QCborValue(QStringLiteral("connected")));
        tray.toggleAction()->trigger();
        QTRY_COMPARE(tunnel->connectionState(), VpnConnectionState::connected);
        QCOMPARE(tray.stateText(), QStringLiteral("homeConnectionSecured"));
        QCOMPARE(tray.toggleText(), QStringLiteral("trayDisconnect"));

        // The backend ends the session; the tunnel stays up and the tray can still stop it.
        AppState::instance().authToken.reset();
        poll(QStringLiteral("connected"));
        QCOMPARE(tray.stateText(), QStringLiteral("homeConnectionSecured"));
        QVERIFY(tray.toggleEnabled());
        core->pushResult(kToggle, QCborValue(QStringLiteral("disconnected")));
        setStatus(QStringLiteral("connected"));
        tray.toggleAction()->trigger();
        QTRY_COMPARE(tunnel->connectionState(), VpnConnectionState::disconnected);
        QCOMPARE(core->callCount(kHttp), 1); // the stop needed no credential
        // Signed out and stopped: nothing to connect for.
        QVERIFY(!tray.toggleEnabled());
    }

    void stopForSessionEndWaitsForARunningToggleAndNeverStarts()
    {
        connectTunnel();
        core->pushHang(kToggle);
        tunnel->toggle(); // a stop already under way
        bool ended = false;
        auto stop = [](TunnelController* t, bool* done) -> QCoro::Task<> {
            co_await t->stopForSessionEnd();
            *done = true;
        }(tunnel.get(), &ended);
        QVERIFY(notifications.pendingIds().isEmpty()); // the warnings go at once
        QVERIFY(!ended);
        setStatus(QStringLiteral("disconnected"));
        core->releaseHangs(QCborValue(QStringLiteral("disconnected")));
        QTRY_VERIFY(ended);
        // The tunnel was down by then: no second toggle that would have started it again.
        QCOMPARE(core->callCount(kToggle), 2);
        QCOMPARE(tunnel->connectionState(), VpnConnectionState::disconnected);
    }

    void homeScreenShowsStatisticsOnlyOnItsMetricsTab()
    {
        QSignalSpy shown(tunnel.get(), &TunnelController::shownStatsChanged);
        VpnHomePageController home(tunnel.get());
        home.componentComplete();
        QCOMPARE(home.displayName(), QStringLiteral("Jane"));
        connectTunnel();
        QSignalSpy sheet(&home, &VpnHomePageController::sheetAnimationRequested);
        core->pushResult(kMetrics, metricsFromCore(100, 100, 9));
        awaitTask(tunnel->refreshMetrics());
        QCOMPARE(shown.count(), 0);

        home.setSelectedTab(VpnHomePageController::metricsTab);
        QCOMPARE(shown.count(), 1); // the stored sample, in one redraw
        home.setVisible(false);     // covered by another page or the window hidden
        core->pushResult(kMetrics, metricsFromCore(200, 200, 9));
        awaitTask(tunnel->refreshMetrics());
        QCOMPARE(shown.count(), 1);
        home.setVisible(true);
        QCOMPARE(shown.count(), 2);

        poll(QStringLiteral("disconnected"));
        QCOMPARE(sheet.count(), 1); // the sheet collapses with the state
    }

    // The poll is fast only while the home screen can be seen (any tab: the connect button shows the
    // state) or the tray menu is open; a hidden window, another page over home or no home at all
    // leaves it slow.
    void homeScreenKeepsThePollFastOnlyWhileSeen()
    {
        tunnel->start();
        auto home = std::make_unique<VpnHomePageController>(tunnel.get());
        home->componentComplete();
        QVERIFY(tunnel->isWatched());
        QCOMPARE(tunnel->pollIntervalMs(), kTiming.watchedPollMs);
        home->setSelectedTab(3);
        QVERIFY(tunnel->isWatched());
        QVERIFY(!tunnel->isShowingStats());
        home->setVisible(false);
        QCOMPARE(tunnel->pollIntervalMs(), kTiming.unwatchedPollMs);
        home->setVisible(true);
        home->setSelectedTab(VpnHomePageController::metricsTab);
        QVERIFY(tunnel->isShowingStats());
        home.reset();
        QVERIFY(!tunnel->isWatched());
        QVERIFY(!tunnel->isShowingStats());
        QCOMPARE(tunnel->pollIntervalMs(), kTiming.unwatchedPollMs);
    }

    // One object may both watch and show the statistics: ending one leaves the other in force, and
    // its destruction ends both.
    void aViewerThatAlsoWatchesIsForgottenOnce()
    {
        auto view = std::make_unique<QObject>();
        tunnel->setWatching(view.get(), true);
        tunnel->setShowingStats(view.get(), true);
        tunnel->setShowingStats(view.get(), false);
        QVERIFY(tunnel->isWatched());
        tunnel->setShowingStats(view.get(), true);
        tunnel->setWatching(view.get(), false);
        QVERIFY(tunnel->isShowingStats());
        tunnel->setWatching(view.get(), true);
        view.reset();
        QVERIFY(!tunnel->isWatched());
        QVERIFY(!tunnel->isShowingStats());
    }
};

QTEST_MAIN(TestTunnelController)
#include "tst_tunnel_controller.moc"
