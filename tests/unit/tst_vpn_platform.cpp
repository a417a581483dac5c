/*
 * Exercises VpnPlatform against a FakeNativeChannel that answers each method name with queued
 * results, errors, missing-implementation answers or hangs. A VpnCredentialService shares the same
 * channel, so credential HTTP requests and tunnel calls are counted side by side. Each test queues
 * answers in the order the platform will ask for them and drives one coroutine to completion with
 * awaitTask. It then checks the returned state, the arguments of the recorded toggle calls and the
 * lines logged under the VpnPlatform category. init rebuilds the channel, clock, platform and
 * global AppState before every test, and cleanup removes the handler and filter rules so captured
 * lines and debug settings never carry into the next test.
 */
#include "services/app_state.h"
#include "services/server_groups_service.h"
#include "services/vpn_credential_service.h"
#include "services/vpn_platform.h"
#include "support/fake_clock.h"
#include "support/fake_native_channel.h"
#include "support/qcoro_test.h"

#include <QCborMap>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTest>

namespace {
// Method names the fake keys its queues and call counts by. pushResult queues a single answer for
// the next call, while setResult is used where the same answer must serve repeated calls.
const QString kHttp = QStringLiteral("httpRequest");
const QString kStatus = QStringLiteral("status");
const QString kToggle = QStringLiteral("toggle");
const QString kMetrics = QStringLiteral("metrics");
const QString kIndex = QStringLiteral("currentServerGroupIndex");
// 32 hex characters, which is why the start log line expects uuidHex_len=32.
const QString kUuid = QStringLiteral("0123456789abcdef0123456789abcdef");

// Wraps a Latin-1 literal as CBOR text, the form in which the native side reports tunnel states.
QCborValue text(const char* s)
{
    return QCborValue(QString::fromLatin1(s));
}

// A function-local static, so the captured lines outlive each test; init clears them before
// installing the handler.
QStringList& logLines()
{
    static QStringList lines;
    return lines;
}
// Keeps only messages of the VpnPlatform category; debug-level lines reach it only when the
// category's debug output is enabled through filter rules.
void capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (QLatin1String(context.category) == QLatin1String("VpnPlatform"))
        logLines() << message;
}
} // namespace

class TestVpnPlatform : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeNativeChannel> core;
    // A member, so the pointer handed to the credential service stays valid; init reassigns it in
    // place rather than replacing the object.
    FakeClock clock;
    std::shared_ptr<VpnCredentialService> credentials;
    std::unique_ptr<VpnPlatform> vpn;

    // The reconnect tests check real elapsed milliseconds against the second and third values: at
    // least 60 when the disconnect wait runs out and at least 120 when the settle wait does.
    void makePlatform(VpnPlatform::Timing timing = {5, 60, 120})
    {
        credentials = std::make_shared<VpnCredentialService>(core, &clock, 1);
        vpn = std::make_unique<VpnPlatform>(core, credentials, timing);
    }
    // Queues one HTTP 200 envelope with a compact JSON body, which answers exactly one credential
    // request, so a test expecting two fetches queues two replies.
    void replyCredential(qint64 expiresAt, qint64 speed = 4096)
    {
        const QJsonObject o{{QStringLiteral("uuid_hex"), kUuid},
                            {QStringLiteral("expires_at"), expiresAt},
                            {QStringLiteral("speed_limit_kbps"), speed}};
        core->pushResult(kHttp, QCborValue(envelope(200, QJsonDocument(o).toJson(QJsonDocument::Compact))));
    }
    // Arguments of the i-th recorded toggle call as a map; QList::at asserts when fewer calls were
    // recorded.
    QCborMap toggleArgs(int i) const { return core->callsOf(kToggle).at(i).args.toMap(); }

private Q_SLOTS:
    // Points QStandardPaths at test locations so nothing here reads or writes the user's real data
    // directories.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        AppState::instance().reset();
        // Later compared against the authToken argument of a start toggle.
        AppState::instance().authToken = QStringLiteral("token-abc");
        AppState::instance().deviceAuth = QStringLiteral("secret-xyz");
        core = std::make_shared<FakeNativeChannel>();
        clock = FakeClock();
        makePlatform();
        logLines().clear();
        qInstallMessageHandler(capture);
    }
    void cleanup()
    {
        // Some tests switch on debug output for the category; clearing the rules restores default
        // filtering for the next test.
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(nullptr);
        vpn.reset();
        AppState::instance().reset();
    }

    // Only the exact texts "connected" and "disconnected" map to a state; any other text, a
    // number, null or even a map holding a state reads as unknown.
    void statusReadings_data()
    {
        QTest::addColumn<QCborValue>("answer");
        QTest::addColumn<int>("state");
        QTest::newRow("connected") << text("connected") << int(VpnConnectionState::connected);
        QTest::newRow("disconnected") << text("disconnected") << int(VpnConnectionState::disconnected);
        // Answers that are not a state say nothing about the tunnel, which may well be up.
        QTest::newRow("null") << QCborValue(QCborValue::Null) << int(VpnConnectionState::unknown);
        QTest::newRow("unknown text") << text("established") << int(VpnConnectionState::unknown);
        QTest::newRow("a number") << QCborValue(2) << int(VpnConnectionState::unknown);
        QTest::newRow("a map") << QCborValue(QCborMap{{QStringLiteral("state"), QStringLiteral("connected")}})
                               << int(VpnConnectionState::unknown);
    }
    void statusReadings()
    {
        QFETCH(QCborValue, answer);
        QFETCH(int, state);
        core->pushResult(kStatus, answer);
        // awaitTask runs the coroutine until it finishes, so the queued answer has been consumed
        // by the time of the comparison.
        QCOMPARE(int(awaitTask(vpn->status())), state);
    }

    // Only a missing implementation reads as disconnected; a platform error, a timeout or a
    // dropped channel leave the state unknown.
    void statusFailures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("state");
        // No core, no tunnel.
        QTest::newRow("missing implementation")
            << int(NativeChannelError::Kind::MissingImplementation) << int(VpnConnectionState::disconnected);
        QTest::newRow("platform error")
            << int(NativeChannelError::Kind::Platform) << int(VpnConnectionState::unknown);
        QTest::newRow("timeout") << int(NativeChannelError::Kind::Timeout)
                                 << int(VpnConnectionState::unknown);
        QTest::newRow("dropped connection")
            << int(NativeChannelError::Kind::Disconnected) << int(VpnConnectionState::unknown);
    }
    void statusFailures()
    {
        QFETCH(int, kind);
        QFETCH(int, state);
        core->pushError(kStatus, NativeChannelError(NativeChannelError::Kind(kind), QStringLiteral("x")));
        QCOMPARE(int(awaitTask(vpn->status())), state);
    }

    // A toggle flips the tunnel: without a readable state it switches nothing, and a stop leaves an
    // unreadable tunnel alone.
    void unreadableTunnelIsNeverSwitched_data()
    {
        QTest::addColumn<QCborValue>("answer");
        QTest::newRow("null") << QCborValue(QCborValue::Null);
        QTest::newRow("unknown text") << text("up");
        QTest::newRow("a number") << QCborValue(1);
    }
    // A credential is queued so that a wrongful fetch would succeed; the zero HTTP count is
    // therefore what proves that no fetch was attempted.
    void unreadableTunnelIsNeverSwitched()
    {
        QFETCH(QCborValue, answer);
        core->setResult(kStatus, answer);
        replyCredential(clock.nowSeconds() + 3600);
        try {
            awaitTask(vpn->toggle());
            QFAIL("no exception");
        } catch (const VpnPlatformException& e) {
            // Toggle refuses with stateUnknownCode, and stop then reports unknown without sending
            // any toggle.
            QCOMPARE(e.code, VpnPlatform::stateUnknownCode);
        }
        QCOMPARE(awaitTask(vpn->stop()), VpnConnectionState::unknown);
        QCOMPARE(core->callCount(kToggle), 0);
        QCOMPARE(core->callCount(kHttp), 0);
    }

    // Exceptions that are not channel errors must not be mapped to a state; status lets them
    // through to the caller.
    void otherStatusErrorsPropagate()
    {
        core->setHandler([](QString, QCborValue) -> QCoro::Task<QCborValue> {
            // The unreachable co_return is what makes the lambda a coroutine returning
            // QCoro::Task; the throw therefore surfaces when the task is awaited.
            throw std::runtime_error("argument encoding failed");
            co_return QCborValue();
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(vpn->status()));
    }

    // A null channel gives neutral readings instead of throwing: disconnected, zero metrics and no
    // group index.
    void noChannelAtAllReadsAsDisconnected()
    {
        VpnPlatform orphan(nullptr, std::make_shared<VpnCredentialService>(nullptr, &clock, 1));
        QCOMPARE(awaitTask(orphan.status()), VpnConnectionState::disconnected);
        QCOMPARE(awaitTask(orphan.metrics()), NetworkMetrics::zero());
        QCOMPARE(awaitTask(orphan.currentServerGroupIndex()), std::nullopt);
    }

    // Starting from disconnected fetches a credential and sends it with the start toggle;
    // forceQuic in AppState is expected to appear as the carrier text "quic".
    void startSendsTheCredentialInKeyOrder()
    {
        AppState::instance().carrierOverride = VlessCarrierOverride::forceQuic;
        core->pushResult(kStatus, text("disconnected"));
        replyCredential(clock.nowSeconds() + 3600, 4096);
        core->pushResult(kToggle, text("connecting"));
        QCOMPARE(awaitTask(vpn->toggle()), VpnConnectionState::connecting);

        const QCborMap args = toggleArgs(0);
        QStringList keys;
        // QCborMap iterates in insertion order, so this loop recovers the order in which the
        // platform built the arguments.
        for (auto it = args.begin(); it != args.end(); ++it)
            keys << it.key().toString();
        QCOMPARE(keys,
                 (QStringList{"uuidHex", "serverGroups", "speedLimitKbps", "authToken", "vlessCarrier"}));
        QCOMPARE(args.value(QStringLiteral("uuidHex")).toString(), kUuid);
        QCOMPARE(args.value(QStringLiteral("serverGroups")).toString(),
                 ServerGroupsService::instance().currentJsonOrEmptyList());
        // The speed must travel as a CBOR integer, not as a double or as text.
        QVERIFY(args.value(QStringLiteral("speedLimitKbps")).isInteger());
        QCOMPARE(args.value(QStringLiteral("speedLimitKbps")).toInteger(), 4096);
        QCOMPARE(args.value(QStringLiteral("authToken")).toString(), QStringLiteral("token-abc"));
        QCOMPARE(args.value(QStringLiteral("vlessCarrier")).toString(), QStringLiteral("quic"));

        // The expiry of the credential used for the start is cached as a UTC time, now + 3600
        // seconds.
        QCOMPARE(vpn->cachedCredentialExpiresAt(),
                 QDateTime::fromSecsSinceEpoch(clock.nowSeconds() + 3600, Qt::UTC));
        // State names are logged in the form "VpnConnectionState.<name>".
        QVERIFY(
            logLines().contains(QStringLiteral("[toggle] current status=VpnConnectionState.disconnected")));
        QVERIFY(logLines().contains(
            QStringLiteral("[toggle] credential obtained, uuidHex_len=32 speedLimitKbps=4096")));
        QVERIFY(logLines().contains(QStringLiteral("[toggle] platform result=connecting")));
    }

    // Any state other than disconnected makes the toggle a stop, so no credential is fetched:
    // uuidHex is null, the speed is 0 and no expiry is cached.
    void stopSendsNoCredential_data()
    {
        QTest::addColumn<QString>("current");
        QTest::newRow("connected") << "connected";
        QTest::newRow("connecting") << "connecting";
        QTest::newRow("disconnecting") << "disconnecting";
    }
    void stopSendsNoCredential()
    {
        QFETCH(QString, current);
        core->pushResult(kStatus, QCborValue(current));
        core->pushResult(kToggle, text("disconnecting"));
        QCOMPARE(awaitTask(vpn->toggle()), VpnConnectionState::disconnecting);
        QCOMPARE(core->callCount(kHttp), 0);
        const QCborMap args = toggleArgs(0);
        QVERIFY(args.value(QStringLiteral("uuidHex")).isNull());
        QCOMPARE(args.value(QStringLiteral("speedLimitKbps")).toInteger(), 0);
        QVERIFY(!vpn->cachedCredentialExpiresAt());
    }

    // Only a text result yields a state. A null or numeric result, an ordinary platform error and
    // a timeout all give unknown instead of throwing.
    void toggleOutcomes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("state");
        QTest::newRow("result connected") << "connected" << int(VpnConnectionState::connected);
        // The switch went somewhere nobody can tell: the next read says where.
        QTest::newRow("result null") << "null" << int(VpnConnectionState::unknown);
        QTest::newRow("result a number") << "number" << int(VpnConnectionState::unknown);
        QTest::newRow("other platform code") << "platform" << int(VpnConnectionState::unknown);
        QTest::newRow("timeout") << "timeout" << int(VpnConnectionState::unknown);
    }
    void toggleOutcomes()
    {
        QFETCH(QString, how);
        QFETCH(int, state);
        core->pushResult(kStatus, text("connected"));
        if (how == QLatin1String("null"))
            core->pushResult(kToggle, QCborValue(QCborValue::Null));
        else if (how == QLatin1String("connected"))
            core->pushResult(kToggle, text("connected"));
        else if (how == QLatin1String("number"))
            core->pushResult(kToggle, QCborValue(1));
        else if (how == QLatin1String("platform"))
            core->pushPlatformError(kToggle, QStringLiteral("tunnel_failed"), QStringLiteral("no route"));
        else
            core->pushError(kToggle, NativeChannelError(NativeChannelError::Kind::Timeout));
        QCOMPARE(int(awaitTask(vpn->toggle())), state);
        if (how == QLatin1String("null"))
            QVERIFY(logLines().contains(QStringLiteral("[toggle] platform result=null")));
        if (how == QLatin1String("platform"))
            QVERIFY(logLines().contains(
                QStringLiteral("[toggle] platform error: code=tunnel_failed msg=no route")));
    }

    // mac_app_not_installed is the one platform code rethrown to the caller; its text form appends
    // ": message" only when the message is non-empty.
    void macAppNotInstalledIsRaised_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("textForm");
        QTest::newRow("with message") << "Move the app"
                                      << "VpnPlatformException(mac_app_not_installed): Move the app";
        QTest::newRow("without message") << ""
                                         << "VpnPlatformException(mac_app_not_installed)";
    }
    void macAppNotInstalledIsRaised()
    {
        QFETCH(QString, message);
        QFETCH(QString, textForm);
        core->pushResult(kStatus, text("connected"));
        core->pushPlatformError(kToggle, QStringLiteral("mac_app_not_installed"), message);
        try {
            awaitTask(vpn->toggle());
            QFAIL("no exception");
        } catch (const VpnPlatformException& e) {
            QCOMPARE(e.code, QStringLiteral("mac_app_not_installed"));
            QCOMPARE(e.toString(), textForm);
        }
    }

    // A 403 whose body names an error code surfaces as a VpnCredentialException carrying that
    // code, and the tunnel is never toggled.
    void credentialFailuresPropagate()
    {
        core->pushResult(kStatus, text("disconnected"));
        core->pushResult(kHttp, QCborValue(envelope(403, R"({"error":"device_limit_exceeded"})")));
        try {
            awaitTask(vpn->toggle());
            QFAIL("no exception");
        } catch (const VpnCredentialException& e) {
            QCOMPARE(e.code, QStringLiteral("device_limit_exceeded"));
        }
        QCOMPARE(core->callCount(kToggle), 0);
    }

    // Without the native core there is no tunnel to switch: the toggle says so instead of asking the
    // backend for a credential through the missing core. A core that vanishes between the status
    // read and the switch is reported the same way.
    void withoutTheCoreTheToggleFailsAsNotRunning_data()
    {
        QTest::addColumn<bool>("coreGoneBeforeTheSwitch");
        QTest::addColumn<int>("credentialRequests");
        QTest::newRow("no core at all") << false << 0;
        QTest::newRow("core gone before the switch") << true << 1;
    }
    // The first row queues nothing and expects no credential request; the second lets the status
    // read and the credential fetch succeed, then answers the toggle as missing. Both must surface
    // coreNotRunningCode.
    void withoutTheCoreTheToggleFailsAsNotRunning()
    {
        QFETCH(bool, coreGoneBeforeTheSwitch);
        QFETCH(int, credentialRequests);
        if (coreGoneBeforeTheSwitch) {
            core->pushResult(kStatus, text("disconnected"));
            replyCredential(clock.nowSeconds() + 3600);
            core->pushMissing(kToggle);
        }
        try {
            awaitTask(vpn->toggle());
            QFAIL("no exception");
        } catch (const VpnPlatformException& e) {
            QCOMPARE(e.code, VpnPlatform::coreNotRunningCode);
        }
        QCOMPARE(core->callCount(kHttp), credentialRequests);
        // Leaving the account without a core: nothing to stop, no failure.
        QCOMPARE(awaitTask(vpn->stop()), VpnConnectionState::disconnected);
    }

    // JSON text is parsed and the upload rate is truncated to an integer (12.9 becomes 12). A map
    // is read directly, while an empty JSON array and null give 0.
    void metricsReadings_data()
    {
        QTest::addColumn<QCborValue>("answer");
        QTest::addColumn<qint64>("upload");
        QTest::newRow("json text, 12.9") << text("{\"uploadBytesPerSecond\":12.9}") << qint64(12);
        QTest::newRow("json text of an empty array") << text("[]") << qint64(0);
        QTest::newRow("map") << QCborValue(QCborMap{{QStringLiteral("uploadBytesPerSecond"), 77}})
                             << qint64(77);
        QTest::newRow("null") << QCborValue(QCborValue::Null) << qint64(0);
    }
    void metricsReadings()
    {
        QFETCH(QCborValue, answer);
        QFETCH(qint64, upload);
        core->pushResult(kMetrics, answer);
        const NetworkMetrics m = awaitTask(vpn->metrics());
        QCOMPARE(m.uploadBytesPerSecond, upload);
        QCOMPARE(m.copyWith(0), NetworkMetrics::zero());
    }

    void metricsFailuresGiveZero_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("logged");
        QTest::newRow("undecodable json") << "json"
                                          << "[metrics] unexpected error: ";
        QTest::newRow("platform error") << "platform"
                                        << "[metrics] platform error: code=busy msg=later";
        QTest::newRow("missing implementation") << "missing"
                                                << "[metrics] native core missing";
        QTest::newRow("other failure") << "throw"
                                       << "[metrics] unexpected error: boom";
    }
    // Every failure kind yields zero metrics plus one log line. Lines are matched by prefix
    // because the parser's message for undecodable JSON is not fixed.
    void metricsFailuresGiveZero()
    {
        QFETCH(QString, how);
        QFETCH(QString, logged);
        // Debug output for the category is switched on so the failure line is captured whatever
        // level it is logged at.
        QLoggingCategory::setFilterRules(QStringLiteral("VpnPlatform.debug=true"));
        if (how == QLatin1String("json"))
            core->pushResult(kMetrics, text("{\"uploadBytesPerSecond\":"));
        else if (how == QLatin1String("platform"))
            core->pushPlatformError(kMetrics, QStringLiteral("busy"), QStringLiteral("later"));
        else if (how == QLatin1String("missing"))
            core->pushMissing(kMetrics);
        else
            core->setHandler([](QString, QCborValue) -> QCoro::Task<QCborValue> {
                throw std::runtime_error("boom");
                co_return QCborValue();
            });
        QCOMPARE(awaitTask(vpn->metrics()), NetworkMetrics::zero());
        bool found = false;
        for (const QString& line : logLines())
            found = found || line.startsWith(logged);
        // On failure, prints all captured lines to show what was logged instead.
        QVERIFY2(found, qPrintable(logLines().join('\n')));
    }

    // The lines of every poll stay out of the log unless debug lines are asked for.
    void pollLinesAreDebugLinesOffByDefault()
    {
        // setResult answers both reads, and the second metrics call after enabling debug is served
        // by the same answer.
        core->setResult(kStatus, text("connected"));
        core->setResult(kMetrics, QCborMap{{QStringLiteral("latestLatencyMs"), 20}});
        QCOMPARE(awaitTask(vpn->status()), VpnConnectionState::connected);
        QCOMPARE(awaitTask(vpn->metrics()).latestLatencyMs, 20);
        QCOMPARE(logLines(), QStringList());

        QLoggingCategory::setFilterRules(QStringLiteral("VpnPlatform.debug=true"));
        awaitTask(vpn->metrics());
        // One metrics poll with debug output enabled logs three lines, the first of them
        // announcing the channel call.
        QCOMPARE(logLines().size(), 3);
        QVERIFY(logLines().first().startsWith(QStringLiteral("[metrics] calling platform channel")));
    }

    // Only an integer answer gives an index, and 0 is a valid one. The text "1" is not converted,
    // and null, missing and platform-error answers all give no index.
    void groupIndex_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<std::optional<qint64>>("index");
        QTest::newRow("index 2") << "2" << std::optional<qint64>(2);
        QTest::newRow("index 0") << "0" << std::optional<qint64>(0);
        QTest::newRow("null") << "null" << std::optional<qint64>();
        QTest::newRow("text") << "text" << std::optional<qint64>();
        QTest::newRow("missing implementation") << "missing" << std::optional<qint64>();
        QTest::newRow("platform error") << "platform" << std::optional<qint64>();
    }
    void groupIndex()
    {
        QFETCH(QString, how);
        QFETCH(std::optional<qint64>, index);
        if (how == QLatin1String("2") || how == QLatin1String("0"))
            core->pushResult(kIndex, QCborValue(how.toLongLong()));
        else if (how == QLatin1String("null"))
            core->pushResult(kIndex, QCborValue(QCborValue::Null));
        else if (how == QLatin1String("text"))
            core->pushResult(kIndex, text("1"));
        else if (how == QLatin1String("missing"))
            core->pushMissing(kIndex);
        else
            core->pushPlatformError(kIndex, QStringLiteral("no_tunnel"));
        QCOMPARE(awaitTask(vpn->currentServerGroupIndex()), index);
    }

    // A running tunnel: a fresh credential, a stop, polls until disconnected, a start reusing the
    // fresh credential, polls until settled.
    void reconnectRunningTunnel()
    {
        // An older credential in the cache: reconnect must not reuse it.
        replyCredential(clock.nowSeconds() + 3600);
        // This warm-up is the first HTTP request; the cached credential expires in one hour.
        awaitTask(credentials->credential());
        const qint64 freshExpiry = clock.nowSeconds() + 7200;
        // The second reply, expiring in two hours, is what the forced refresh must pick up and
        // what the start must send.
        replyCredential(freshExpiry);

        // One reading fits each step: the reconnect's own read, the stop toggle's read, two polls
        // until disconnected, the start toggle's read, then two polls until settled.
        for (const char* s : {"connected", "connected", "disconnecting", "disconnected", "disconnected",
                              "connecting", "connected"})
            core->pushResult(kStatus, text(s));
        core->pushResult(kToggle, text("disconnecting"));
        core->pushResult(kToggle, text("connecting"));

        const VpnPlatform::ReconnectResult r = awaitTask(vpn->reconnect());
        QCOMPARE(r.state, VpnConnectionState::connected);
        QCOMPARE(r.expiresAt, QDateTime::fromSecsSinceEpoch(freshExpiry, Qt::UTC));
        QVERIFY(vpn->cachedCredentialExpiresAt());
        QCOMPARE(*vpn->cachedCredentialExpiresAt(), r.expiresAt);
        // Two fetches in total, the warm-up and the refresh.
        QCOMPARE(core->callCount(kHttp), 2); // the forced refresh only; the start reused it
        QCOMPARE(core->callCount(kToggle), 2);
        // The first toggle is the stop, sent without a credential, and the second is the start,
        // carrying the refreshed one.
        QVERIFY(toggleArgs(0).value(QStringLiteral("uuidHex")).isNull());
        QCOMPARE(toggleArgs(1).value(QStringLiteral("uuidHex")).toString(), kUuid);
        QCOMPARE(core->callCount(kStatus), 7);
        QVERIFY(logLines().contains(QStringLiteral(
            "[reconnect] waiting for disconnected, current=VpnConnectionState.disconnecting")));
        QVERIFY(logLines().contains(
            QStringLiteral("[reconnect] polling, current=VpnConnectionState.connecting")));
        QVERIFY(
            logLines().contains(QStringLiteral("[reconnect] settled state=VpnConnectionState.connected")));
    }

    // A tunnel already down needs no stop: after the refresh, a single start toggle carries the
    // credential, and one poll finds it connected.
    void reconnectStoppedTunnelStartsAtOnce()
    {
        replyCredential(clock.nowSeconds() + 3600);
        for (const char* s : {"disconnected", "disconnected", "connected"})
            core->pushResult(kStatus, text(s));
        core->pushResult(kToggle, text("connecting"));
        const VpnPlatform::ReconnectResult r = awaitTask(vpn->reconnect());
        QCOMPARE(r.state, VpnConnectionState::connected);
        QCOMPARE(core->callCount(kToggle), 1);
        QVERIFY(!toggleArgs(0).value(QStringLiteral("uuidHex")).isNull());
    }

    // A tunnel that never reports disconnected: after the disconnect wait the start goes ahead,
    // reads connected and so sends another stop.
    void reconnectNeverDisconnected()
    {
        replyCredential(clock.nowSeconds() + 3600);
        core->setResult(kStatus, text("connected"));
        core->setResult(kToggle, text("connected"));
        QElapsedTimer elapsed;
        elapsed.start();
        const VpnPlatform::ReconnectResult r = awaitTask(vpn->reconnect());
        // At least 60 ms proves that the full disconnect wait ran before the start was attempted.
        QVERIFY(elapsed.elapsed() >= 60);
        QCOMPARE(r.state, VpnConnectionState::connected);
        QCOMPARE(core->callCount(kToggle), 2);
        QVERIFY(toggleArgs(0).value(QStringLiteral("uuidHex")).isNull());
        QVERIFY(toggleArgs(1).value(QStringLiteral("uuidHex")).isNull());
        // Only the forced refresh fetched; both toggles were stops, which need no credential.
        QCOMPARE(core->callCount(kHttp), 1);
        QVERIFY(logLines().contains(QStringLiteral("[reconnect] timed out waiting for disconnected")));
        // The settle wait ends at once because the first reading after the second toggle is
        // already connected.
        QVERIFY(!logLines().contains(QStringLiteral("[reconnect] timed out waiting for settled state")));
    }

    // A tunnel that stays connecting: after the settle wait the result is one more reading.
    void reconnectStuckConnecting()
    {
        replyCredential(clock.nowSeconds() + 3600);
        // The two queued readings serve the reconnect's read and the start toggle's read; after
        // them the handler answers connecting for every later call.
        core->pushResult(kStatus, text("disconnected"));
        core->pushResult(kStatus, text("disconnected"));
        core->pushResult(kToggle, text("connecting"));
        int polls = 0;
        core->setHandler([&polls](QString method, QCborValue) -> QCoro::Task<QCborValue> {
            if (method == QLatin1String("status"))
                ++polls;
            co_return QCborValue(QStringLiteral("connecting"));
        });
        QElapsedTimer elapsed;
        elapsed.start();
        const VpnPlatform::ReconnectResult r = awaitTask(vpn->reconnect());
        // At least 120 ms shows that the whole settle wait elapsed; the returned state is the
        // final reading after it.
        QVERIFY(elapsed.elapsed() >= 120);
        QCOMPARE(r.state, VpnConnectionState::connecting);
        QVERIFY(polls >= 2);
        QVERIFY(logLines().contains(QStringLiteral("[reconnect] timed out waiting for settled state")));
        QVERIFY(
            logLines().contains(QStringLiteral("[reconnect] settled state=VpnConnectionState.connecting")));
    }

    void reconnectCredentialFailurePropagatesBeforeAnyToggle()
    {
        // A 500 with an HTML body fails the forced refresh. Since neither a status read nor a
        // toggle was made, the refresh comes first in a reconnect.
        core->pushResult(kHttp, QCborValue(envelope(500, "<html>")));
        QVERIFY_THROWS_EXCEPTION(VpnCredentialException, awaitTask(vpn->reconnect()));
        QCOMPARE(core->callCount(kToggle), 0);
        QCOMPARE(core->callCount(kStatus), 0);
    }

    // The handle may go away while a toggle is in flight (the screen closed).
    void platformDestroyedMidToggle()
    {
        core->pushResult(kStatus, text("connected"));
        core->pushHang(kToggle);
        // The task starts at once and stays suspended on the hanging toggle call while both owners
        // are destroyed.
        auto task = vpn->toggle();
        vpn.reset();
        credentials.reset();
        core->releaseHangs(text("disconnecting"));
        // After release, the suspended task is expected to finish with the released answer even
        // though the platform and the credential service are gone.
        QCOMPARE(awaitTask(std::move(task)), VpnConnectionState::disconnecting);
    }

    // The JSON returned equals the server-group service's current value and is never empty, even
    // with no load triggered by the test.
    void serverGroupsJsonWaitsForTheFirstLoad()
    {
        const QString json = awaitTask(vpn->serverGroupsJson());
        QCOMPARE(json, ServerGroupsService::instance().currentJsonOrEmptyList());
        QVERIFY(!json.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVpnPlatform)
#include "tst_vpn_platform.moc"
