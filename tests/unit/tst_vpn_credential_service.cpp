/*
 * Tests VpnCredentialService against a FakeNativeChannel that answers "httpRequest" calls from
 * queued replies, and a FakeClock that decides what counts as fresh or expired. Before each test,
 * init resets AppState to a known token and device secret, builds a new service and installs a
 * handler that collects the service's log lines. The helpers queue a reply envelope with a status
 * and a JSON body, then await credential() and either inspect the credential or catch
 * VpnCredentialException and return its code. The cases cover the request's shape, the cache reuse
 * margin, forced and unlinked refetches, the mapping from replies to error codes, one transport
 * retry, validation, speed clamping, missing state, log redaction and destruction mid-request.
 */
#include "base/logging.h"
#include "services/app_state.h"
#include "services/device_secret_service.h"
#include "services/session_manager.h"
#include "services/vpn_credential_service.h"
#include "support/fake_clock.h"
#include "support/fake_native_channel.h"
#include "support/qcoro_test.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
const QString kHttp = QStringLiteral("httpRequest");
const QString kToken = QStringLiteral("eyJhbGciOi.payload.signature");
const QString kSecret = QStringLiteral("device-secret-value-123");
const QString kUuid = QStringLiteral("0123456789abcdef0123456789abcdef");

// Builds a compact JSON success body. The speed defaults to 1000, and passing an empty optional
// leaves speed_limit_kbps out, which the "missing" clamp row relies on.
QByteArray credentialBody(const QString& uuid, qint64 expiresAt, std::optional<qint64> speed = 1000)
{
    QJsonObject o{{QStringLiteral("uuid_hex"), uuid}, {QStringLiteral("expires_at"), expiresAt}};
    if (speed)
        o.insert(QStringLiteral("speed_limit_kbps"), *speed);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A function-local static, so one list outlives each test. init clears it.
QStringList& logLines()
{
    static QStringList lines;
    return lines;
}
// Keeps only messages in the VpnCredentialService category and passes nothing on, so other output
// is dropped while the handler is installed.
void capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (QLatin1String(context.category) == QLatin1String("VpnCredentialService"))
        logLines() << message;
}
} // namespace

class TestVpnCredentialService : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeNativeChannel> core;
    // The service gets this clock's address, so tests that set clock.ms move the service's notion
    // of now.
    FakeClock clock;
    std::unique_ptr<VpnCredentialService> service;

    // Queued replies are used in push order, one per HTTP attempt, as the retry tests rely on.
    void replyWith(int status, const QByteArray& body)
    {
        core->pushResult(kHttp, QCborValue(envelope(status, body)));
    }
    // The expiry is relative to the fake clock, so the default of 3600 s is far outside the 120 s
    // reuse margin.
    void replyFresh(qint64 secondsLeft = 3600, std::optional<qint64> speed = 1000)
    {
        replyWith(200, credentialBody(kUuid, clock.nowSeconds() + secondsLeft, speed));
    }
    // Returns the failure's code. A call that succeeds yields "<no failure>", so the QCOMPARE
    // shows a readable mismatch instead of passing silently.
    QString failureCode()
    {
        try {
            awaitTask(service->credential());
        } catch (const VpnCredentialException& e) {
            return e.code;
        }
        return QStringLiteral("<no failure>");
    }

private Q_SLOTS:
    // AppState is reset before the token and secret are set, so nothing from a previous test, such
    // as the unlinked mark, carries over.
    void init()
    {
        AppState::instance().reset();
        AppState::instance().authToken = kToken;
        AppState::instance().deviceAuth = kSecret;
        core = std::make_shared<FakeNativeChannel>();
        clock = FakeClock();
        service = std::make_unique<VpnCredentialService>(core, &clock, 1);
        logLines().clear();
        // The handler is installed after the list is cleared, so each test sees only the lines it
        // produced.
        qInstallMessageHandler(capture);
    }
    void cleanup()
    {
        // The default handler is restored before the service and AppState are torn down.
        qInstallMessageHandler(nullptr);
        service.reset();
        AppState::instance().reset();
    }

    // With speed 2048 and expiry one hour ahead, every field of the returned credential can be
    // matched exactly.
    void requestCarriesTokenSecretAndUserAgentInTheBody()
    {
        replyFresh(3600, 2048);
        const VpnCredential c = awaitTask(service->credential());
        QCOMPARE(c.uuidHex, kUuid);
        QCOMPARE(c.expiresAt, QDateTime::fromSecsSinceEpoch(clock.nowSeconds() + 3600, Qt::UTC));
        QCOMPARE(c.speedLimitKbps, 2048);

        // A single call proves there was no retry or duplicate request on a good reply.
        QCOMPARE(core->callCount(kHttp), 1);
        const QCborMap record = core->callsOf(kHttp).at(0).args.toMap();
        QCOMPARE(record.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        QCOMPARE(record.value(QStringLiteral("path")).toString(),
                 QStringLiteral("/api/v1/vpn-auth/credential"));
        // Nothing of this request goes in a header.
        QVERIFY(!record.contains(QStringLiteral("headers")));
        const QJsonObject body =
            QJsonDocument::fromJson(record.value(QStringLiteral("body")).toByteArray()).object();
        QCOMPARE(body.value(QStringLiteral("auth_token")).toString(), kToken);
        QCOMPARE(body.value(QStringLiteral("device_secret")).toString(), kSecret);
        // The user agent must match what DeviceSecretService builds, not a fixed text.
        QCOMPARE(body.value(QStringLiteral("user_agent")).toString(), DeviceSecretService::buildUserAgent());
    }

    // The cache is reused only while more than 120 seconds are left.
    void reuseMargin_data()
    {
        // The boundary is strict. At exactly 120000 ms left the credential is refetched, while one
        // millisecond more (120001) still reuses it.
        QTest::addColumn<qint64>("msLeft");
        QTest::addColumn<int>("requests");
        QTest::newRow("121 s left: reused") << qint64(121000) << 1;
        QTest::newRow("120.001 s left: reused") << qint64(120001) << 1;
        QTest::newRow("120 s left: fetched") << qint64(120000) << 2;
        QTest::newRow("60 s left: fetched") << qint64(60000) << 2;
        QTest::newRow("expired: fetched") << qint64(-5000) << 2;
    }
    // Fetches once, then moves the clock so that exactly msLeft remains before the first
    // credential expires and asks again.
    void reuseMargin()
    {
        QFETCH(qint64, msLeft);
        QFETCH(int, requests);
        replyFresh(3600);
        const VpnCredential first = awaitTask(service->credential());
        // A negative msLeft puts the clock past the expiry, for example -5000 gives 5 s after it.
        clock.ms = first.expiresAt.toMSecsSinceEpoch() - msLeft;
        // The second reply carries a different uuid and a later expiry, so a refetch can be told
        // from a reuse. When the cache is reused, this reply stays queued and unused.
        replyWith(200, credentialBody(QStringLiteral("ffffffffffffffffffffffffffffffff"),
                                      clock.nowSeconds() + 7200));
        const VpnCredential second = awaitTask(service->credential());
        QCOMPARE(core->callCount(kHttp), requests);
        // The first uuid comes back exactly when only one request was made.
        QCOMPARE(second.uuidHex == kUuid, requests == 1);
        // Handing out the cached credential leaves it in the cache.
        QCOMPARE(service->cachedCredential()->uuidHex, second.uuidHex);
        QCOMPARE(service->cachedCredential()->expiresAt, second.expiresAt);
    }

    // credential(true) skips the cache even though an hour remains, and its result replaces the
    // cached entry.
    void forceRefreshFetchesEvenWhenFresh()
    {
        replyFresh();
        awaitTask(service->credential());
        replyWith(200, credentialBody(QStringLiteral("ffffffffffffffffffffffffffffffff"),
                                      clock.nowSeconds() + 3600));
        const VpnCredential c = awaitTask(service->credential(true));
        QCOMPARE(core->callCount(kHttp), 2);
        QCOMPARE(c.uuidHex, QStringLiteral("ffffffffffffffffffffffffffffffff"));
        QCOMPARE(service->cachedCredential()->uuidHex, c.uuidHex);
    }

    // Marking the device unlinked makes the cache ignored, and a successful fetch clears the mark.
    void unlinkedDeviceFetchesAnewAndSuccessClearsTheMark()
    {
        replyFresh();
        awaitTask(service->credential());
        AppState::instance().setCurrentDeviceUnlinked(true);
        replyFresh();
        awaitTask(service->credential());
        QCOMPARE(core->callCount(kHttp), 2);
        QVERIFY(!AppState::instance().currentDeviceUnlinked());
        // And with the mark gone the cache is used again.
        awaitTask(service->credential());
        QCOMPARE(core->callCount(kHttp), 2);
    }

    // A failed fetch keeps the old cached credential and the unlinked mark. Because the mark
    // stays, the next call fetches again (three requests in all) instead of serving the cache.
    void failedFetchKeepsTheOldCacheButUnlinkedStillBlocksIt()
    {
        replyFresh();
        awaitTask(service->credential());
        AppState::instance().setCurrentDeviceUnlinked(true);
        replyWith(403, R"({"error":"device_limit_exceeded"})");
        QCOMPARE(failureCode(), QStringLiteral("device_limit_exceeded"));
        QVERIFY(service->cachedCredential());
        QVERIFY(AppState::instance().currentDeviceUnlinked());
        replyWith(403, R"({"error":"device_limit_exceeded"})");
        QCOMPARE(failureCode(), QStringLiteral("device_limit_exceeded"));
        QCOMPARE(core->callCount(kHttp), 3);
    }

    // Non-2xx replies with a string "error" yield that string verbatim, even a sentence. Bodies
    // that are not JSON objects, are empty or carry a non-string error yield "retryable". 2xx
    // replies whose uuid is not 32 characters long, or whose expires_at is missing or not above 0,
    // yield "invalid_auth".
    void failureCodes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::newRow("403 device_limit_exceeded")
            << 403 << QByteArray(R"({"error":"device_limit_exceeded"})") << "device_limit_exceeded";
        QTest::newRow("401 invalid_auth")
            << 401 << QByteArray(R"({"error":"invalid_auth"})") << "invalid_auth";
        QTest::newRow("error as a sentence")
            << 400 << QByteArray(R"({"error":"device not initialized"})") << "device not initialized";
        QTest::newRow("500 HTML") << 500 << QByteArray("<html><body>Internal error</body></html>")
                                  << "retryable";
        QTest::newRow("502 empty") << 502 << QByteArray() << "retryable";
        QTest::newRow("error not a text") << 400 << QByteArray(R"({"error":42})") << "retryable";
        QTest::newRow("JSON array") << 400 << QByteArray(R"(["device_limit_exceeded"])") << "retryable";
        // 199 and 300 fall outside 200..299, so they are read as errors.
        QTest::newRow("199 is not success") << 199 << QByteArray(R"({"error":"early"})") << "early";
        QTest::newRow("300 is not success") << 300 << QByteArray("{}") << "retryable";
        // The expiry 1'900'000'000 lies after the fake clock's time, so in these rows only the
        // uuid length is at fault.
        QTest::newRow("200 with 31 characters")
            << 200 << credentialBody(kUuid.left(31), 1'900'000'000) << "invalid_auth";
        QTest::newRow("200 with 33 characters")
            << 200 << credentialBody(kUuid + QStringLiteral("0"), 1'900'000'000) << "invalid_auth";
        QTest::newRow("200 with expires_at 0") << 200 << credentialBody(kUuid, 0) << "invalid_auth";
        QTest::newRow("200 with expires_at below 0") << 200 << credentialBody(kUuid, -1) << "invalid_auth";
        QTest::newRow("200 without uuid_hex")
            << 200 << QByteArray(R"({"expires_at":1900000000})") << "invalid_auth";
        QTest::newRow("200 without expires_at")
            << 200 << QByteArray(R"({"uuid_hex":"0123456789abcdef0123456789abcdef"})") << "invalid_auth";
    }
    // On top of the code, the log line differs: 2xx replies log "invalid response", others log
    // "error code=" followed by the code. Nothing is cached in either case.
    void failureCodes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        replyWith(status, body);
        QCOMPARE(failureCode(), code);
        QVERIFY(!service->cachedCredential());
        QVERIFY(logLines().join('\n').contains(status >= 200 && status <= 299
                                                   ? QStringLiteral("[credential] invalid response")
                                                   : QStringLiteral("[credential] error code=") + code));
    }

    // The first attempt gets a null result and the second gets no reply at all. After these two
    // attempts the service gives up with network_connection_issue, and the call count of 2 proves
    // the third reply is never used.
    void transportFailureAfterOneRetry()
    {
        core->pushResult(kHttp, QCborValue(QCborValue::Null));
        core->pushMissing(kHttp);
        replyFresh(); // never reached: there is no third attempt
        QCOMPARE(failureCode(), QStringLiteral("network_connection_issue"));
        QCOMPARE(core->callCount(kHttp), 2);
    }

    // A platform error on the first attempt is retried, and the second attempt's good reply is
    // returned.
    void transportFailureThenSuccessOnTheRetry()
    {
        core->pushPlatformError(kHttp, QStringLiteral("io"), QStringLiteral("reset"));
        replyFresh();
        QCOMPARE(awaitTask(service->credential()).uuidHex, kUuid);
        QCOMPARE(core->callCount(kHttp), 2);
    }

    // 2xx bodies with the wrong types, a fractional expiry, or an expiry at or before the clock's
    // current second raise VpnCredentialFormatException instead of a coded failure.
    void malformedSuccessIsAFormatError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("ok");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("uuid_hex a number") << QByteArray(R"({"uuid_hex":1,"expires_at":1900000000})");
        QTest::newRow("expires_at a text")
            << QByteArray(R"({"uuid_hex":"0123456789abcdef0123456789abcdef","expires_at":"1900000000"})");
        QTest::newRow("expires_at fractional")
            << QByteArray(R"({"uuid_hex":"0123456789abcdef0123456789abcdef","expires_at":1900000000.5})");
        QTest::newRow("speed a text") << QByteArray(
            R"({"uuid_hex":"0123456789abcdef0123456789abcdef","expires_at":1900000000,"speed_limit_kbps":"1"})");
        // The fake clock stands at 1800000000.
        QTest::newRow("already expired")
            << QByteArray(R"({"uuid_hex":"0123456789abcdef0123456789abcdef","expires_at":1799999999})");
        // An expiry equal to the current second is rejected, so it must be strictly later than
        // now.
        QTest::newRow("expires this very second")
            << QByteArray(R"({"uuid_hex":"0123456789abcdef0123456789abcdef","expires_at":1800000000})");
    }
    void malformedSuccessIsAFormatError()
    {
        QFETCH(QByteArray, body);
        replyWith(200, body);
        QVERIFY_THROWS_EXCEPTION(VpnCredentialFormatException, awaitTask(service->credential()));
        QVERIFY(!service->cachedCredential()); // nothing kept for the next connect
    }

    // Kept values lie in [0, 2^31]. For example, -5 and a missing value become 0, and 2^31 + 1 and
    // 2^40 become 2^31.
    void speedLimitIsClamped_data()
    {
        QTest::addColumn<std::optional<qint64>>("given");
        QTest::addColumn<qint64>("kept");
        QTest::newRow("-5") << std::optional<qint64>(-5) << qint64(0);
        QTest::newRow("missing") << std::optional<qint64>() << qint64(0);
        QTest::newRow("2^31 kept") << std::optional<qint64>(qint64(1) << 31) << (qint64(1) << 31);
        QTest::newRow("2^31 + 1") << std::optional<qint64>((qint64(1) << 31) + 1) << (qint64(1) << 31);
        QTest::newRow("2^40") << std::optional<qint64>(qint64(1) << 40) << (qint64(1) << 31);
    }
    void speedLimitIsClamped()
    {
        QFETCH(std::optional<qint64>, given);
        QFETCH(qint64, kept);
        replyFresh(3600, given);
        QCOMPARE(awaitTask(service->credential()).speedLimitKbps, kept);
        // The log shows the clamped value, not the received one.
        QVERIFY(logLines().join('\n').contains(QStringLiteral("speed_limit_kbps=%1").arg(kept)));
    }

    // Absent and empty values give the same code and the same log line.
    void missingStateFailsWithoutAnyRequest_data()
    {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<std::optional<QString>>("secret");
        QTest::addColumn<QString>("logged");
        QTest::newRow("no token") << std::optional<QString>() << std::optional<QString>(kSecret)
                                  << "[credential] authToken missing in AppState — state_not_initialized";
        QTest::newRow("empty token") << std::optional<QString>(QStringLiteral(""))
                                     << std::optional<QString>(kSecret)
                                     << "[credential] authToken missing in AppState — state_not_initialized";
        QTest::newRow("no secret") << std::optional<QString>(kToken) << std::optional<QString>()
                                   << "[credential] deviceSecret missing in AppState — state_not_initialized";
        QTest::newRow("empty secret")
            << std::optional<QString>(kToken) << std::optional<QString>(QStringLiteral(""))
            << "[credential] deviceSecret missing in AppState — state_not_initialized";
    }
    // The state check happens before any request: the queued reply stays unused and no HTTP call
    // is recorded.
    void missingStateFailsWithoutAnyRequest()
    {
        QFETCH(std::optional<QString>, token);
        QFETCH(std::optional<QString>, secret);
        QFETCH(QString, logged);
        AppState::instance().authToken = token;
        AppState::instance().deviceAuth = secret;
        replyFresh();
        QCOMPARE(failureCode(), QStringLiteral("state_not_initialized"));
        QCOMPARE(core->callCount(kHttp), 0);
        QVERIFY(logLines().contains(logged));
    }

    // Logs give only whether each value is set and its length. The token, the secret and the uuid
    // themselves never appear.
    void logsShowLengthsNeverValues()
    {
        replyFresh();
        awaitTask(service->credential());
        const QString all = logLines().join('\n');
        QCOMPARE(logLines().first(),
                 QStringLiteral("[credential] state check: authToken=set(len=%1) deviceSecret=set(len=%2)")
                     .arg(kToken.size())
                     .arg(kSecret.size()));
        QVERIFY(logLines().contains(QStringLiteral("[credential] calling /api/v1/vpn-auth/credential")));
        QVERIFY(logLines().contains(QStringLiteral("[credential] response status=200")));
        QVERIFY(all.contains(QStringLiteral("[credential] success uuid_hex_len=32 expires_at=")));
        QVERIFY(!all.contains(kToken));
        QVERIFY(!all.contains(kSecret));
        QVERIFY(!all.contains(kUuid));

        // Once the token is removed, the state check logs NULL for it while still giving the
        // secret's length.
        AppState::instance().authToken.reset();
        QVERIFY_THROWS_EXCEPTION(VpnCredentialException, awaitTask(service->credential(true)));
        QVERIFY(logLines().contains(
            QStringLiteral("[credential] state check: authToken=NULL deviceSecret=set(len=%1)")
                .arg(kSecret.size())));
    }

    // A screen closed while its request is in flight: the call still completes without touching
    // freed memory.
    void serviceDestroyedMidRequest()
    {
        // The reply is held back, the service is destroyed while the request is pending, and the
        // held reply is then released. The task still yields the credential.
        core->pushHang(kHttp);
        auto task = service->credential();
        service.reset();
        core->releaseHangs(QCborValue(envelope(200, credentialBody(kUuid, clock.nowSeconds() + 3600))));
        QCOMPARE(awaitTask(std::move(task)).uuidHex, kUuid);
    }
};

QTEST_GUILESS_MAIN(TestVpnCredentialService)
#include "tst_vpn_credential_service.moc"
