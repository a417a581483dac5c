/*
 * Drives UserDynamicConfigService against a fake native channel, an in-memory preference store and
 * a fake clock. Its log output is captured by category to check which failures get reported. The
 * tests cover: reading a user id from a token's claims, applying and caching a refresh reply,
 * sending session headers, the retry on a transport failure, the 30-second throttle on unforced
 * refreshes, sharing one running refresh among callers, and dropping a reply when the session has
 * changed. They also cover loading and clearing the cached copy kept under
 * "user_dynamic_config:<user id>".
 */
#include "services/app_state.h"
#include "services/user_dynamic_config_service.h"
#include "support/fake_clock.h"
#include "support/fake_native_channel.h"
#include "support/fake_stores.h"
#include "support/jwt_token.h"
#include "support/qcoro_test.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// The fake clock starts at this second. Every expiry in the rows is measured against it, so
// 1900000000 is in the future and 5 is in the past.
constexpr qint64 nowSeconds = 1'800'000'000;

// Both tokens carry a uuid claim, so their user ids are "user-a" and "user-b", the suffixes of
// their cache keys.
const QString userA = tokenWith(R"({"uuid":"user-a","sub":"a@example.com","exp":1900000000})");
const QString userB = tokenWith(R"({"uuid":"user-b","sub":"b@example.com","exp":1900000000})");

QStringList& configLines()
{
    // Static so that the free-function message handler can reach it. init() empties it before each
    // test.
    static QStringList lines;
    return lines;
}
void captureConfig(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // Only messages in the service's logging category are kept. While this handler is installed,
    // every other message is dropped rather than printed.
    if (QLatin1String(context.category) == QLatin1String("UserDynamicConfigService"))
        configLines() << message;
}
} // namespace

class TestUserDynamicConfigService : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeNativeChannel> core;
    InMemoryPreferenceStore prefs;
    FakeClock clock;
    std::unique_ptr<UserDynamicConfigService> service;

    void signIn(const QString& token)
    {
        AppState::instance().authToken = token;
        AppState::instance().deviceAuth = QStringLiteral("device-secret");
    }
    int requests() const { return core->callCount(QStringLiteral("httpRequest")); }

private Q_SLOTS:
    void init()
    {
        // Order matters: the service is built after the fake channel, store and clock are fresh.
        // The capture is cleared and installed last, so nothing from setup is counted.
        AppState::instance().reset();
        core = std::make_shared<FakeNativeChannel>();
        prefs.values.clear();
        prefs.failWrites = false;
        clock.ms = nowSeconds * 1000;
        service = std::make_unique<UserDynamicConfigService>(HTTPClient(core, 1), &prefs, &clock);
        configLines().clear();
        qInstallMessageHandler(captureConfig);
    }
    void cleanup()
    {
        // The handler is removed before the check, so a failing check is printed normally. Each
        // test must leave no refresh still running.
        qInstallMessageHandler(nullptr);
        QVERIFY(!service->isRefreshing());
        service.reset();
    }

    void userId_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("expected"); // null: none
        QTest::newRow("uuid") << userA << "user-a";
        QTest::newRow("empty uuid falls back to sub")
            << tokenWith(R"({"uuid":"","sub":"s@example.com"})") << "s@example.com";
        QTest::newRow("uuid not a text falls back to sub") << tokenWith(R"({"uuid":7,"sub":"s"})") << "s";
        QTest::newRow("neither claim") << tokenWith(R"({"exp":1})") << QString();
        QTest::newRow("empty sub and no uuid") << tokenWith(R"({"sub":""})") << QString();
        QTest::newRow("two parts") << QStringLiteral("a.b") << QString();
        QTest::newRow("claims not Base64") << QStringLiteral("a.!!!.c") << QString();
        QTest::newRow("claims not an object") << tokenWith("[1]") << QString();
        QTest::newRow("empty token") << QString("") << QString();
    }
    void userId()
    {
        QFETCH(QString, token);
        QFETCH(QString, expected);
        // A missing user id becomes a null QString through value_or, matching the null "expected"
        // rows.
        QCOMPARE(UserDynamicConfigService::userIdFromToken(token).value_or(QString()), expected);
    }

    void refreshReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("carrier"); // expected wire text in AppState afterwards
        QTest::addColumn<QString>("cached");  // expected cache entry for user-a, empty: none
        QTest::addColumn<QString>("logLine"); // expected start of a log line, empty: none

        // AppState starts with quic, so "http2" below means the reply changed it.
        QTest::newRow("quic with blanks and capitals")
            << 200 << QByteArray(R"({"vless_carrier":"QUIC ","expires_at":1900000000})") << "quic"
            << R"({"expires_at":1900000000,"vless_carrier":"quic"})" << QString();
        QTest::newRow("carrier missing gives http2")
            << 200 << QByteArray(R"({"expires_at":1900000000})") << "http2"
            << R"({"expires_at":1900000000,"vless_carrier":"http2"})" << QString();
        QTest::newRow("carrier a number gives http2")
            << 200 << QByteArray(R"({"vless_carrier":5,"expires_at":1900000000})") << "http2"
            << R"({"expires_at":1900000000,"vless_carrier":"http2"})" << QString();
        // Unlike a cached copy, a fresh reply is applied and cached even when its expiry has
        // passed. "h3" is not a known carrier, so it becomes http2.
        QTest::newRow("expiry already past is still applied")
            << 200 << QByteArray(R"({"vless_carrier":"h3","expires_at":5})") << "http2"
            << R"({"expires_at":5,"vless_carrier":"http2"})" << QString();
        // A zero, absent or null expiry makes the reply ignored silently: no carrier change, no
        // cache entry, no log line.
        QTest::newRow("expires_at 0 changes nothing")
            << 200 << QByteArray(R"({"expires_at":0,"vless_carrier":"http2"})") << "quic" << QString()
            << QString();
        QTest::newRow("expires_at absent changes nothing")
            << 200 << QByteArray(R"({"vless_carrier":"http2"})") << "quic" << QString() << QString();
        QTest::newRow("expires_at null changes nothing")
            << 200 << QByteArray(R"({"expires_at":null,"vless_carrier":"http2"})") << "quic" << QString()
            << QString();
        // A text or fractional expiry counts as a malformed reply and is logged as a refresh
        // error. An array body, by contrast, is ignored without a log.
        QTest::newRow("expires_at a text is an error")
            << 200 << QByteArray(R"({"expires_at":"1900000000","vless_carrier":"http2"})") << "quic"
            << QString() << "[dynamic-config] refresh error";
        QTest::newRow("expires_at fractional is an error")
            << 200 << QByteArray(R"({"expires_at":1900000000.5,"vless_carrier":"http2"})") << "quic"
            << QString() << "[dynamic-config] refresh error";
        QTest::newRow("body an array") << 200 << QByteArray("[]") << "quic" << QString() << QString();
        QTest::newRow("body not JSON")
            << 200 << QByteArray("<html>") << "quic" << QString() << "[dynamic-config] refresh error";
        // Any status other than success is logged with its code and the body is not used, even
        // when it holds a valid config.
        QTest::newRow("status 500") << 500
                                    << QByteArray(R"({"vless_carrier":"http2","expires_at":1900000000})")
                                    << "quic" << QString() << "[dynamic-config] refresh failed status=500";
        QTest::newRow("status 401") << 401 << QByteArray(R"({"error":"other"})") << "quic" << QString()
                                    << "[dynamic-config] refresh failed status=401";
    }
    void refreshReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, carrier);
        QFETCH(QString, cached);
        QFETCH(QString, logLine);

        signIn(userA);
        // Starting from quic lets a reply that yields http2 show up as a change.
        AppState::instance().vlessCarrier = VlessCarrier::quic;
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(status, body)));
        awaitTask(service->refresh(true));

        QCOMPARE(Carrier::wireValue(AppState::instance().vlessCarrier), carrier);
        const QVariant entry = prefs.value(QStringLiteral("user_dynamic_config:user-a"));
        if (cached.isEmpty()) {
            QVERIFY(!entry.isValid());
        } else {
            // The entry is compared as parsed JSON objects, so key order in the stored text does
            // not matter.
            QCOMPARE(QJsonDocument::fromJson(entry.toString().toUtf8()).object(),
                     QJsonDocument::fromJson(cached.toUtf8()).object());
        }
        if (logLine.isEmpty()) {
            QVERIFY2(configLines().isEmpty(), qPrintable(configLines().join('\n')));
        } else {
            QCOMPARE(configLines().size(), 1);
            QVERIFY2(configLines().at(0).startsWith(logLine), qPrintable(configLines().at(0)));
        }
    }

    void requestCarriesTokenAndDevice()
    {
        signIn(userA);
        // A 204 with no body is enough here; only the outgoing request is inspected.
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(204)));
        awaitTask(service->refresh());
        const QCborMap record = core->callsOf(QStringLiteral("httpRequest")).at(0).args.toMap();
        QCOMPARE(record.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
        QCOMPARE(record.value(QStringLiteral("path")).toString(),
                 QStringLiteral("/api/v1/user/dynamic-config"));
        const QCborMap headers = record.value(QStringLiteral("headers")).toMap();
        QCOMPARE(headers.value(QStringLiteral("Authorization")).toString(),
                 QStringLiteral("Bearer ") + userA);
        QCOMPARE(headers.value(QStringLiteral("X-Device-Auth")).toString(), QStringLiteral("device-secret"));
    }

    void transportFailureIsRetriedOnceThenLogged()
    {
        signIn(userA);
        AppState::instance().vlessCarrier = VlessCarrier::quic;
        // setError makes every httpRequest call fail, so the count of 2 shows exactly one retry.
        // The single log line shows only the final failure is reported.
        core->setError(QStringLiteral("httpRequest"),
                       NativeChannelError(NativeChannelError::Kind::MissingImplementation));
        awaitTask(service->refresh(true));
        QCOMPARE(requests(), 2);
        QCOMPARE(AppState::instance().vlessCarrier, VlessCarrier::quic);
        QCOMPARE(configLines().size(), 1);
        QVERIFY(configLines().at(0).startsWith(QStringLiteral("[dynamic-config] refresh error")));
    }

    void nothingRequestedWithoutSession_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("device");
        QTest::newRow("no token") << QString() << "device";
        QTest::newRow("empty token") << QString("") << "device";
        QTest::newRow("no device secret") << userA << QString();
        QTest::newRow("empty device secret") << userA << QString("");
    }
    void nothingRequestedWithoutSession()
    {
        QFETCH(QString, token);
        QFETCH(QString, device);
        // A null row value leaves the AppState field as reset() left it, while an empty string
        // sets it. Both must stop the request.
        if (!token.isNull())
            AppState::instance().authToken = token;
        if (!device.isNull())
            AppState::instance().deviceAuth = device;
        awaitTask(service->refresh(true));
        QCOMPARE(requests(), 0);
    }

    void unforcedRefreshIsThrottled()
    {
        signIn(userA);
        // One reply serves every call, since this test makes three requests.
        core->setResult(QStringLiteral("httpRequest"), QCborValue(envelope(204)));
        awaitTask(service->refresh());
        clock.advanceSeconds(29);
        awaitTask(service->refresh());
        QCOMPARE(requests(), 1);
        // The forced refresh also restarts the 30-second window: 29.999 s after it an unforced
        // call is skipped. At exactly 30 s it goes through, so the boundary is inclusive.
        awaitTask(service->refresh(true)); // forcing ignores the throttle
        QCOMPARE(requests(), 2);
        clock.advanceMs(29'999);
        awaitTask(service->refresh());
        QCOMPARE(requests(), 2);
        clock.advanceMs(1);
        awaitTask(service->refresh());
        QCOMPARE(requests(), 3);
    }

    void callersShareTheRunningRefresh()
    {
        signIn(userA);
        // The hang keeps the first request open, so the two later calls arrive while it runs. Even
        // the forced one must join it rather than send a second request.
        core->pushHang(QStringLiteral("httpRequest"));
        auto first = service->refresh();
        auto forced = service->refresh(true);
        auto unforced = service->refresh();
        QCOMPARE(requests(), 1);
        QVERIFY(service->isRefreshing());

        // Releasing the hang completes the one shared request. All three tasks then finish with
        // its result.
        core->releaseHangs(QCborValue(envelope(200, R"({"vless_carrier":"quic","expires_at":1900000000})")));
        awaitTask(std::move(first));
        awaitTask(std::move(forced));
        awaitTask(std::move(unforced));
        QCOMPARE(requests(), 1);
        QVERIFY(!service->isRefreshing());
        QCOMPARE(AppState::instance().vlessCarrier, VlessCarrier::quic);

        // Once it has finished, a forced refresh starts a new request.
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(204)));
        awaitTask(service->refresh(true));
        QCOMPARE(requests(), 2);
    }

    void replyForEndedSessionIsDropped()
    {
        // User A's refresh is still running when user B signs in: A's reply must neither set B's
        // carrier nor be cached under B's id, and B's forced refresh must still fetch B's own.
        signIn(userA);
        // http2 here means A's quic reply would visibly change the carrier if it were wrongly
        // applied.
        AppState::instance().vlessCarrier = VlessCarrier::http2;
        core->pushHang(QStringLiteral("httpRequest"));
        auto runningForA = service->refresh(true);
        AppState::instance().authToken = userB;
        core->pushResult(QStringLiteral("httpRequest"),
                         QCborValue(envelope(200, R"({"vless_carrier":"http2","expires_at":1900000001})")));
        // B's forced refresh cannot join A's request, which carries A's token. It waits and then
        // sends its own, hence the count of 2 only after both finish.
        auto forcedForB = service->refresh(true);
        QCOMPARE(requests(), 1); // one request at a time

        core->releaseHangs(QCborValue(envelope(200, R"({"vless_carrier":"quic","expires_at":1900000000})")));
        awaitTask(std::move(runningForA));
        awaitTask(std::move(forcedForB));
        QCOMPARE(requests(), 2);
        const auto second = core->callsOf(QStringLiteral("httpRequest")).at(1).args.toMap();
        QCOMPARE(
            second.value(QStringLiteral("headers")).toMap().value(QStringLiteral("Authorization")).toString(),
            QStringLiteral("Bearer ") + userB);
        QCOMPARE(AppState::instance().vlessCarrier, VlessCarrier::http2);
        QVERIFY(!prefs.contains(QStringLiteral("user_dynamic_config:user-a")));
        QCOMPARE(prefs.value(QStringLiteral("user_dynamic_config:user-b")).toString(),
                 QStringLiteral(R"({"expires_at":1900000001,"vless_carrier":"http2"})"));
    }

    void replyAfterSignOutIsDropped()
    {
        signIn(userA);
        core->pushHang(QStringLiteral("httpRequest"));
        auto running = service->refresh(true);
        // Clearing the token while the request runs must make its reply be discarded.
        AppState::instance().authToken.reset();
        core->releaseHangs(QCborValue(envelope(200, R"({"vless_carrier":"quic","expires_at":1900000000})")));
        awaitTask(std::move(running));
        // http2 is the carrier reset() leaves. Nothing was applied, and nothing was cached.
        QCOMPARE(AppState::instance().vlessCarrier, VlessCarrier::http2);
        QVERIFY(prefs.values.isEmpty());
    }

    void storeFailureKeepsAppliedCarrier()
    {
        signIn(userA);
        // The carrier is applied before the cache write fails. The failure is logged once as a
        // refresh error and the carrier is not rolled back.
        prefs.failWrites = true;
        core->pushResult(QStringLiteral("httpRequest"),
                         QCborValue(envelope(200, R"({"vless_carrier":"quic","expires_at":1900000000})")));
        awaitTask(service->refresh(true));
        QCOMPARE(AppState::instance().vlessCarrier, VlessCarrier::quic);
        QCOMPARE(configLines().size(), 1);
        QVERIFY(configLines().at(0).startsWith(QStringLiteral("[dynamic-config] refresh error")));
    }

    void loadCached_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("entry"); // null: no entry
        QTest::addColumn<QString>("carrier");
        QTest::addColumn<bool>("logsParseFailure");

        // One second after the fake clock's now, the smallest expiry that counts as still valid.
        const QString future = QString::number(nowSeconds + 1);
        QTest::newRow("valid copy") << userA << "user-a"
                                    << R"({"vless_carrier":"quic","expires_at":)" + future + "}"
                                    << "quic" << false;
        // An expiry equal to now is already stale: a cached copy is used only while its expiry
        // lies strictly after the current second.
        QTest::newRow("expires this very second")
            << userA << "user-a"
            << R"({"vless_carrier":"quic","expires_at":)" + QString::number(nowSeconds) + "}"
            << "http2" << false;
        QTest::newRow("expired copy") << userA << "user-a"
                                      << R"({"vless_carrier":"quic","expires_at":5})"
                                      << "http2" << false;
        // These magnitudes would not fit in a qint64 if multiplied by 1000 into milliseconds. The
        // rows expect the far-future copy to be used and the far-past one to be rejected.
        QTest::newRow("expiry beyond any date") << userA << "user-a"
                                                << R"({"vless_carrier":"quic","expires_at":191111111111111111})"
                                                << "quic" << false;
        QTest::newRow("expiry far before any date") << userA << "user-a"
                                                    << R"({"vless_carrier":"quic","expires_at":-191111111111111111})"
                                                    << "http2" << false;
        // A missing expiry, a missing or empty entry and an array entry all fall back to http2
        // without a log line. Only unparsable JSON and a text expiry are logged.
        QTest::newRow("no expiry") << userA << "user-a"
                                   << R"({"vless_carrier":"quic"})"
                                   << "http2" << false;
        QTest::newRow("no entry") << userA << "user-a" << QString() << "http2" << false;
        QTest::newRow("empty entry") << userA << "user-a" << QString("") << "http2" << false;
        QTest::newRow("entry an array") << userA << "user-a"
                                        << "[1]"
                                        << "http2" << false;
        QTest::newRow("entry not JSON") << userA << "user-a"
                                        << "{oops"
                                        << "http2" << true;
        QTest::newRow("expiry a text") << userA << "user-a"
                                       << R"({"vless_carrier":"quic","expires_at":"x"})"
                                       << "http2" << true;
        // The copy sits under user-a's key but B is signed in, so it must not be applied.
        QTest::newRow("other user's copy is not used")
            << userB << "user-a"
            << R"({"vless_carrier":"quic","expires_at":)" + future + "}"
            << "http2" << false;
        QTest::newRow("sub when uuid is empty")
            << tokenWith(R"({"uuid":"","sub":"s@example.com"})") << "s@example.com"
            << R"({"vless_carrier":"quic","expires_at":)" + future + "}"
            << "quic" << false;
        QTest::newRow("signed out") << QString() << "user-a"
                                    << R"({"vless_carrier":"quic","expires_at":)" + future + "}"
                                    << "http2" << false;
    }
    void loadCached()
    {
        QFETCH(QString, token);
        QFETCH(QString, key);
        QFETCH(QString, entry);
        QFETCH(QString, carrier);
        QFETCH(bool, logsParseFailure);

        if (!token.isNull())
            AppState::instance().authToken = token;
        // Start from the carrier that the expected result is not, so a no-op cannot pass.
        AppState::instance().vlessCarrier = carrier == "quic" ? VlessCarrier::http2 : VlessCarrier::quic;
        if (!entry.isNull())
            prefs.values.insert(QStringLiteral("user_dynamic_config:") + key, entry);
        awaitTask(service->loadCachedForCurrentUser());
        QCOMPARE(Carrier::wireValue(AppState::instance().vlessCarrier), carrier);
        QCOMPARE(configLines().size(), logsParseFailure ? 1 : 0);
        if (logsParseFailure)
            QVERIFY(configLines().at(0).startsWith(
                QStringLiteral("[dynamic-config] cached config parse failed: ")));
        // Loading the cached copy never reaches the network.
        QCOMPARE(requests(), 0);
    }

    void clearRemovesOnlyThatUsersCopy()
    {
        prefs.values.insert(QStringLiteral("user_dynamic_config:user-a"), QStringLiteral("{}"));
        prefs.values.insert(QStringLiteral("user_dynamic_config:user-b"), QStringLiteral("{}"));
        AppState::instance().vlessCarrier = VlessCarrier::quic;
        // The token is passed in rather than read from AppState, so no sign-in is needed. The
        // carrier goes back to http2 even though nothing was read.
        awaitTask(service->clearCachedForCurrentUser(userA));
        QCOMPARE(AppState::instance().vlessCarrier, VlessCarrier::http2);
        QCOMPARE(prefs.values.keys(), QStringList{"user_dynamic_config:user-b"});

        // A token without a user id still resets the carrier and removes nothing.
        AppState::instance().vlessCarrier = VlessCarrier::quic;
        awaitTask(service->clearCachedForCurrentUser(QStringLiteral("not-a-token")));
        QCOMPARE(AppState::instance().vlessCarrier, VlessCarrier::http2);
        QCOMPARE(prefs.values.size(), 1);
    }

    void refreshedCopyIsLoadedAfterRestart()
    {
        signIn(userA);
        core->pushResult(QStringLiteral("httpRequest"),
                         QCborValue(envelope(200, R"({"vless_carrier":"quic","expires_at":1900000000})")));
        awaitTask(service->refresh(true));
        AppState::instance().reset();
        signIn(userA);
        // A second service over the same store and a reset AppState stands for a fresh start, so
        // the carrier can come only from the entry the refresh cached.
        UserDynamicConfigService next(HTTPClient(core, 1), &prefs, &clock);
        awaitTask(next.loadCachedForCurrentUser());
        QCOMPARE(AppState::instance().vlessCarrier, VlessCarrier::quic);
    }
};

// Runs the tests under a non-GUI application object. None of them needs windows.
QTEST_GUILESS_MAIN(TestUserDynamicConfigService)
#include "tst_user_dynamic_config_service.moc"
