/*
 * Unit tests for HTTPClient, run against a fake native channel. Each test queues replies or errors
 * on the fake's "httpRequest" method and runs one client call to completion with awaitTask. It
 * then checks the recorded call arguments, the decoded ApiResponse, any thrown exception and the
 * lines logged under the ApiClient category. init and cleanup reset the shared singletons and the
 * log capture around every test, so no test sees another's token, carrier override, hook or log
 * lines.
 */
#include "base/async.h"
#include "platform/native_channel.h"
#include "services/api_clients.h"
#include "services/app_state.h"
#include "services/session_manager.h"
#include "support/fake_native_channel.h"
#include "support/qcoro_test.h"

#include <QElapsedTimer>
#include <QTest>

namespace {
// Collects the ApiClient log lines.
QStringList& apiLines()
{
    // A function-local static, so the list outlives each test; init clears it, so assertions only
    // see lines from the current test.
    static QStringList lines;
    return lines;
}
void captureApi(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // Only the category is matched, so messages of every level from ApiClient are kept and all
    // other categories are dropped.
    if (QLatin1String(context.category) == QLatin1String("ApiClient"))
        apiLines() << message;
}
} // namespace

class TestApiClients : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeNativeChannel> core;

private Q_SLOTS:
    void init()
    {
        // AppState is process-wide; without the reset, a token or carrier override set by an
        // earlier test would change the request record.
        AppState::instance().reset();
        core = std::make_shared<FakeNativeChannel>();
        apiLines().clear();
        qInstallMessageHandler(captureApi);
    }
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        // Hooks assigned in the tests capture locals by reference, so leaving one installed would
        // point at dead stack variables once the test returns.
        SessionManager::instance().onSessionInvalidated = nullptr;
    }

    void recordCarriesKeysInOrder()
    {
        // With forceQuic the record's vlessCarrier is "quic", whatever the server carrier is.
        AppState::instance().carrierOverride = VlessCarrierOverride::forceQuic;
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(200, "{}")));
        // The second argument is the wait before a retry in milliseconds: with 120, a retried GET
        // takes at least 120 ms.
        HTTPClient http(core, 1);
        awaitTask(http.post(QStringLiteral("/api/v1/auth/login"), QByteArray("{\"a\":1}"),
                            {{QStringLiteral("X-Device-Auth"), QStringLiteral("secret")}}));
        // Each call is recorded by the fake, and args is the CBOR map handed to the native side.
        const QCborMap record = core->callsOf(QStringLiteral("httpRequest")).at(0).args.toMap();
        QStringList keys;
        for (auto it = record.begin(); it != record.end(); ++it)
            keys << it.key().toString();
        // QCborMap iterates in insertion order, so this pins the order the client inserts keys,
        // not just their presence.
        QCOMPARE(keys, (QStringList{"method", "path", "body", "headers", "serverGroups", "vlessCarrier"}));
        QCOMPARE(record.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        QCOMPARE(record.value(QStringLiteral("body")).toByteArray(), QByteArray("{\"a\":1}"));
        QCOMPARE(
            record.value(QStringLiteral("headers")).toMap().value(QStringLiteral("X-Device-Auth")).toString(),
            QStringLiteral("secret"));
        // No list loaded: the core is told "[]".
        QCOMPARE(record.value(QStringLiteral("serverGroups")).toString(), QStringLiteral("[]"));
        QCOMPARE(record.value(QStringLiteral("vlessCarrier")).toString(), QStringLiteral("quic"));
    }

    void emptyHeadersAndBodyAreLeftOut()
    {
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(200, {})));
        HTTPClient http(core, 1);
        // The third argument is passed through unchanged as the serverGroups text.
        awaitTask(http.get(QStringLiteral("/api/v1/health"), HttpHeaders{}, QStringLiteral("[{\"g\":1}]")));
        const QCborMap record = core->callsOf(QStringLiteral("httpRequest")).at(0).args.toMap();
        // An empty header map leaves the key out entirely, while the body key is still present as
        // an empty byte string.
        QVERIFY(!record.contains(QStringLiteral("headers")));
        QVERIFY(record.value(QStringLiteral("body")).isByteArray());
        QCOMPARE(record.value(QStringLiteral("body")).toByteArray(), QByteArray());
        QCOMPARE(record.value(QStringLiteral("serverGroups")).toString(), QStringLiteral("[{\"g\":1}]"));
    }

    void envelopeDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // A 204 with no body is exactly the two status bytes. 503 is 0x01F7, so the high byte must
        // come first. A body containing NUL and 0xFF bytes must survive unchanged.
        QTest::newRow("two bytes") << envelope(204, {}) << 204 << QByteArray();
        QTest::newRow("big-endian status") << envelope(503, "down") << 503 << QByteArray("down");
        QTest::newRow("binary body kept")
            << envelope(200, QByteArray("\x00\xff\x01", 3)) << 200 << QByteArray("\x00\xff\x01", 3);
    }
    void envelopeDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(bytes));
        HTTPClient http(core, 1);
        // The first two bytes decode to the status and the remaining bytes become the body.
        const ApiResponse reply = awaitTask(http.post(QStringLiteral("/api/v1/x"), {}));
        QCOMPARE(reply.statusCode, status);
        QCOMPARE(reply.body, body);
    }

    void oneByteIsAFormatErrorNotRetried()
    {
        // A single byte is shorter than the two-byte status. Decoding fails with
        // ApiFormatException, which is not treated as a transport failure, so there is no second
        // call.
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(QByteArray("\x01", 1)));
        HTTPClient http(core, 1);
        QVERIFY_THROWS_EXCEPTION(ApiFormatException, awaitTask(http.get(QStringLiteral("/api/v1/x"))));
        QCOMPARE(core->callCount(QStringLiteral("httpRequest")), 1);
    }

    void getRetriesOnceAfterTheDelay()
    {
        // The null first reply is a transport failure with cause "native API returned null". The
        // second reply is a real 500, which is handed back to the caller rather than retried.
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(QCborValue::Null));
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(500, "oops")));
        HTTPClient http(core, 120);
        QElapsedTimer timer;
        timer.start();
        const ApiResponse reply = awaitTask(http.get(QStringLiteral("/api/v1/user/dynamic-config")));
        // An elapsed time of at least 120 ms proves the client waited the configured delay before
        // the second attempt.
        QVERIFY(timer.elapsed() >= 120);
        QCOMPARE(reply.statusCode, 500);
        QCOMPARE(core->callCount(QStringLiteral("httpRequest")), 2);
        const QStringList retries =
            apiLines().filter(QStringLiteral("[api] retrying after transport failure"));
        // Exactly one retry line is logged, and it carries both the path and the cause.
        QCOMPARE(retries.size(), 1);
        QCOMPARE(retries.first(),
                 QStringLiteral("[api] retrying after transport failure: "
                                "path=/api/v1/user/dynamic-config cause=native API returned null"));
    }

    void neverAThirdAttempt()
    {
        // The error is returned for every call, so the retry also fails.
        core->setError(QStringLiteral("httpRequest"),
                       NativeChannelError(NativeChannelError::Kind::Platform, QStringLiteral("boom"),
                                          QStringLiteral("x")));
        HTTPClient http(core, 1);
        QVERIFY_THROWS_EXCEPTION(
            ApiNetworkException,
            awaitTask(http.retryablePost(QStringLiteral("/api/v1/vpn-auth/credential"), "{}")));
        // Two calls means the first attempt plus one retry, after which the exception propagates.
        QCOMPARE(core->callCount(QStringLiteral("httpRequest")), 2);
    }

    void postIsNotRetried_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("post") << QStringLiteral("POST");
        QTest::newRow("put") << QStringLiteral("PUT");
    }
    void postIsNotRetried()
    {
        QFETCH(QString, method);
        // Only one null reply is queued; these methods are not retried, so it surfaces as
        // ApiNetworkException.
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(QCborValue::Null));
        HTTPClient http(core, 1);
        try {
            if (method == QLatin1String("POST"))
                awaitTask(http.post(QStringLiteral("/api/v1/auth/login"), "{}"));
            else
                awaitTask(http.request(method, QStringLiteral("/api/v1/ai/model-level"), "{}"));
            // Reached only if the call returned normally instead of throwing.
            QFAIL("expected a transport failure");
        } catch (const ApiNetworkException& e) {
            // The user-facing text is generic, while cause keeps the technical reason.
            QCOMPARE(e.toString(),
                     QStringLiteral(
                         "Network connection issue. Please check your connection and try again later."));
            QCOMPARE(e.cause, QStringLiteral("native API returned null"));
        }
        QCOMPARE(core->callCount(QStringLiteral("httpRequest")), 1);
    }

    void channelFailuresAreLogged_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("line");
        // Each expected line stops at "elapsed=" because the time varies, and filter matches
        // substrings. Only platform errors add code and msg.
        QTest::newRow("missing") << int(NativeChannelError::Kind::MissingImplementation)
                                 << "[api] invoke missing plugin: method=httpRequest path=/api/v1/p elapsed=";
        QTest::newRow("platform")
            << int(NativeChannelError::Kind::Platform)
            << "[api] invoke platform error: method=httpRequest path=/api/v1/p code=E msg=M elapsed=";
        QTest::newRow("timeout") << int(NativeChannelError::Kind::Timeout)
                                 << "[api] invoke timeout: method=httpRequest path=/api/v1/p elapsed=";
    }
    void channelFailuresAreLogged()
    {
        QFETCH(int, kind);
        QFETCH(QString, line);
        core->pushError(
            QStringLiteral("httpRequest"),
            NativeChannelError(NativeChannelError::Kind(kind), QStringLiteral("E"), QStringLiteral("M")));
        HTTPClient http(core, 1);
        QVERIFY_THROWS_EXCEPTION(ApiNetworkException, awaitTask(http.post(QStringLiteral("/api/v1/p"), {})));
        // On failure, every captured line is printed to show what was logged instead.
        QVERIFY2(!apiLines().filter(line).isEmpty(), qPrintable(apiLines().join('\n')));
        QVERIFY(!apiLines()
                     .filter(QStringLiteral("[api] invoke start: method=httpRequest path=/api/v1/p"))
                     .isEmpty());
    }

    void successLogsEnvelopeSizeNotBody()
    {
        // The envelope is 2 status bytes plus the 11-byte "secret-body", giving the 13B expected
        // in the log line.
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(200, "secret-body")));
        HTTPClient http(core, 1);
        awaitTask(
            http.post(QStringLiteral("/api/v1/p"), "password=hunter2", {{"Authorization", "Bearer tok"}}));
        // The anchored regex demands the whole line match, with elapsed given as whole
        // milliseconds.
        QVERIFY(
            !apiLines()
                 .filter(QRegularExpression(
                     "^\\[api\\] invoke ok: method=httpRequest path=/api/v1/p envelope=13B elapsed=\\d+ms$"))
                 .isEmpty());
        // Neither the response body nor the request body nor the bearer token may appear in any
        // logged line.
        const QString all = apiLines().join('\n');
        QVERIFY(!all.contains(QStringLiteral("secret-body")));
        QVERIFY(!all.contains(QStringLiteral("hunter2")));
        QVERIFY(!all.contains(QStringLiteral("tok")));
    }

    void twoInvalidAuthRepliesEndTheSessionOnceAndBothCallersGetTheirReply()
    {
        AppState::instance().authToken = QStringLiteral("signed-in");
        int handlerRuns = 0;
        int handlersFinished = 0;
        // The handler sleeps so that it is still running when the second 401 is handled; the two
        // counters reveal a second run.
        SessionManager::instance().onSessionInvalidated = [&](QString) -> QCoro::Task<> {
            ++handlerRuns;
            co_await sleepFor(10);
            ++handlersFinished;
        };
        // setResult serves the same 401 invalid_auth reply to both requests.
        core->setResult(QStringLiteral("httpRequest"),
                        QCborValue(envelope(401, R"({"error":"invalid_auth"})")));
        HTTPClient http(core, 1);
        // Both tasks are created before either is awaited, so their replies are handled together.
        auto first = http.get(QStringLiteral("/api/v1/me"));
        auto second = http.get(QStringLiteral("/api/v1/devices"));
        // Callers still receive the 401 response itself, not an exception.
        QCOMPARE(awaitTask(std::move(first)).statusCode, 401);
        QCOMPARE(awaitTask(std::move(second)).statusCode, 401);
        // QTRY_COMPARE spins the event loop until the handler's 10 ms sleep ends, or the macro
        // times out.
        QTRY_COMPARE(handlersFinished, 1);
        QCOMPARE(handlerRuns, 1);
        // Cleared before the captured counters go out of scope.
        SessionManager::instance().onSessionInvalidated = {};
        QVERIFY(!AppState::instance().authToken);
        // Only the /api/v1/me request logs the invalidation line, and only once.
        QCOMPARE(
            apiLines()
                .filter(QStringLiteral("[api] invalid_auth on httpRequest /api/v1/me — invalidating session"))
                .size(),
            1);
    }
};

// Builds main around QCoreApplication, which provides the event loop that timers and coroutines
// need without a GUI.
QTEST_GUILESS_MAIN(TestApiClients)
#include "tst_api_clients.moc"
