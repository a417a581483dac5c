/*
 * Tests VpnHomePageController wired to a real VpnCredentialService and VpnPlatform over a
 * FakeNativeChannel, with a recording notification backend and the Navigator, Notices and
 * SessionManager singletons. Before each test, init resets app state, the stored token, the fake
 * clock and the expiry-warning service, makes VpnHomePage the only page, and swaps in a
 * session-invalidation hook that records the token and routes to LockScreen. It then builds a
 * controller that polls every 20 ms. connect() drives a full toggle with a credential reply and a
 * "connected" toggle result, then sets the core status to agree. The cases check that taps are
 * serialised, warnings are scheduled and cancelled, failures are routed, the status poll and
 * metrics sampling work, the display depends on the tab, and that teardown, the greeting and the
 * tray behave.
 */
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "app/tray.h"
#include "pages/vpn_home_page.h"
#include "platform/notifications.h"
#include "services/app_state.h"
#include "services/auth_service.h"
#include "services/session_manager.h"
#include "services/vpn_credential_service.h"
#include "services/vpn_platform.h"
#include "services/vpn_session_notification_service.h"
#include "support/fake_clock.h"
#include "support/fake_native_channel.h"
#include "support/fake_stores.h"
#include "support/qcoro_test.h"

#include <QAction>
#include <QCborMap>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString kHttp = QStringLiteral("httpRequest");
const QString kUuid = QStringLiteral("0123456789abcdef0123456789abcdef");
// greetingUsesTheDisplayName expects the name the controller derives from this token.
const QString kToken = QStringLiteral("header.eyJzdWIiOiJqYW5lQGV4YW1wbGUuY29tIn0.sig");
// The controller's poll interval. The tests' waits and timeouts are multiples of it.
constexpr int kPollMs = 20;

QByteArray json(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Records what the notification service schedules and cancels.
class RecordingNotifications final : public LocalNotifications {
public:
    bool isSupported() override { return true; }
    void schedule(int id, const QString& title, const QString& body, const QString& payload,
                  const QDateTime& time) override
    {
        m_pending.insert(id, NotificationRecord{id, title, body, time, payload});
    }
    void cancel(const QList<int>& ids) override
    {
        ++cancelCalls;
        for (int id : ids)
            m_pending.remove(id);
    }
    QList<NotificationRecord> pending() const override { return m_pending.values(); }
    QList<NotificationRecord> shown() const override { return {}; }
    QList<int> pendingIds() const { return m_pending.keys(); }

    int cancelCalls = 0;

private:
    QMap<int, NotificationRecord> m_pending;
};

QStringList& homeLog()
{
    static QStringList lines;
    return lines;
}
// Set once in initTestCase to the handler that was active before capture.
QtMessageHandler previousHandler = nullptr;
// Collects VpnHomePage lines, and passes only warnings, criticals and fatals on to the earlier
// handler, so debug chatter stays out of the test output.
void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (QLatin1String(context.category) == QLatin1String("VpnHomePage"))
        homeLog() << message;
    if (previousHandler && (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg))
        previousHandler(type, context, message);
}

// Sets totals and latency only, with no per-second rates, so the controller has to derive rates
// from successive totals.
NetworkMetrics sampleFromCore(qint64 totalUp, qint64 totalDown, qint64 latency)
{
    NetworkMetrics m;
    m.totalUploadBytes = totalUp;
    m.totalDownloadBytes = totalDown;
    m.totalBytes = totalUp + totalDown;
    m.latestLatencyMs = latency;
    return m;
}

// Encodes the four fields as the fake core's answer to a "metrics" call.
QCborMap toCbor(const NetworkMetrics& m)
{
    QCborMap map;
    map.insert(QStringLiteral("totalUploadBytes"), m.totalUploadBytes);
    map.insert(QStringLiteral("totalDownloadBytes"), m.totalDownloadBytes);
    map.insert(QStringLiteral("totalBytes"), m.totalBytes);
    map.insert(QStringLiteral("latestLatencyMs"), m.latestLatencyMs);
    return map;
}

// Also true for an empty list.
bool allZero(const QList<qint64>& samples)
{
    return std::all_of(samples.begin(), samples.end(), [](qint64 s) { return s == 0; });
}
} // namespace

class TestVpnHomeController : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeNativeChannel> core;
    // Installed once as the shared secure store in initTestCase. init rewrites its values before
    // each test.
    std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
    FakeClock clock;
    RecordingNotifications notifications;
    std::unique_ptr<VpnSessionNotificationService> warnings;
    std::unique_ptr<VpnHomePageController> ctl;
    // The Navigator entry id of the home page that init opens, which is passed to each controller.
    int homeEntry = 0;
    QStringList invalidatedTokens;

    // setResult gives a standing answer to every "status" poll until it is changed, unlike the
    // one-shot queued replies.
    void setStatus(const char* state)
    {
        core->setResult(QStringLiteral("status"), QCborValue(QLatin1String(state)));
    }
    // The expiry is relative to the fake clock. The default of one hour also fixes when the expiry
    // warnings fall.
    void replyCredential(qint64 secondsLeft = 3600)
    {
        core->pushResult(kHttp, QCborValue(envelope(200, json({{QStringLiteral("uuid_hex"), kUuid},
                                                               {QStringLiteral("expires_at"),
                                                                clock.nowSeconds() + secondsLeft}}))));
    }
    // warnings is passed as a raw pointer, so cleanup destroys ctl before the next init replaces
    // warnings.
    void makeController(int pollMs = kPollMs)
    {
        auto credentials = std::make_shared<VpnCredentialService>(core, &clock, 0);
        auto vpn = std::make_shared<VpnPlatform>(core, credentials);
        ctl = std::make_unique<VpnHomePageController>(vpn, pollMs, warnings.get(), &clock);
        ctl->setEntryId(homeEntry);
    }
    // A successful connect through the toggle, with the core then reporting connected.
    void connect()
    {
        setStatus("disconnected");
        replyCredential();
        core->pushResult(QStringLiteral("toggle"), QCborValue(QStringLiteral("connected")));
        awaitTask(ctl->runToggle());
        QCOMPARE(ctl->connectionState(), VpnConnectionState::connected);
        // The status is switched to connected only after the toggle, so later polls agree with the
        // new state instead of reverting it.
        setStatus("connected");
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
        // The token is stored under AuthService::tokenKey so failure tests can check whether a
        // failure clears it.
        secure->values = {{AuthService::tokenKey, kToken}};
        core = std::make_shared<FakeNativeChannel>();
        setStatus("disconnected");
        clock = FakeClock();
        // Clears both the pending map and cancelCalls left by the previous test.
        notifications = {};
        warnings = std::make_unique<VpnSessionNotificationService>(&notifications, &clock);
        // The warning service is initialised with a no-op callback before the controller uses it.
        awaitTask(warnings->init([] {}));
        homeEntry = Navigator::instance()->replaceAll(QStringLiteral("VpnHomePage"));
        invalidatedTokens.clear();
        // The hook records which token was invalidated and shows LockScreen, standing in for the
        // real logout path.
        SessionManager::instance().onSessionInvalidated = [this](QString token) -> QCoro::Task<> {
            invalidatedTokens << token;
            Navigator::instance()->replaceAll(QStringLiteral("LockScreen"));
            co_return;
        };
        Notices::instance()->dismiss();
        homeLog().clear();
        makeController();
    }

    void cleanup()
    {
        ctl.reset();
        SessionManager::instance().onSessionInvalidated = {};
    }

    // The second tap arrives while the first toggle is held, so it starts neither another toggle
    // call nor another credential fetch.
    void twoQuickTapsStartOneToggle()
    {
        replyCredential();
        core->pushHang(QStringLiteral("toggle"));
        ctl->toggle();
        ctl->toggle();
        QCOMPARE(ctl->connectionState(), VpnConnectionState::connecting);
        QVERIFY(ctl->toggleBusy());
        QCOMPARE(core->callCount(QStringLiteral("toggle")), 1);
        QCOMPARE(core->callCount(kHttp), 1);

        core->releaseHangs(QCborValue(QStringLiteral("connected")));
        // The toggle finishes asynchronously after the release, hence QTRY.
        QTRY_VERIFY(!ctl->toggleBusy());
        QCOMPARE(ctl->connectionState(), VpnConnectionState::connected);
        QCOMPARE(core->callCount(QStringLiteral("toggle")), 1);
    }

    // Notification ids 901, 902 and 903 sort in that order, so pending[0] is the 10-minute
    // warning: 3600 − 600 = 3000 s from now.
    void connectSchedulesWarningsAndDisconnectCancelsThem()
    {
        QSignalSpy sheet(ctl.get(), &VpnHomePageController::sheetAnimationRequested);
        connect();
        // 10, 5 and 1 minute before the credential's expiry, an hour from now.
        QCOMPARE(notifications.pendingIds(), (QList<int>{901, 902, 903}));
        const auto pending = notifications.pending();
        QCOMPARE(pending[0].time.toUTC(), clock.now().addSecs(3600 - 600));
        QCOMPARE(pending[0].title, QStringLiteral("vpnExpiryNotifTitle"));
        // Both the connecting and the connected change request a sheet animation.
        QCOMPARE(sheet.count(), 2); // connecting, connected

        // Disconnecting cancels every pending warning.
        core->pushResult(QStringLiteral("toggle"), QCborValue(QStringLiteral("disconnected")));
        awaitTask(ctl->runToggle());
        QCOMPARE(ctl->connectionState(), VpnConnectionState::disconnected);
        QVERIFY(notifications.pendingIds().isEmpty());
        // The stop carried no credential.
        QVERIFY(core->callsOf(QStringLiteral("toggle"))
                    .last()
                    .args.toMap()
                    .value(QStringLiteral("uuidHex"))
                    .isNull());
    }

    void credentialFailureReactions_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("pages"); // the stack afterwards
        QTest::addColumn<QString>("notice");    // the notice's text key, or empty
        QTest::addColumn<bool>("tokenStored");
        QTest::addColumn<QString>("logLine");

        const QString home = QStringLiteral("VpnHomePage");
        QTest::newRow("device limit") << "device_limit_exceeded" << QStringList{home, "DeviceLimitDialog"}
                                      << QString() << true << QString();
        QTest::newRow("state not initialized")
            << "state_not_initialized" << QStringList{"LockScreen"} << QString() << true
            << "[toggle] state_not_initialized: re-routing through LockScreen without clearing token";
        QTest::newRow("invalid auth") << "invalid_auth" << QStringList{"LockScreen"} << QString() << true
                                      << "[toggle] invalid_auth from server: invalidating session";
        QTest::newRow("network") << "network_connection_issue" << QStringList{home} << "lockServerUnreachable"
                                 << true << QString();
        QTest::newRow("other code") << "server_busy" << QStringList{home} << "homeConnectionFailed" << true
                                    << QString();
    }

    // Each code is produced its own way. state_not_initialized comes from clearing the token, so
    // no request is made. invalid_auth comes from a 2xx reply with a short uuid and expires_at 5,
    // network_connection_issue from a missing reply, and every other code from a 403 that carries
    // it.
    void credentialFailureReactions()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, pages);
        QFETCH(QString, notice);
        QFETCH(bool, tokenStored);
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

        ctl->toggle();
        const QString failure = QStringLiteral("[toggle] VpnCredentialException: code=%1").arg(code);
        QTRY_VERIFY(homeLog().contains(failure));
        QTRY_COMPARE(Navigator::instance()->typeNames(), pages);
        QCOMPARE(Notices::instance()->text(), notice);
        // The stored token survives in every row, including invalid_auth.
        QCOMPARE(secure->values.contains(AuthService::tokenKey), tokenStored);
        // A credential failure means no toggle call reaches the core.
        QCOMPARE(core->callCount(QStringLiteral("toggle")), 0);
        if (!logLine.isEmpty())
            QVERIFY2(homeLog().contains(logLine), qPrintable(homeLog().join('\n')));
        QCOMPARE(ctl->connectionState(), VpnConnectionState::disconnected);

        // Only invalid_auth calls the invalidation hook with the current token and clears the
        // token in AppState.
        if (code == QLatin1String("invalid_auth")) {
            QCOMPARE(invalidatedTokens, QStringList{kToken});
            QVERIFY(!AppState::instance().authToken);
        } else {
            QVERIFY(invalidatedTokens.isEmpty());
        }
        // For the device limit, the toggle stays busy while the dialog is open, a further tap
        // makes no new fetch, and closing the top page ends the toggle.
        if (code == QLatin1String("device_limit_exceeded")) {
            // No second connect behind the open dialog; closing it ends the toggle.
            QVERIFY(ctl->toggleBusy());
            ctl->toggle();
            QCOMPARE(core->callCount(kHttp), 1);
            Navigator::instance()->close(Navigator::instance()->topEntryId());
            QTRY_VERIFY(!ctl->toggleBusy());
        } else {
            QTRY_VERIFY(!ctl->toggleBusy());
        }
    }

    void platformFailureShowsItsNotice_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("notice");
        QTest::newRow("mac app") << "mac_app_not_installed"
                                 << "homeMacInstallRequired";
        // Other platform codes read as a plain disconnected result, without a notice.
        QTest::newRow("other") << "tunnel_failed" << QString();
    }

    // The platform error comes from the toggle call after a good credential. Only
    // mac_app_not_installed shows a notice and logs its code and message.
    void platformFailureShowsItsNotice()
    {
        QFETCH(QString, code);
        QFETCH(QString, notice);
        replyCredential();
        core->pushPlatformError(QStringLiteral("toggle"), code, QStringLiteral("move it"));
        awaitTask(ctl->runToggle());
        QCOMPARE(ctl->connectionState(), VpnConnectionState::disconnected);
        QVERIFY(!ctl->toggleBusy());
        QCOMPARE(Notices::instance()->text(), notice);
        if (!notice.isEmpty())
            QVERIFY(homeLog().contains(
                QStringLiteral("[toggle] VpnPlatformException: code=%1 msg=move it").arg(code)));
    }

    void unexpectedToggleErrorClearsBusyAndPropagates()
    {
        // A 2xx credential reply that is not JSON is no VpnCredentialException: it propagates.
        core->pushResult(kHttp, QCborValue(envelope(200, "<html>")));
        // The flag shows the format error reached the caller, and the next check shows busy was
        // cleared regardless.
        bool threw = false;
        try {
            awaitTask(ctl->runToggle());
        } catch (const VpnCredentialFormatException&) {
            threw = true;
        }
        QVERIFY(threw);
        QVERIFY(!ctl->toggleBusy());
    }

    // A core status change to disconnected must be picked up within ten polls. It fires exactly
    // one sheet animation, zeroes the samples and the displayed metrics, and cancels the warnings.
    void coreDisconnectWhileConnectedIsDisplayedWithinAPoll()
    {
        connect();
        core->setResult(QStringLiteral("metrics"), toCbor(sampleFromCore(1000, 5000, 30)));
        ctl->start();
        // Waits for a non-zero latency sample, which proves the metrics polling has run before the
        // disconnect.
        QTRY_VERIFY(!allZero(ctl->sampler().latencySamples()));
        QCOMPARE(notifications.pendingIds().size(), 3);
        QSignalSpy sheet(ctl.get(), &VpnHomePageController::sheetAnimationRequested);

        setStatus("disconnected");
        QTRY_COMPARE_WITH_TIMEOUT(ctl->connectionState(), VpnConnectionState::disconnected, kPollMs * 10);
        QCOMPARE(sheet.count(), 1);
        QVERIFY(allZero(ctl->sampler().uploadSamples()));
        QVERIFY(allZero(ctl->sampler().latencySamples()));
        QCOMPARE(ctl->sampler().displayMetrics(), NetworkMetrics::zero());
        QVERIFY(notifications.pendingIds().isEmpty());
    }

    // While disconnected, only status is polled, at least 3 times in 6 intervals, and metrics
    // never are.
    void metricsAreSampledOnlyWhileConnected()
    {
        ctl->start();
        QTest::qWait(kPollMs * 6);
        QVERIFY(core->callCount(QStringLiteral("status")) >= 3);
        QCOMPARE(core->callCount(QStringLiteral("metrics")), 0);

        connect();
        core->setResult(QStringLiteral("metrics"), toCbor(sampleFromCore(0, 0, 12)));
        QTRY_VERIFY(core->callCount(QStringLiteral("metrics")) >= 2);
        QCOMPARE(ctl->sampler().latencySamples().last(), 12);
    }

    // While a toggle is held, polling makes no status call, so a core answer of connected cannot
    // override the connecting state.
    void pollSkipsWhileAToggleRuns()
    {
        ctl->start();
        replyCredential();
        core->pushHang(QStringLiteral("toggle"));
        ctl->toggle();
        const int before = core->callCount(QStringLiteral("status"));
        // The core says connected meanwhile; the poll must not override the toggle in progress.
        setStatus("connected");
        QTest::qWait(kPollMs * 5);
        QCOMPARE(core->callCount(QStringLiteral("status")), before);
        QCOMPARE(ctl->connectionState(), VpnConnectionState::connecting);
        core->releaseHangs(QCborValue(QStringLiteral("connected")));
        QTRY_VERIFY(!ctl->toggleBusy());
    }

    // Upload goes from 1000 to 5000 bytes over 2000 ms, giving 4000 / 2 = 2000 B/s. Download goes
    // from 2000 to 10000, giving 8000 / 2 = 4000 B/s.
    void ratesDerivedFromTotalsWhenTheCoreReportsNone()
    {
        connect();
        core->pushResult(QStringLiteral("metrics"), toCbor(sampleFromCore(1000, 2000, 5)));
        awaitTask(ctl->refreshMetrics());
        clock.advanceMs(2000);
        core->pushResult(QStringLiteral("metrics"), toCbor(sampleFromCore(5000, 10000, 5)));
        awaitTask(ctl->refreshMetrics());
        QCOMPARE(ctl->sampler().displayMetrics().uploadBytesPerSecond, 2000);
        QCOMPARE(ctl->sampler().displayMetrics().downloadBytesPerSecond, 4000);
    }

    // Tab 3 is not the metrics tab, so 60 one-second samples are stored without a
    // shownStatsChanged signal or any change to the displayed lists.
    void otherTabStoresSamplesSilentlyAndMetricsShowsThem()
    {
        ctl->setSelectedTab(3);
        connect();
        QSignalSpy shown(ctl.get(), &VpnHomePageController::shownStatsChanged);
        for (int second = 1; second <= 60; ++second) {
            clock.advanceSeconds(1);
            core->pushResult(QStringLiteral("metrics"),
                             toCbor(sampleFromCore(second * 100, second * 300, 20)));
            awaitTask(ctl->refreshMetrics());
        }
        QCOMPARE(shown.count(), 0);
        QCOMPARE(ctl->uploadSamples().last().toLongLong(), 0); // nothing shown yet

        ctl->setSelectedTab(VpnHomePageController::metricsTab);
        QCOMPARE(shown.count(), 1);
        const QVariantList latency = ctl->latencySamples();
        // The window holds 120 samples. The last 60 hold the stored latency of 20, and index 59,
        // older than every stored sample, is still 0.
        QCOMPARE(latency.size(), 120);
        QCOMPARE(latency.last().toLongLong(), 20);
        QCOMPARE(latency[120 - 60].toLongLong(), 20);
        QCOMPARE(latency[120 - 61].toLongLong(), 0);
        // Totals rise by 100 up and 300 down each second, so the derived rates are 100 and 300
        // B/s.
        QCOMPARE(ctl->uploadSamples().last().toLongLong(), 100);
        QCOMPARE(ctl->shownMetrics().value(QStringLiteral("downloadBytesPerSecond")).toLongLong(), 300);

        // On the Metrics tab every sample is shown as it arrives.
        clock.advanceSeconds(1);
        // 6100 and 18300 continue the same series at second 61, so the rates stay steady while the
        // latency changes to 25.
        core->pushResult(QStringLiteral("metrics"), toCbor(sampleFromCore(6100, 18300, 25)));
        awaitTask(ctl->refreshMetrics());
        QCOMPARE(shown.count(), 2);
        QCOMPARE(ctl->latencySamples().last().toLongLong(), 25);
    }

    // The name comes from the token in AppState. The controller is rebuilt after the token is
    // cleared, and the new one has no name.
    void greetingUsesTheDisplayName()
    {
        QCOMPARE(ctl->displayName(), QStringLiteral("Jane"));
        AppState::instance().authToken.reset();
        makeController();
        QCOMPARE(ctl->displayName(), QString());
    }

    // Destroying the controller cancels the three warnings, and no status call follows over four
    // poll intervals.
    void destroyingTheScreenCancelsWarningsAndStopsPolling()
    {
        connect();
        ctl->start();
        QCOMPARE(notifications.pendingIds().size(), 3);
        ctl.reset();
        QVERIFY(notifications.pendingIds().isEmpty());
        const int polls = core->callCount(QStringLiteral("status"));
        QTest::qWait(kPollMs * 4);
        QCOMPARE(core->callCount(QStringLiteral("status")), polls);
    }

    // The held toggle completes after the controller is gone, without scheduling warnings or
    // posting a notice.
    void screenClosedDuringToggleLeavesNoTrace()
    {
        replyCredential();
        core->pushHang(QStringLiteral("toggle"));
        ctl->toggle();
        ctl.reset();
        core->releaseHangs(QCborValue(QStringLiteral("connected")));
        // The toggle finished against a dead screen: nothing scheduled, nothing shown.
        QVERIFY(notifications.pendingIds().isEmpty());
        QCOMPARE(Notices::instance()->text(), QString());
    }

    // The tray's toggle is enabled only while a started home controller exists. Its texts follow
    // the controller's state, and triggering its action runs a toggle.
    void trayFollowsTheHomeScreen()
    {
        Tray tray(nullptr, nullptr);
        QVERIFY(!tray.toggleEnabled()); // no home screen started yet
        ctl->start();
        QVERIFY(tray.toggleEnabled());
        QCOMPARE(tray.stateText(), QStringLiteral("homeSecureConnection"));
        QCOMPARE(tray.toggleText(), QStringLiteral("trayConnect")); // no catalogue loaded: the id

        replyCredential();
        core->pushResult(QStringLiteral("toggle"), QCborValue(QStringLiteral("connected")));
        tray.toggleAction()->trigger();
        QTRY_COMPARE(ctl->connectionState(), VpnConnectionState::connected);
        setStatus("connected");
        QCOMPARE(tray.stateText(), QStringLiteral("homeConnectionSecured"));
        QCOMPARE(tray.toggleText(), QStringLiteral("trayDisconnect"));

        ctl.reset();
        QVERIFY(!tray.toggleEnabled());
    }
};

QTEST_MAIN(TestVpnHomeController)
#include "tst_vpn_home_controller.moc"
