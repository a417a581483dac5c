/*
 * Unit tests for BrowserProxyPlatform, run against a fake native channel, a fake WebView proxy
 * adapter and a fake clock. Each test queues replies on the fake channel under a method name:
 * httpRequest for the credential fetch, and browserProxyStart and browserProxyStop for the native
 * proxy. It then drives the proxy's coroutine tasks to completion with awaitTask. Afterwards it
 * checks the channel's call counts, the adapter's current URL and event list, and the log lines
 * captured from the BrowserProxyPlatform category. init() rebuilds every fake and the proxy before
 * each test, so queued replies never leak between tests.
 */
#include "base/async.h"
#include "services/app_state.h"
#include "services/browser_proxy_platform.h"
#include "services/vpn_credential_service.h"
#include "support/fake_clock.h"
#include "support/fake_native_channel.h"
#include "support/fake_webview_proxy_adapter.h"
#include "support/native_replies.h"
#include "support/qcoro_test.h"

#include <QStandardPaths>
#include <QTest>

namespace {
// Method names the fake channel matches queued replies and recorded calls against.
const QString kHttp = QStringLiteral("httpRequest");
const QString kStart = QStringLiteral("browserProxyStart");
const QString kStop = QStringLiteral("browserProxyStop");
// Thirty-two characters, which is why the expected start log reads uuidHex_len=32;
// credentialNeverLogged checks this exact text never reaches the log.
const QString kUuid = QStringLiteral("0123456789abcdef0123456789abcdef");

// A function-local static, so the plain message handler below can append to it without capturing
// any state.
QStringList& logLines()
{
    static QStringList lines;
    return lines;
}
void capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // Only the proxy's own category is kept, so messages from the credential service or Qt itself
    // cannot change the line lists compared in the tests.
    if (QLatin1String(context.category) == QLatin1String("BrowserProxyPlatform"))
        logLines() << message;
}

// Catches what a task throws, as its text form; empty when it succeeded.
QString failureOf(QCoro::Task<>&& task)
{
    try {
        awaitTask(std::move(task));
    } catch (const std::exception& e) {
        // The text form looks like "BrowserProxyException: start_failed", which startFailures
        // compares whole.
        return errorText(e);
    }
    return {};
}
} // namespace

class TestBrowserProxyPlatform : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeNativeChannel> core;
    std::shared_ptr<FakeWebViewProxyAdapter> adapter;
    // One clock is shared by the credential service and the proxy, so credential expiry and
    // renewal delays are measured against the same time.
    FakeClock clock;
    std::unique_ptr<BrowserProxyPlatform> proxy;

    // Called from init() with default timing; the renewal tests call it again with {60, 20},
    // replacing the proxy built in init().
    void makeProxy(BrowserProxyTiming timing = {})
    {
        auto credentials = std::make_shared<VpnCredentialService>(core, &clock, 1);
        proxy = std::make_unique<BrowserProxyPlatform>(core, credentials, adapter, &clock, timing);
    }
    QCborValue credentialReply(qint64 expiresInSeconds) const
    {
        // The reply carries an absolute expiry, the fake clock's current second plus the offset,
        // so a given offset means the same lifetime whenever it is built.
        return NativeReplies::credential(clock.nowSeconds() + expiresInSeconds, kUuid);
    }
    void replyCredential(qint64 expiresInSeconds = 3600)
    {
        core->pushResult(kHttp, credentialReply(expiresInSeconds));
    }
    // Queues exactly one credential reply and one port, in the order start() consumes them; a
    // failing QVERIFY only returns from this helper, but the test is still marked failed.
    void startRunning(int port = 4242, qint64 expiresInSeconds = 3600)
    {
        replyCredential(expiresInSeconds);
        core->pushResult(kStart, QCborValue(port));
        awaitTask(proxy->start());
        QVERIFY(proxy->isRunning());
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Application state is reset and given credentials before the proxy is made, and the log is
    // emptied before capturing starts so each test sees only its own lines.
    void init()
    {
        AppState::instance().reset();
        AppState::instance().authToken = QStringLiteral("token-abc");
        AppState::instance().deviceAuth = QStringLiteral("secret-xyz");
        core = std::make_shared<FakeNativeChannel>();
        adapter = std::make_shared<FakeWebViewProxyAdapter>();
        clock = FakeClock();
        makeProxy();
        logLines().clear();
        qInstallMessageHandler(capture);
    }
    // Restores Qt's default handler so nothing is captured between tests.
    void cleanup() { qInstallMessageHandler(nullptr); }

    void firstStartPointsTheWebViewAtTheProxy()
    {
        startRunning(4242);
        // The WebView is pointed at loopback on the port returned by the native start.
        QCOMPARE(adapter->current, QUrl(QStringLiteral("http://127.0.0.1:4242")));
        QCOMPARE(proxy->port(), std::optional<int>(4242));
        const QCborMap args = core->callsOf(kStart).first().args.toMap();
        QCOMPARE(args.value(QStringLiteral("uuidHex")).toString(), kUuid);
        // After the state reset there are no server groups, so the start arguments carry the empty
        // JSON array text.
        QCOMPARE(args.value(QStringLiteral("serverGroups")).toString(), QStringLiteral("[]"));
        QCOMPARE(args.value(QStringLiteral("vlessCarrier")).toString(),
                 AppState::instance().effectiveVlessCarrierWireValue());
        QCOMPARE(
            logLines(),
            QStringList({
                QStringLiteral("[browser_proxy] starting native proxy, uuidHex_len=32 forceRefresh=false"),
                QStringLiteral("[browser_proxy] native proxy started, port=4242"),
                QStringLiteral("[browser_proxy] WebView proxy set to http://127.0.0.1:4242"),
            }));
    }

    void concurrentStartsShareOneNativeStart()
    {
        // The credential request is held open, so the second call arrives while the first is still
        // waiting; a hanging count of one shows it did not send its own request.
        core->pushHang(kHttp);
        core->setResult(kStart, QCborValue(4242));
        auto first = proxy->start();
        auto second = proxy->recoverAfterResume();
        QCOMPARE(core->hangingCount(), 1);
        core->releaseHangs(credentialReply(3600));
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        QCOMPARE(core->callCount(kHttp), 1);
        QCOMPARE(core->callCount(kStart), 1);
    }

    void runningProxyIsTrustedUntilBackgrounded()
    {
        startRunning();
        // A second start on a running, foreground proxy makes no native call.
        awaitTask(proxy->start());
        QCOMPARE(core->callCount(kStart), 1);

        proxy->markBackgrounded();
        QVERIFY(proxy->isBackgrounded());
        core->pushResult(kStart, QCborValue(4343));
        awaitTask(proxy->start());
        // Restarting after backgrounding reuses the cached credential, so there is still only one
        // httpRequest while browserProxyStart is now called twice.
        QCOMPARE(core->callCount(kHttp), 1); // the cached credential
        QCOMPARE(core->callCount(kStart), 2);
        QVERIFY(!proxy->isBackgrounded());
        QCOMPARE(adapter->current, QUrl(QStringLiteral("http://127.0.0.1:4343")));
    }

    void resumeRecoveryRestartsEvenAForegroundProxy()
    {
        startRunning();
        core->pushResult(kStart, QCborValue(4242));
        // Resume recovery restarts the native proxy although it was never backgrounded, again on
        // the cached credential.
        awaitTask(proxy->recoverAfterResume());
        QCOMPARE(core->callCount(kStart), 2);
        QCOMPARE(core->callCount(kHttp), 1);
    }

    void markBackgroundedIgnoredWhileStopped()
    {
        proxy->markBackgrounded();
        QVERIFY(!proxy->isBackgrounded());
    }

    void renewalSchedule_data()
    {
        QTest::addColumn<qint64>("expiresIn");
        QTest::addColumn<qint64>("delayMs");
        // Traced: 30 s and 60 s both give the 5 s delay, while 3600 s gives 3540 s, that is 59
        // minutes.
        QTest::newRow("in 30 s: after 5 s") << qint64(30) << qint64(5000);
        QTest::newRow("in exactly 60 s: after 5 s") << qint64(60) << qint64(5000);
        QTest::newRow("in an hour: 59 minutes ahead") << qint64(3600) << qint64(59 * 60 * 1000);
    }
    void renewalSchedule()
    {
        QFETCH(qint64, expiresIn);
        QFETCH(qint64, delayMs);
        startRunning(4242, expiresIn);
        QCOMPARE(proxy->pendingRenewalMs(), std::optional<qint64>(delayMs));
    }

    void renewalFetchesAFreshCredentialAndMovesTheWebView()
    {
        // Timing {60, 20} with a 30 s credential puts the renewal close enough for the QTRY
        // macros, which poll the event loop until the scheduled renewal runs.
        makeProxy({60, 20});
        startRunning(4242, 30);
        // Queued after the start, so these replies are consumed by the renewal, not by the first
        // start.
        replyCredential(3600);
        core->pushResult(kStart, QCborValue(5151));
        QTRY_COMPARE(core->callCount(kStart), 2);
        QCOMPARE(core->callCount(kHttp), 2);
        QTRY_COMPARE(adapter->current, QUrl(QStringLiteral("http://127.0.0.1:5151")));
        QVERIFY(logLines().contains(
            QStringLiteral("[browser_proxy] starting native proxy, uuidHex_len=32 forceRefresh=true")));
        // The renewed credential lasts an hour, so the next renewal is again 59 minutes away.
        QCOMPARE(proxy->pendingRenewalMs(), std::optional<qint64>(59 * 60 * 1000));
    }

    void failedRenewalKeepsTheProxyAndTriesAgain()
    {
        makeProxy({60, 20});
        startRunning(4242, 30);
        // Two refusals are queued; both failed renewals leave the old port in the WebView and the
        // proxy running.
        core->pushResult(kHttp, NativeReplies::refusal(503, QStringLiteral("busy")));
        core->pushResult(kHttp, NativeReplies::refusal(503, QStringLiteral("busy")));
        QTRY_VERIFY(core->callCount(kHttp) >= 2);
        QCOMPARE(adapter->current, QUrl(QStringLiteral("http://127.0.0.1:4242")));
        QVERIFY(proxy->isRunning());
        // Tried again while the old credential holds, now successfully.
        replyCredential(3600);
        core->pushResult(kStart, QCborValue(6161));
        QTRY_COMPARE(adapter->current, QUrl(QStringLiteral("http://127.0.0.1:6161")));
    }

    void stopWhileTheCredentialIsPendingPreventsTheNativeStart()
    {
        // Stop lands while the credential is pending; when it arrives the start gives up without a
        // native start, and the WebView only sees a clear.
        core->pushHang(kHttp);
        auto starting = proxy->start();
        awaitTask(proxy->stop());
        core->releaseHangs(credentialReply(3600));
        awaitTask(std::move(starting));
        QCOMPARE(core->callCount(kStart), 0);
        QVERIFY(!proxy->isRunning());
        QCOMPARE(adapter->events, QStringList({QStringLiteral("clear")}));
    }

    void stopWhileTheNativeStartIsPendingStopsItAgain()
    {
        replyCredential();
        // Here the native start is the one held open: stop() sends one browserProxyStop, and the
        // start, once it gets its port, sends a second one instead of pointing the WebView at it.
        core->pushHang(kStart);
        auto starting = proxy->start();
        core->setResult(kStop, QCborValue());
        awaitTask(proxy->stop());
        QCOMPARE(core->callCount(kStop), 1);
        core->releaseHangs(QCborValue(4242));
        awaitTask(std::move(starting));
        QCOMPARE(core->callCount(kStop), 2);
        QVERIFY(!proxy->isRunning());
        QVERIFY(!adapter->events.contains(QStringLiteral("set http://127.0.0.1:4242")));
    }

    void stopOfANeverStartedProxyMakesNoCall()
    {
        awaitTask(proxy->stop());
        QVERIFY(core->calls().isEmpty());
        QVERIFY(adapter->events.isEmpty());
    }

    void stopClearsTheWebViewThenTheNativeProxy()
    {
        startRunning();
        adapter->events.clear();
        awaitTask(proxy->stop()); // no core behind the stop: ignored
        QCOMPARE(adapter->events, QStringList({QStringLiteral("clear")}));
        QCOMPARE(core->callCount(kStop), 1);
        QVERIFY(!proxy->isRunning());
        QCOMPARE(proxy->port(), std::nullopt);
        QCOMPARE(proxy->pendingRenewalMs(), std::nullopt);

        startRunning();
        // A platform error from the native stop reaches the caller of stop().
        core->pushPlatformError(kStop, QStringLiteral("busy"));
        QVERIFY(failureOf(proxy->stop()).contains(QStringLiteral("busy")));
    }

    void startFailures_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<int>("credentialStatus");
        QTest::addColumn<QCborValue>("nativeResult");
        QTest::addColumn<bool>("adapterFails");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("nativeStops");
        // Columns: adapter support, credential HTTP status, native start reply, adapter refusal,
        // expected failure text and expected native stops. Only the refused WebView row has a
        // native proxy already started, so only it expects one stop.
        QTest::newRow("unsupported") << false << 200 << QCborValue(4242) << false
                                     << "BrowserProxyException: unsupported" << 0;
        QTest::newRow("device limit") << true << 403 << QCborValue(4242) << false
                                      << "VpnCredentialException: device_limit_exceeded" << 0;
        QTest::newRow("null port") << true << 200 << QCborValue() << false
                                   << "BrowserProxyException: start_failed" << 0;
        // Ports 0, 70000, null and text are all rejected as start_failed, and the proxy is left
        // not running.
        QTest::newRow("port 0") << true << 200 << QCborValue(0) << false
                                << "BrowserProxyException: start_failed" << 0;
        QTest::newRow("port out of range")
            << true << 200 << QCborValue(70000) << false << "BrowserProxyException: start_failed" << 0;
        QTest::newRow("port as text") << true << 200 << QCborValue(QStringLiteral("4242")) << false
                                      << "BrowserProxyException: start_failed" << 0;
        QTest::newRow("web view refuses")
            << true << 200 << QCborValue(4242) << true << "BrowserProxyException: webview_proxy_failed" << 1;
    }
    void startFailures()
    {
        QFETCH(bool, supported);
        QFETCH(int, credentialStatus);
        QFETCH(QCborValue, nativeResult);
        QFETCH(bool, adapterFails);
        QFETCH(QString, failure);
        QFETCH(int, nativeStops);
        adapter->supported = supported;
        adapter->failSetProxy = adapterFails;
        if (credentialStatus == 200)
            replyCredential();
        else
            core->pushResult(
                kHttp, NativeReplies::refusal(credentialStatus, QStringLiteral("device_limit_exceeded")));
        core->pushResult(kStart, nativeResult);
        QCOMPARE(failureOf(proxy->start()), failure);
        QVERIFY(!proxy->isRunning());
        QCOMPARE(core->callCount(kStop), nativeStops);
        // The native start is attempted only when the adapter is supported and the credential was
        // granted.
        QCOMPARE(core->callCount(kStart), supported && credentialStatus == 200 ? 1 : 0);
        if (adapterFails)
            QVERIFY(logLines().contains(
                QStringLiteral("[browser_proxy] WebView proxy setup failed: web view refused the proxy")));
    }

    void nativeStartErrorReachesTheCaller()
    {
        replyCredential();
        // The native error reaches the caller and is not kept; the next start calls the native
        // side again and succeeds.
        core->pushPlatformError(kStart, QStringLiteral("proxy_start_failed"), QStringLiteral("no port"));
        QVERIFY(failureOf(proxy->start()).contains(QStringLiteral("proxy_start_failed")));
        // A later start tries again instead of replaying the failure.
        core->pushResult(kStart, QCborValue(4242));
        awaitTask(proxy->start());
        QVERIFY(proxy->isRunning());
    }

    // The server refused the credential: the next start asks for a new one instead of the same again.
    void refusedCredentialIsNotReused()
    {
        replyCredential();
        core->pushPlatformError(kStart, QStringLiteral("credential_refused"), QStringLiteral("refused"));
        QVERIFY(failureOf(proxy->start()).contains(QStringLiteral("credential_refused")));
        // A credential_refused error comes after one fetch, and the retry makes a second fetch
        // rather than reusing the refused credential.
        QCOMPARE(core->callCount(kHttp), 1);
        replyCredential();
        core->pushResult(kStart, QCborValue(4242));
        awaitTask(proxy->start());
        QVERIFY(proxy->isRunning());
        QCOMPARE(core->callCount(kHttp), 2);
    }

    void failedRestartLeavesTheRunningProxy()
    {
        startRunning();
        proxy->markBackgrounded();
        // A null port on restart fails the call, but isRunning() stays true because the proxy that
        // was already running is kept.
        core->pushResult(kStart, QCborValue());
        QCOMPARE(failureOf(proxy->start()), QStringLiteral("BrowserProxyException: start_failed"));
        QVERIFY(proxy->isRunning());
    }

    void credentialNeverLogged()
    {
        startRunning();
        for (const QString& line : logLines())
            QVERIFY2(!line.contains(kUuid), qPrintable(line));
    }
};

// Runs the tests without a GUI application object, since the adapter is faked.
QTEST_GUILESS_MAIN(TestBrowserProxyPlatform)
#include "tst_browser_proxy_platform.moc"
