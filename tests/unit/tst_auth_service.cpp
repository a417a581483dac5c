/*
 * Exercises the authentication service directly: the request each operation posts, how refusals
 * and malformed replies become exceptions, and what gets logged. It also covers how stored tokens
 * are loaded, checked against a fake clock, cleared and read back as user details. Each test
 * builds a fresh service over a new fake channel, the in-memory secure store and the clock, which
 * init sets to a fixed second. The service's log lines are captured by a global message handler
 * that keeps only its category. runOperation maps a row's operation name onto one service call, so
 * data-driven tests cover every endpoint with the same test body.
 */
#include "services/app_state.h"
#include "services/auth_service.h"
#include "services/jwt_claims.h"
#include "support/fake_clock.h"
#include "support/fake_native_channel.h"
#include "support/fake_stores.h"
#include "support/jwt_token.h"
#include "support/qcoro_test.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// The current time in seconds. init sets the fake clock to it in milliseconds, and the expiry rows
// are built relative to it.
constexpr qint64 nowSeconds = 1'800'000'000;

// A function-local static, so the free message handler can append to it; init clears it before
// each test.
QStringList& authLines()
{
    static QStringList lines;
    return lines;
}
// Installed as the message handler in init. It keeps messages logged under the AuthService
// category, of any type, and drops all others, so unrelated output never reaches the comparisons.
void captureAuth(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (QLatin1String(context.category) == QLatin1String("AuthService"))
        authLines() << message;
}

// Sample credentials. The logging check makes sure none of these, nor the token, appears in any
// captured line.
const QString email = QStringLiteral("alice@example.com");
const QString password = QStringLiteral("pa55-word-secret");
const QString code = QStringLiteral("493817");

// Runs one operation by name; yields the returned token, or an empty text for operations without one.
QCoro::Task<QString> runOperation(AuthService& auth, QString operation)
{
    // The three login forms differ only in the code: given, an empty text, or left out.
    if (operation == "login")
        co_return co_await auth.login(email, password, code);
    if (operation == "loginEmptyCode")
        co_return co_await auth.login(email, password, QString(""));
    if (operation == "loginNoCode")
        co_return co_await auth.login(email, password);
    // Operations that yield no token fall through to the null text returned at the end; a name
    // matching no branch aborts the run.
    if (operation == "register")
        co_await auth.registerAccount(email, password);
    else if (operation == "verifyEmail")
        co_return co_await auth.verifyEmail(email, code);
    else if (operation == "resendCodeRegister")
        co_await auth.resendCode(email, VerifyPurpose::register_);
    else if (operation == "resendCodeReset")
        co_await auth.resendCode(email, VerifyPurpose::reset);
    else if (operation == "forgotPassword")
        co_await auth.forgotPassword(email);
    else if (operation == "verifyResetCode")
        co_await auth.verifyResetCode(email, code);
    else if (operation == "resetPassword")
        co_await auth.resetPassword(email, code, password);
    else
        qFatal("unknown operation");
    // Reached by every operation that returns no token.
    co_return QString();
}
} // namespace

// Holds one fake channel per test, recreated in init so recorded calls and queued results never
// carry over. The store and clock are reused and reset field by field.
class TestAuthService : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeNativeChannel> core;
    InMemorySecureStore store;
    FakeClock clock;

    // Builds the service by value on each call. The store and clock are passed by address, so the
    // test sees what the service writes and controls the time it reads.
    AuthService service() { return AuthService(HTTPClient(core, 1), &store, &clock); }

private Q_SLOTS:
    // Reinstalls the capture handler before each test; cleanup restores the default handler.
    void init()
    {
        AppState::instance().reset();
        AppState::instance().deviceAuth = QStringLiteral("device-secret");
        core = std::make_shared<FakeNativeChannel>();
        store.values.clear();
        store.unreadable.clear();
        store.failAll = false;
        clock.ms = nowSeconds * 1000;
        authLines().clear();
        qInstallMessageHandler(captureAuth);
    }
    void cleanup() { qInstallMessageHandler(nullptr); }

    void requests_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("logs");

        const QString e = email, p = password, c = code;
        const QString m = QStringLiteral("a***@example.com"); // the address as the log shows it
        // The 12 counts the wrapper around the token: ten characters before it and two after.
        const QString replyLen = QString::number(sessionToken().size() + 12); // {"token":"…"}
        const QString tokenLen = QString::number(sessionToken().size());
        // Every row logs the address masked. Login and register rows also log the body length, and
        // only login rows add the stored-token line with the token's length.
        QTest::newRow("login with a code")
            << "login"
            << "/api/v1/auth/login"
            << QStringLiteral(R"({"email":"%1","password":"%2","totp_code":"%3"})").arg(e, p, c)
            << QStringList{"[auth] login start: email=" + m,
                           "[auth] login response: status=200 body_len=" + replyLen,
                           "[auth] login token stored (len=" + tokenLen + ")"};
        // An empty code is left out of the body just like a missing one.
        QTest::newRow("login with an empty code sends no totp_code")
            << "loginEmptyCode"
            << "/api/v1/auth/login" << QStringLiteral(R"({"email":"%1","password":"%2"})").arg(e, p)
            << QStringList{"[auth] login start: email=" + m,
                           "[auth] login response: status=200 body_len=" + replyLen,
                           "[auth] login token stored (len=" + tokenLen + ")"};
        QTest::newRow("login without a code")
            << "loginNoCode"
            << "/api/v1/auth/login" << QStringLiteral(R"({"email":"%1","password":"%2"})").arg(e, p)
            << QStringList{"[auth] login start: email=" + m,
                           "[auth] login response: status=200 body_len=" + replyLen,
                           "[auth] login token stored (len=" + tokenLen + ")"};
        // The register row reuses the token reply, so its logged body length matches the login
        // rows.
        QTest::newRow("register") << "register"
                                  << "/api/v1/auth/register"
                                  << QStringLiteral(R"({"email":"%1","password":"%2"})").arg(e, p)
                                  << QStringList{"[auth] register start: email=" + m,
                                                 "[auth] register response: status=200 body_len=" + replyLen};
        QTest::newRow("verifyEmail") << "verifyEmail"
                                     << "/api/v1/auth/verify-email"
                                     << QStringLiteral(R"({"email":"%1","code":"%2"})").arg(e, c)
                                     << QStringList{"[auth] verifyEmail start: email=" + m,
                                                    "[auth] verifyEmail response: status=200"};
        QTest::newRow("resendCode register")
            << "resendCodeRegister"
            << "/api/v1/auth/resend-code" << QStringLiteral(R"({"email":"%1","purpose":"register"})").arg(e)
            << QStringList{"[auth] resendCode start: email=" + m + " purpose=register",
                           "[auth] resendCode response: status=200"};
        QTest::newRow("resendCode reset")
            << "resendCodeReset"
            << "/api/v1/auth/resend-code" << QStringLiteral(R"({"email":"%1","purpose":"reset"})").arg(e)
            << QStringList{"[auth] resendCode start: email=" + m + " purpose=reset",
                           "[auth] resendCode response: status=200"};
        QTest::newRow("forgotPassword")
            << "forgotPassword"
            << "/api/v1/auth/forgot-password" << QStringLiteral(R"({"email":"%1"})").arg(e)
            << QStringList{"[auth] forgotPassword start: email=" + m,
                           "[auth] forgotPassword response: status=200"};
        QTest::newRow("verifyResetCode")
            << "verifyResetCode"
            << "/api/v1/auth/verify-reset-code" << QStringLiteral(R"({"email":"%1","code":"%2"})").arg(e, c)
            << QStringList{"[auth] verifyResetCode start: email=" + m,
                           "[auth] verifyResetCode response: status=200"};
        QTest::newRow("resetPassword")
            << "resetPassword"
            << "/api/v1/auth/reset-password"
            << QStringLiteral(R"({"email":"%1","code":"%2","new_password":"%3"})").arg(e, c, p)
            << QStringList{"[auth] resetPassword start: email=" + m,
                           "[auth] resetPassword response: status=200"};
    }
    void requests()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(QStringList, logs);

        const QString token = sessionToken();
        // The same token reply answers every operation; operations that read no token ignore it.
        core->pushResult(QStringLiteral("httpRequest"),
                         QCborValue(envelope(200, tokenReply(token))));
        auto auth = service();
        awaitTask(runOperation(auth, operation));

        QCOMPARE(core->callCount(QStringLiteral("httpRequest")), 1);
        const QCborMap record = core->callsOf(QStringLiteral("httpRequest")).at(0).args.toMap();
        QCOMPARE(record.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        QCOMPARE(record.value(QStringLiteral("path")).toString(), path);
        // Bodies are compared as JSON objects, so key order and spacing do not matter.
        QCOMPARE(QJsonDocument::fromJson(record.value(QStringLiteral("body")).toByteArray()).object(),
                 QJsonDocument::fromJson(body.toUtf8()).object());
        // The device secret and nothing else: never a bearer token.
        const QCborMap headers = record.value(QStringLiteral("headers")).toMap();
        QCOMPARE(headers.size(), 1);
        QCOMPARE(headers.value(QStringLiteral("X-Device-Auth")).toString(), QStringLiteral("device-secret"));

        // Log lines are compared in full and in order.
        QCOMPARE(authLines(), logs);
        // Also checks that no password, code, token or unmasked address appears in any line, and
        // prints the offending line on failure.
        for (const QString& line : authLines()) {
            QVERIFY2(!line.contains(password) && !line.contains(code) && !line.contains(token) &&
                         !line.contains(email),
                     qPrintable(line));
        }
        // Neither sign-in operation touches the session itself.
        QVERIFY(!AppState::instance().authToken);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        const QString generic = QStringLiteral("Something went wrong. Please try again.");
        // Known error codes come back verbatim as the exception message.
        QTest::newRow("login 400 totp_required")
            << "login" << 400 << QByteArray(R"({"error":"totp_required"})") << "totp_required";
        QTest::newRow("login 500 HTML") << "login" << 500 << QByteArray("<html>error</html>") << generic;
        // A sentence in the error field is passed through unchanged.
        QTest::newRow("verifyEmail sentence")
            << "verifyEmail" << 400 << QByteArray(R"({"error":"invalid or expired code"})")
            << "invalid or expired code";
        // A null error, a numeric error, an array body or an empty body all give the generic
        // sentence.
        QTest::newRow("register error null")
            << "register" << 409 << QByteArray(R"({"error":null})") << generic;
        QTest::newRow("forgotPassword error a number")
            << "forgotPassword" << 400 << QByteArray(R"({"error":3})") << generic;
        QTest::newRow("resetPassword body an array")
            << "resetPassword" << 400 << QByteArray(R"(["x"])") << generic;
        QTest::newRow("verifyResetCode empty body") << "verifyResetCode" << 403 << QByteArray() << generic;
        QTest::newRow("resendCode invalid_auth")
            << "resendCodeReset" << 401 << QByteArray(R"({"error":"invalid_auth"})") << "invalid_auth";
        // Only 2xx counts as success: a 302 that carries a token is still a refusal.
        QTest::newRow("redirect is not success")
            << "login" << 302 << QByteArray(R"({"token":"tok"})") << generic;
    }
    void refusals()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(status, body)));
        auto auth = service();
        // The operation must throw; reaching QFAIL means it returned normally.
        try {
            awaitTask(runOperation(auth, operation));
            QFAIL("the operation should have failed");
        } catch (const AuthException& e) {
            QCOMPARE(e.message, message);
            // toString puts the class name before the message.
            QCOMPARE(e.toString(), QStringLiteral("AuthException: ") + message);
        }
        // A refusal stores nothing at all.
        QVERIFY(store.values.isEmpty());
    }

    void noDeviceSecretSendsNothing_data()
    {
        QTest::addColumn<QString>("device");
        QTest::newRow("none") << QString();
        QTest::newRow("empty") << QString("");
    }
    void noDeviceSecretSendsNothing()
    {
        // The null row leaves the secret unset, and the empty row sets an empty text; both must be
        // treated alike.
        QFETCH(QString, device);
        AppState::instance().deviceAuth.reset();
        if (!device.isNull())
            AppState::instance().deviceAuth = device;
        auto auth = service();
        // Seven operations are tried on the same service. Each must throw device_not_initialized,
        // and the final check shows none of them reached the channel.
        for (const QString op : {"login", "register", "verifyEmail", "resendCodeReset", "forgotPassword",
                                 "verifyResetCode", "resetPassword"}) {
            try {
                awaitTask(runOperation(auth, op));
                QFAIL("the operation should have failed");
            } catch (const AuthException& e) {
                QCOMPARE(e.message, QStringLiteral("device_not_initialized"));
            }
        }
        QCOMPARE(core->calls().size(), 0);
    }

    void transportFailureIsNotRetried()
    {
        // Every httpRequest fails with a missing-implementation error, which the service raises as
        // a network exception.
        core->setError(QStringLiteral("httpRequest"),
                       NativeChannelError(NativeChannelError::Kind::MissingImplementation));
        auto auth = service();
        QVERIFY_THROWS_EXCEPTION(ApiNetworkException, awaitTask(auth.login(email, password)));
        // Only one call was made: the failed request is not sent again.
        QCOMPARE(core->callCount(QStringLiteral("httpRequest")), 1);
    }

    void signInReply_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted"); // else: a format error, nothing stored
        const QByteArray good = sessionToken().toUtf8();
        const auto reply = [](const QByteArray& token) { return tokenReply(QString::fromUtf8(token)); };
        QTest::newRow("login token") << "login" << reply(good) << true;
        QTest::newRow("verifyEmail token") << "verifyEmail" << reply(good) << true;
        QTest::newRow("login without token") << "login" << QByteArray(R"({"ok":true})") << false;
        QTest::newRow("verifyEmail without token") << "verifyEmail" << QByteArray("{}") << false;
        // An empty token, a null token or a numeric token is rejected as a format error.
        QTest::newRow("login token empty") << "login" << reply("") << false;
        QTest::newRow("verifyEmail token empty") << "verifyEmail" << reply("") << false;
        QTest::newRow("login token null") << "login" << QByteArray(R"({"token":null})") << false;
        QTest::newRow("login token a number") << "login" << QByteArray(R"({"token":7})") << false;
        // A token must split into three parts, its claims must parse as JSON, and it must carry a
        // numeric exp; each of the following rows breaks one of these.
        QTest::newRow("login token not three parts") << "login" << reply("a.b") << false;
        QTest::newRow("login claims not JSON") << "login" << reply("a.b.c") << false;
        QTest::newRow("login token without expiry")
            << "login" << reply(tokenWith(R"({"sub":"a@b.c"})").toUtf8()) << false;
        QTest::newRow("login expiry a text")
            << "login" << reply(tokenWith(R"({"exp":"1900000000"})").toUtf8()) << false;
        QTest::newRow("login body not JSON") << "login" << QByteArray("ok") << false;
        QTest::newRow("verifyEmail body an array") << "verifyEmail" << QByteArray("[]") << false;
    }
    void signInReply()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        // A previous token is stored first. A rejected reply must leave it untouched, and an
        // accepted one must overwrite it.
        store.values.insert(QStringLiteral("auth_token"), QStringLiteral("previous"));
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(200, body)));
        auto auth = service();
        if (!accepted) {
            QVERIFY_THROWS_EXCEPTION(JsonFormatError, awaitTask(runOperation(auth, operation)));
            QCOMPARE(store.values.value(QStringLiteral("auth_token")), QStringLiteral("previous"));
        } else {
            // verifyEmail, like login, both returns the token and stores it.
            QCOMPARE(awaitTask(runOperation(auth, operation)), sessionToken());
            QCOMPARE(store.values.value(QStringLiteral("auth_token")), sessionToken());
        }
    }

    void loadToken_data()
    {
        QTest::addColumn<QString>(
            "stored"); // null: nothing stored; "UNREADABLE": an entry that cannot be read
        QTest::addColumn<bool>("returned");
        QTest::addColumn<bool>("logsCleared");
        // Expiry is strict: an exp one second after now is valid, while an exp equal to now is
        // already expired and gets cleared.
        QTest::newRow("valid for one more second")
            << tokenWith("{\"exp\":" + QByteArray::number(nowSeconds + 1) + "}") << true << false;
        QTest::newRow("exp is the current second")
            << tokenWith("{\"exp\":" + QByteArray::number(nowSeconds) + "}") << false << true;
        QTest::newRow("expired") << tokenWith("{\"exp\":1}") << false << true;
        QTest::newRow("two parts only") << QStringLiteral("eyJleHAiOjE5MDAwMDAwMDB9.sig") << false << true;
        QTest::newRow("no exp") << tokenWith(R"({"sub":"a@b"})") << false << true;
        QTest::newRow("exp null") << tokenWith(R"({"exp":null})") << false << true;
        QTest::newRow("exp a text") << tokenWith(R"({"exp":"1900000000"})") << false << true;
        // A fractional exp is rejected even though it lies in the future.
        QTest::newRow("exp fractional") << tokenWith(R"({"exp":1900000000.5})") << false << true;
        QTest::newRow("claims not Base64") << QStringLiteral("a.***.c") << false << true;
        // Empty stored text is treated as invalid and cleared. Having no entry at all logs
        // nothing.
        QTest::newRow("empty text") << QString("") << false << true;
        QTest::newRow("nothing stored") << QString() << false << false;
        // An entry that cannot be read is also cleared and logged.
        QTest::newRow("unreadable entry") << QStringLiteral("UNREADABLE") << false << true;
    }
    void loadToken()
    {
        QFETCH(QString, stored);
        QFETCH(bool, returned);
        QFETCH(bool, logsCleared);
        // The marker makes the key fail to read instead of storing text under it.
        if (stored == QLatin1String("UNREADABLE"))
            store.unreadable << QStringLiteral("auth_token");
        else if (!stored.isNull())
            store.values.insert(QStringLiteral("auth_token"), stored);
        auto auth = service();
        const auto token = awaitTask(auth.loadToken());
        QCOMPARE(token.has_value(), returned);
        if (returned)
            QCOMPARE(*token, stored);
        // The entry remains only when the token is returned; every rejected token is deleted from
        // the store.
        QCOMPARE(awaitTask(store.contains(QStringLiteral("auth_token"))), returned);
        // Only rows marked as cleared log, and they log exactly one line.
        QCOMPARE(authLines(),
                 logsCleared ? QStringList{"[auth] stored token expired, cleared"} : QStringList{});
    }

    void clearTokenEndsSessionAndDeletesOnlyTheToken()
    {
        AppState::instance().authToken = QStringLiteral("a.b.c");
        store.values.insert(QStringLiteral("auth_token"), QStringLiteral("a.b.c"));
        // An unrelated secret entry must survive the clear.
        store.values.insert(QStringLiteral("device_secret_v2"), QStringLiteral("d"));
        auto auth = service();
        awaitTask(auth.clearToken());
        QVERIFY(!AppState::instance().authToken);
        QCOMPARE(store.values.keys(), QStringList{"device_secret_v2"});
    }

    void claims_data()
    {
        QTest::addColumn<QString>("token"); // null: signed out
        QTest::addColumn<QString>("claimedEmail"); // null: none
        QTest::addColumn<QString>("name");  // null: none
        // The email is the sub claim unchanged. The display name is the part before the first at
        // sign, with its first letter upper-cased.
        QTest::newRow("lower-case local part")
            << tokenWith(R"({"sub":"alice@example.com"})") << "alice@example.com"
            << "Alice";
        // There is no name when that part is empty, as with a leading at sign or an empty sub.
        QTest::newRow("begins with the at sign")
            << tokenWith(R"({"sub":"@example.com"})") << "@example.com" << QString();
        QTest::newRow("no at sign") << tokenWith(R"({"sub":"bob"})") << "bob"
                                    << "Bob";
        QTest::newRow("several at signs: up to the first") << tokenWith(R"({"sub":"x@y@z"})") << "x@y@z"
                                                           << "X";
        // Upper-casing also applies to letters outside ASCII.
        QTest::newRow("non-ASCII first letter")
            << tokenWith(R"({"sub":"élodie@example.com"})") << QStringLiteral("élodie@example.com")
            << QStringLiteral("Élodie");
        // Only the first letter changes; the rest keeps its case.
        QTest::newRow("rest kept as is") << tokenWith(R"({"sub":"mARY.ann@x"})") << "mARY.ann@x"
                                         << "MARY.ann";
        QTest::newRow("empty sub") << tokenWith(R"({"sub":""})") << "" << QString();
        // There is no email when sub is missing or not text, when the text is not a token, or when
        // signed out.
        QTest::newRow("no sub") << tokenWith(R"({"uuid":"u"})") << QString() << QString();
        QTest::newRow("sub a number") << tokenWith(R"({"sub":5})") << QString() << QString();
        QTest::newRow("not a token") << QStringLiteral("garbage") << QString() << QString();
        QTest::newRow("signed out") << QString() << QString() << QString();
    }
    void claims()
    {
        QFETCH(QString, token);
        QFETCH(QString, claimedEmail);
        QFETCH(QString, name);
        // The null row leaves the token unset, since init reset app state.
        if (!token.isNull())
            AppState::instance().authToken = token;
        // Both getters are static and read the current token from app state, not from the store.
        const auto currentEmail = AuthService::currentUserEmail();
        QCOMPARE(currentEmail.has_value(), !claimedEmail.isNull());
        if (currentEmail)
            QCOMPARE(*currentEmail, claimedEmail);
        const auto displayName = AuthService::currentUserDisplayName();
        QCOMPARE(displayName.has_value(), !name.isNull());
        if (displayName)
            QCOMPARE(*displayName, name);
    }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestAuthService)
#include "tst_auth_service.moc"
