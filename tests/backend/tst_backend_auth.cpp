// The backend's device-secret, probe, page, mirror and authentication endpoints, spoken to over HTTP.

#include "backend_crypto.h"
#include "backend_harness.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {
// One password serves every account the tests create. Registration requires at least 8 characters,
// and this one passes, so any refusal a test sees comes from something else.
const QString kPassword = QStringLiteral("s3cret-pass");
QString path(const char* p)
{
    // Every endpoint path in these tests is plain ASCII, so decoding it as Latin-1 is exact.
    return QString::fromLatin1(p);
}
} // namespace

// All test functions share one backend process, so accounts, codes and mail from one test stay in
// place for the next. A test must use a fresh address (freshEmail) unless it wants that
// carried-over state.
class TestBackendAuth : public QObject {
    Q_OBJECT
private:
    BackendProcess m_backend;
    std::unique_ptr<BackendClient> m_client;
    // Device secret obtained once in initTestCase. Each authenticated auth call sends it, so those
    // calls pass the device check and reach the endpoint's own rules.
    QString m_device;
    int m_counter = 0;

    QString freshEmail() { return QStringLiteral("user%1@example.test").arg(++m_counter); }
    BackendClient& c() { return *m_client; }
    // Posts a JSON body with the shared device header attached, for auth endpoints that refuse
    // requests without device proof.
    Reply authPost(const char* p, const QJsonObject& body)
    {
        return c().post(path(p), body, c().device(m_device));
    }

private slots:
    void initTestCase()
    {
        // Prints the backend's captured output when start fails, so the cause is visible in the
        // test log.
        QVERIFY2(m_backend.start(), qPrintable(m_backend.output()));
        m_client = std::make_unique<BackendClient>(m_backend.baseUrl());
        // Later tests rely on this secret being valid, and deviceProofIsChecked's "valid" row uses
        // it directly.
        m_device = c().newDeviceSecret();
        QVERIFY(!m_device.isEmpty());
    }
    void cleanup()
    {
        // Runs after every test function. It sets the server clock offset back to zero so an
        // advanceClock call cannot expire secrets or codes in the tests that follow.
        c().post(path("/dev/clock"), {{QStringLiteral("offset_seconds"), 0}});
        // Also clears any injected faults, so each test starts from normal server behaviour.
        c().post(path("/dev/faults/clear"), {});
    }
    void cleanupTestCase() { QVERIFY(m_backend.stop()); }

    // Each row gives a path reachable without device or sign-in headers, with its expected status,
    // the prefix of its Content-Type and a fragment the body must contain.
    void unauthenticatedPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("contains");
        QTest::newRow("probe") << path("/api/v1/health") << 200 << QByteArray("application/json")
                               << QByteArray(R"({"ok":true})");
        QTest::newRow("home") << path("/") << 200 << QByteArray("text/html") << QByteArray("<html");
        QTest::newRow("terms") << path("/terms.html") << 200 << QByteArray("text/html")
                               << QByteArray("Terms of Use");
        QTest::newRow("privacy") << path("/privacy.html") << 200 << QByteArray("text/html")
                                 << QByteArray("Privacy Policy");
        QTest::newRow("unknown") << path("/api/v1/nothing") << 404 << QByteArray("application/json")
                                 << QByteArray(R"("error":"not_found")");
        // The query carries an encoded "<b>". The page must echo it escaped as "&lt;b&gt;", not as
        // markup.
        QTest::newRow("search escapes")
            << path("/search?q=%3Cb%3E") << 200 << QByteArray("text/html") << QByteArray("&lt;b&gt;");
    }
    void unauthenticatedPaths()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, contains);
        const Reply r = c().get(path);
        QCOMPARE(r.status, status);
        // startsWith, not equality, so a charset suffix such as "; charset=utf-8" after the media
        // type still passes.
        QVERIFY2(r.contentType.startsWith(contentType), r.contentType.constData());
        QVERIFY2(r.body.contains(contains), r.body.constData());
    }

    void wrongMethodIsRefused()
    {
        // The login route exists but accepts only POST. A GET must yield 405 rather than 404.
        const Reply r = c().get(path("/api/v1/auth/login"));
        QCOMPARE(r.status, 405);
        QCOMPARE(r.error(), QStringLiteral("method_not_allowed"));
    }

    void mirrorsServePublishedBlobs()
    {
        // The blob must be absent before publishing, so the later 200 proves the PUT created it.
        QCOMPARE(c().get(path("/mirror2/cfg.enc")).status, 404);
        // 4 header bytes plus 32 bytes of 0x01 gives 36 bytes. Byte 10 is then set to NUL so the
        // round trip proves binary data with an embedded zero comes back intact.
        QByteArray blob = "QVSG" + QByteArray(32, '\x01');
        blob[10] = '\0';
        QCOMPARE(c().call("PUT", path("/dev/mirror/2"), blob).status, 200);
        const Reply r = c().get(path("/mirror2/cfg.enc"));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, blob);
        // The published blob is stored as a file under the backend's data directory at
        // mirror2/cfg.enc.
        QVERIFY(QFile::exists(QDir(m_backend.dataDir()).filePath(QStringLiteral("mirror2/cfg.enc"))));
        // Publishing to slot 2 leaves slot 1 empty.
        QCOMPARE(c().get(path("/mirror1/cfg.enc")).status, 404);
        QCOMPARE(c().call("DELETE", path("/dev/mirror/2")).status, 200);
        // Deleting slot 2 makes its path return 404 again.
        QCOMPARE(c().get(path("/mirror2/cfg.enc")).status, 404);
    }

    void deviceSecretIsSignedOverPayloadCharacters()
    {
        const QString secret = c().newDeviceSecret();
        // The secret has the form payload.signature. lastIndexOf splits on the final dot, and dot
        // > 0 rejects a secret with no payload.
        const qsizetype dot = secret.lastIndexOf(QLatin1Char('.'));
        QVERIFY(dot > 0);
        const QByteArray payloadPart = secret.left(dot).toLatin1();
        QVERIFY(!payloadPart.contains('=')); // unpadded URL-safe Base64
        QByteArray signature, payload;
        // Ed25519 signatures are 64 bytes, so any other decoded length means a different scheme or
        // a corrupt token.
        QVERIFY(BackendCrypto::base64UrlDecode(secret.mid(dot + 1).toLatin1(), &signature));
        QVERIFY(BackendCrypto::base64UrlDecode(payloadPart, &payload));
        QCOMPARE(signature.size(), 64);
        // Verification is over the Base64 text of the payload, not the decoded JSON bytes. A
        // signature over the decoded bytes would fail here.
        QVERIFY(BackendCrypto::ed25519Verify(m_backend.publicKey(), payloadPart, signature));
        const QJsonObject claims = QJsonDocument::fromJson(payload).object();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const qint64 exp = qint64(claims.value(QStringLiteral("exp")).toDouble());
        // Expiry must be one year out: 365 × 86400 = 31,536,000 seconds after now, within 120 s to
        // allow for the request's round trip.
        QVERIFY(qAbs(exp - (now + 365 * 86400)) < 120);
        QVERIFY(qAbs(qint64(claims.value(QStringLiteral("iat")).toDouble()) - now) < 120);
        // The device id must be 32 characters long.
        QCOMPARE(claims.value(QStringLiteral("device_id")).toString().size(), 32);
        // Every request makes a new device.
        const QString other = c().newDeviceSecret();
        // The payload is placed between two filler segments, in the three-part shape of the tokens
        // passed to jwtClaims elsewhere in this file, so its claims can be read and compared.
        QVERIFY(jwtClaims(QStringLiteral("x.") + other.left(other.lastIndexOf(QLatin1Char('.'))) +
                          QStringLiteral(".y"))
                    .value(QStringLiteral("device_id")) != claims.value(QStringLiteral("device_id")));
    }

    void deviceSecretRequestValidation_data()
    {
        // Each row is a raw request body with the error code expected alongside status 400.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("not json") << QByteArray("device_id=") << QStringLiteral("invalid_json");
        QTest::newRow("array") << QByteArray("[]") << QStringLiteral("invalid_json");
        // The device_id string passes, but a numeric user_agent is a field of the wrong type, so
        // the reply is invalid_field rather than invalid_json.
        QTest::newRow("user_agent number")
            << QByteArray(R"({"device_id":"","user_agent":5})") << QStringLiteral("invalid_field");
    }
    void deviceSecretRequestValidation()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // call sends the bytes as given, so bodies that are not valid JSON reach the server
        // unchanged.
        const Reply r = c().call("POST", path("/api/v1/device-secret"), body);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.error(), error);
    }

    // Every call that proves the device checks the header's signature and expiry.
    void deviceProofIsChecked_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // Only the missing row has no header at all, giving missing_device. Every malformed or
        // untrusted secret gives invalid_device.
        QTest::newRow("missing") << QStringLiteral("missing") << 401 << QStringLiteral("missing_device");
        QTest::newRow("garbage") << QStringLiteral("garbage") << 401 << QStringLiteral("invalid_device");
        QTest::newRow("foreign key") << QStringLiteral("foreign") << 401 << QStringLiteral("invalid_device");
        QTest::newRow("expired") << QStringLiteral("expired") << 401 << QStringLiteral("invalid_device");
        QTest::newRow("tampered") << QStringLiteral("tampered") << 401 << QStringLiteral("invalid_device");
        // A valid secret passes the device check, so login goes on to judge the credentials. The
        // unknown address then yields the credential error, still with status 401.
        QTest::newRow("valid") << QStringLiteral("valid") << 401
                               << QStringLiteral("invalid email or password");
    }
    void deviceProofIsChecked()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, error);
        QString secret;
        if (kind == QLatin1String("garbage")) {
            secret = QStringLiteral("not-a-secret");
        } else if (kind == QLatin1String("foreign")) {
            // writeDevKeys fills a temporary directory with a newly written key set. Its signing
            // key is not the running backend's, so the signature is well formed but untrusted.
            QTemporaryDir keys;
            QVERIFY(writeDevKeys(keys.path()));
            QString loadError;
            auto key = BackendCrypto::SigningKey::loadPem(
                keys.filePath(QStringLiteral("device_signing_key.pem")), &loadError);
            QVERIFY(key);
            const QByteArray payload =
                BackendCrypto::base64UrlEncode(R"({"exp":99999999999,"device_id":"x"})");
            // Built the same way the backend's secrets are built: Base64 payload, a dot, then the
            // Base64 signature over the payload text.
            secret = QString::fromLatin1(payload + '.' + BackendCrypto::base64UrlEncode(key->sign(payload)));
        } else if (kind == QLatin1String("expired")) {
            // The dev endpoint issues a properly signed secret whose exp is one second in the
            // past, so only the expiry check can reject it.
            secret = c().post(path("/dev/device-secret"),
                              {{QStringLiteral("exp"), QDateTime::currentSecsSinceEpoch() - 1}})
                         .json.value(QStringLiteral("token"))
                         .toString();
            QVERIFY(!secret.isEmpty());
        } else if (kind == QLatin1String("tampered")) {
            const QString good = c().newDeviceSecret();
            const QByteArray payload =
                BackendCrypto::base64UrlEncode(R"({"exp":99999999999,"device_id":"x","iat":1})");
            // Keeps a genuine server signature (mid from the last dot includes the dot) but pairs
            // it with a different payload, so the signature no longer matches.
            secret = QString::fromLatin1(payload) + good.mid(good.lastIndexOf(QLatin1Char('.')));
        } else if (kind == QLatin1String("valid")) {
            secret = m_device;
        }
        // The missing case sends no device header. All other kinds send the secret built above.
        const Headers headers = kind == QLatin1String("missing") ? Headers{} : c().device(secret);
        const Reply r = c().post(path("/api/v1/auth/login"),
                                 {{QStringLiteral("email"), QStringLiteral("nobody@example.test")},
                                  {QStringLiteral("password"), kPassword}},
                                 headers);
        QCOMPARE(r.status, status);
        QCOMPARE(r.error(), error);
    }

    void deviceSecretExpiresWithServerClock()
    {
        const QString secret = c().newDeviceSecret();
        const QJsonObject probe{{QStringLiteral("email"), QStringLiteral("nobody@example.test")},
                                {QStringLiteral("password"), kPassword}};
        // Before the clock moves, the secret passes the device check and login fails only on the
        // credentials.
        QCOMPARE(c().post(path("/api/v1/auth/login"), probe, c().device(secret)).error(),
                 QStringLiteral("invalid email or password"));
        // 366 days is one day past the 365-day lifetime checked in
        // deviceSecretIsSignedOverPayloadCharacters. The server's own clock, not the client's,
        // decides expiry.
        c().advanceClock(366 * 86400);
        QCOMPARE(c().post(path("/api/v1/auth/login"), probe, c().device(secret)).error(),
                 QStringLiteral("invalid_device"));
    }

    void registrationVerificationAndSignIn()
    {
        const QString email = freshEmail();
        QCOMPARE(authPost("/api/v1/auth/register",
                          {{QStringLiteral("email"), email}, {QStringLiteral("password"), kPassword}})
                     .status,
                 200);
        QString purpose;
        // mailCode reads the last mail the backend recorded for the address and reports the
        // purpose it was sent for.
        const QString code = c().mailCode(email, &purpose);
        QCOMPARE(purpose, QStringLiteral("register"));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(code).hasMatch());

        const QJsonObject credentials{{QStringLiteral("email"), email},
                                      {QStringLiteral("password"), kPassword}};
        // The account exists but is not verified, so a correct password is refused with 403 and
        // email_not_verified.
        Reply r = authPost("/api/v1/auth/login", credentials);
        QCOMPARE(r.status, 403);
        QCOMPARE(r.error(), QStringLiteral("email_not_verified"));

        // Picks a six-digit code sure to differ from the real one, whatever the real one is.
        const QString wrong =
            code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
        r = authPost("/api/v1/auth/verify-email",
                     {{QStringLiteral("email"), email}, {QStringLiteral("code"), wrong}});
        QCOMPARE(r.status, 400);
        QCOMPARE(r.error(), QStringLiteral("invalid or expired code"));

        r = authPost("/api/v1/auth/verify-email",
                     {{QStringLiteral("email"), email}, {QStringLiteral("code"), code}});
        QCOMPARE(r.status, 200);
        // Verifying the address returns a sign-in token straight away. Its sub claim is the
        // address and its uuid identifies the account.
        const QString token = r.json.value(QStringLiteral("token")).toString();
        const QJsonObject claims = jwtClaims(token);
        QCOMPARE(claims.value(QStringLiteral("sub")).toString(), email);
        QVERIFY(!claims.value(QStringLiteral("uuid")).toString().isEmpty());
        QVERIFY(claims.value(QStringLiteral("exp")).toDouble() > QDateTime::currentSecsSinceEpoch());

        // Reusing the code after success is reported as 409 already_verified, not as an invalid
        // code.
        r = authPost("/api/v1/auth/verify-email",
                     {{QStringLiteral("email"), email}, {QStringLiteral("code"), code}});
        QCOMPARE(r.status, 409);
        QCOMPARE(r.error(), QStringLiteral("already_verified"));
        // Asking to resend a registration code for a verified address gets the same
        // already_verified error.
        r = authPost("/api/v1/auth/resend-code", {{QStringLiteral("email"), email},
                                                  {QStringLiteral("purpose"), QStringLiteral("register")}});
        QCOMPARE(r.error(), QStringLiteral("already_verified"));

        r = authPost("/api/v1/auth/login", credentials);
        QCOMPARE(r.status, 200);
        // A later login issues a token for the same account uuid that verification returned.
        QCOMPARE(jwtClaims(r.json.value(QStringLiteral("token")).toString()).value(QStringLiteral("uuid")),
                 claims.value(QStringLiteral("uuid")));
        // E-mail addresses are matched without regard to case or surrounding blanks.
        r = authPost("/api/v1/auth/login", {{QStringLiteral("email"), QStringLiteral(" ") + email.toUpper()},
                                            {QStringLiteral("password"), kPassword}});
        QCOMPARE(r.status, 200);
    }

    void registrationRefusals_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // Each row is a raw register body with its expected status and error. The "taken" row
        // depends on the account seeded in registrationRefusals.
        QTest::newRow("short password")
            << QByteArray(R"({"email":"short@example.test","password":"1234567"})") << 400
            << QStringLiteral("password must be at least 8 characters");
        QTest::newRow("no at sign") << QByteArray(R"({"email":"nobody.example.test","password":"12345678"})")
                                    << 400 << QStringLiteral("invalid_email");
        QTest::newRow("taken") << QByteArray(R"({"email":"taken@example.test","password":"12345678"})") << 409
                               << QStringLiteral("email_already_registered");
        QTest::newRow("missing password")
            << QByteArray(R"({"email":"x@example.test"})") << 400 << QStringLiteral("missing_field");
        QTest::newRow("numeric email")
            << QByteArray(R"({"email":5,"password":"12345678"})") << 400 << QStringLiteral("invalid_field");
        // Truncated JSON with a trailing comma must be reported as invalid_json, like an empty
        // body.
        QTest::newRow("malformed") << QByteArray(R"({"email":"x@example.test",)") << 400
                                   << QStringLiteral("invalid_json");
        QTest::newRow("empty body") << QByteArray() << 400 << QStringLiteral("invalid_json");
    }
    void registrationRefusals()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        static bool seeded = false;
        if (!seeded) {
            QCOMPARE(authPost("/api/v1/auth/register",
                              {{QStringLiteral("email"), QStringLiteral("taken@example.test")},
                               {QStringLiteral("password"), kPassword}})
                         .status,
                     200);
            seeded = true;
        }
        // Raw call with the device header, so malformed and wrongly typed bodies reach the
        // register endpoint unchanged.
        const Reply r = c().call("POST", path("/api/v1/auth/register"), body, c().device(m_device));
        QCOMPARE(r.status, status);
        QCOMPARE(r.error(), error);
        // A refused registration leaves no account behind.
        if (body.contains("short@"))
            QCOMPARE(authPost("/api/v1/auth/login",
                              {{QStringLiteral("email"), QStringLiteral("short@example.test")},
                               {QStringLiteral("password"), QStringLiteral("1234567")}})
                         .error(),
                     QStringLiteral("invalid email or password"));
    }

    void codesAreSingleUseReplacedAndExpire()
    {
        const QString email = freshEmail();
        QCOMPARE(authPost("/api/v1/auth/register",
                          {{QStringLiteral("email"), email}, {QStringLiteral("password"), kPassword}})
                     .status,
                 200);
        // Codes are compared by value. Two codes can match by chance, which is why the replacement
        // check below runs only when they differ.
        const QString first = c().mailCode(email);
        QCOMPARE(
            authPost("/api/v1/auth/resend-code", {{QStringLiteral("email"), email},
                                                  {QStringLiteral("purpose"), QStringLiteral("register")}})
                .status,
            200);
        const QString second = c().mailCode(email);
        if (first != second) // the resent code replaces the old one
            QCOMPARE(authPost("/api/v1/auth/verify-email",
                              {{QStringLiteral("email"), email}, {QStringLiteral("code"), first}})
                         .error(),
                     QStringLiteral("invalid or expired code"));
        // Ten minutes and a second later the code is void.
        c().advanceClock(601);
        // 601 s is one second past the ten-minute life of the second code, so the correct code is
        // now refused.
        QCOMPARE(authPost("/api/v1/auth/verify-email",
                          {{QStringLiteral("email"), email}, {QStringLiteral("code"), second}})
                     .error(),
                 QStringLiteral("invalid or expired code"));
        // A resend after expiry issues a fresh code that starts its own ten minutes.
        QCOMPARE(
            authPost("/api/v1/auth/resend-code", {{QStringLiteral("email"), email},
                                                  {QStringLiteral("purpose"), QStringLiteral("register")}})
                .status,
            200);
        const QString third = c().mailCode(email);
        // Well inside the ten minutes: the stand-in's clock keeps running in whole real seconds, so a
        // margin of one second could be used up by a slow machine between the two calls.
        c().advanceClock(590);
        // Verifying within the window succeeds, which also proves the expired earlier codes did
        // not block the new one.
        QCOMPARE(authPost("/api/v1/auth/verify-email",
                          {{QStringLiteral("email"), email}, {QStringLiteral("code"), third}})
                     .status,
                 200);
    }

    void guessedCodesVoidTheCode()
    {
        const QString email = freshEmail();
        authPost("/api/v1/auth/register",
                 {{QStringLiteral("email"), email}, {QStringLiteral("password"), kPassword}});
        const QString code = c().mailCode(email);
        // A wrong code sure to differ from the real one.
        const QString wrong =
            code == QLatin1String("123456") ? QStringLiteral("654321") : QStringLiteral("123456");
        // Five wrong guesses, each refused with the same error.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(authPost("/api/v1/auth/verify-email",
                              {{QStringLiteral("email"), email}, {QStringLiteral("code"), wrong}})
                         .error(),
                     QStringLiteral("invalid or expired code"));
        // After those five failures the correct code is refused as well. The guesses void the code
        // rather than just being counted.
        QCOMPARE(authPost("/api/v1/auth/verify-email",
                          {{QStringLiteral("email"), email}, {QStringLiteral("code"), code}})
                     .error(),
                 QStringLiteral("invalid or expired code"));
    }

    void resendCodeRefusals_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // A purpose other than the ones the endpoint accepts is refused with 400 invalid_purpose.
        QTest::newRow("bad purpose") << QByteArray(R"({"email":"a@example.test","purpose":"login"})") << 400
                                     << QStringLiteral("invalid_purpose");
        // An unknown address gets 200 with no error, so the reply does not show whether an account
        // exists.
        QTest::newRow("unknown address is silent")
            << QByteArray(R"({"email":"ghost@example.test","purpose":"reset"})") << 200 << QString();
    }
    void resendCodeRefusals()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        const Reply r = c().call("POST", path("/api/v1/auth/resend-code"), body, c().device(m_device));
        QCOMPARE(r.status, status);
        QCOMPARE(r.error(), error);
    }

    void passwordReset()
    {
        const QString email = freshEmail();
        // signUp returns a sign-in token for a new verified account. The token is kept to check
        // that it stops working after the reset.
        const QString oldToken = c().signUp(email, kPassword, m_device);
        QVERIFY(!oldToken.isEmpty());
        // Forgot-password for an unknown address also answers 200, but no mail is recorded for it,
        // as the 404 from /dev/mail shows.
        QCOMPARE(authPost("/api/v1/auth/forgot-password",
                          {{QStringLiteral("email"), QStringLiteral("ghost@example.test")}})
                     .status,
                 200);
        QCOMPARE(c().get(path("/dev/mail?email=ghost@example.test")).status, 404);

        QCOMPARE(authPost("/api/v1/auth/forgot-password", {{QStringLiteral("email"), email}}).status, 200);
        QString purpose;
        const QString code = c().mailCode(email, &purpose);
        QCOMPARE(purpose, QStringLiteral("reset"));
        const QString wrong =
            code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
        QCOMPARE(authPost("/api/v1/auth/verify-reset-code",
                          {{QStringLiteral("email"), email}, {QStringLiteral("code"), wrong}})
                     .error(),
                 QStringLiteral("invalid or expired code"));
        // Checking the code does not spend it: the reset screen sends it again.
        QCOMPARE(authPost("/api/v1/auth/verify-reset-code",
                          {{QStringLiteral("email"), email}, {QStringLiteral("code"), code}})
                     .status,
                 200);
        const QString newPassword = QStringLiteral("another-pass");
        // A too-short new password is refused. The same code still succeeds on the next call, so
        // this refusal does not spend it.
        Reply r = authPost("/api/v1/auth/reset-password",
                           {{QStringLiteral("email"), email},
                            {QStringLiteral("code"), code},
                            {QStringLiteral("new_password"), QStringLiteral("short")}});
        QCOMPARE(r.status, 400);
        QCOMPARE(r.error(), QStringLiteral("password must be at least 8 characters"));
        r = authPost("/api/v1/auth/reset-password", {{QStringLiteral("email"), email},
                                                     {QStringLiteral("code"), code},
                                                     {QStringLiteral("new_password"), newPassword}});
        QCOMPARE(r.status, 200);
        // A successful reset spends the code, so repeating the same request fails.
        r = authPost("/api/v1/auth/reset-password", {{QStringLiteral("email"), email},
                                                     {QStringLiteral("code"), code},
                                                     {QStringLiteral("new_password"), newPassword}});
        QCOMPARE(r.error(), QStringLiteral("invalid or expired code"));

        // After the reset the old password no longer signs in: login yields an empty token.
        QCOMPARE(c().login(email, kPassword, m_device), QString());
        QVERIFY(!c().login(email, newPassword, m_device).isEmpty());
        // Sessions opened with the old password end.
        r = c().get(path("/api/v1/auth/me"), c().bearer(oldToken));
        QCOMPARE(r.status, 401);
        QCOMPARE(r.error(), QStringLiteral("invalid_auth"));
    }

    void signInTokenIsChecked_data()
    {
        // Each row names how the Authorization header is built and the error /auth/me must return,
        // always with status 401.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("no header") << QStringLiteral("none") << QStringLiteral("missing_auth");
        QTest::newRow("garbage") << QStringLiteral("garbage") << QStringLiteral("invalid_auth");
        QTest::newRow("foreign signature") << QStringLiteral("foreign") << QStringLiteral("invalid_auth");
        QTest::newRow("expired") << QStringLiteral("expired") << QStringLiteral("invalid_auth");
    }
    void signInTokenIsChecked()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        Headers headers;
        if (kind == QLatin1String("garbage")) {
            // Three dot-separated segments in token shape but with no valid encoding or signature.
            headers = c().bearer(QStringLiteral("a.b.c"));
        } else if (kind == QLatin1String("foreign")) {
            const QJsonObject claims{{QStringLiteral("sub"), QStringLiteral("x@example.test")},
                                     {QStringLiteral("uuid"), QStringLiteral("u")},
                                     {QStringLiteral("exp"), qint64(99999999999)}};
            // Well-formed claims signed with 32 random bytes as the key. The signature cannot
            // match the server's key, so the token is refused.
            headers = c().bearer(QString::fromLatin1(BackendCrypto::jwtSign(
                QJsonDocument(claims).toJson(QJsonDocument::Compact), BackendCrypto::randomBytes(32))));
        } else if (kind == QLatin1String("expired")) {
            const QString token = c().signUp(freshEmail(), kPassword, m_device);
            // Confirms the token works before the clock moves, so the later refusal comes from
            // time alone.
            QCOMPARE(c().get(path("/api/v1/auth/me"), c().bearer(token)).status, 200);
            // The test expects a sign-in token to lapse within 31 days.
            c().advanceClock(31 * 86400);
            headers = c().bearer(token);
        }
        const Reply r = c().get(path("/api/v1/auth/me"), headers);
        QCOMPARE(r.status, 401);
        QCOMPARE(r.error(), error);
    }

    void twoClientsRegisterTheSameAddress()
    {
        const QString email = freshEmail();
        // All three requests carry identical bytes and headers, so only their timing differs.
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("email"), email},
                                                          {QStringLiteral("password"), kPassword}})
                                    .toJson(QJsonDocument::Compact);
        const Headers headers = c().device(m_device);
        // The three registrations run at the same time. Exactly one may create the account and the
        // other two must see email_already_registered with 409. Any other split fails the test.
        const QList<Reply> replies =
            c().callConcurrently({{"POST", path("/api/v1/auth/register"), body, headers},
                                  {"POST", path("/api/v1/auth/register"), body, headers},
                                  {"POST", path("/api/v1/auth/register"), body, headers}});
        int won = 0, refused = 0;
        for (const Reply& r : replies) {
            won += r.status == 200;
            refused += r.status == 409 && r.error() == QLatin1String("email_already_registered");
        }
        QCOMPARE(won, 1);
        QCOMPARE(refused, 2);
    }

    // Requests that cannot be read are refused with 400 and an error code; the server keeps serving.
    void unreadableRequests_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("error");
        // Content-Length is 1 MiB plus one byte and no body follows. The server must refuse from
        // the header alone.
        QTest::newRow("oversized body")
            << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: 1048577\r\n\r\n")
            << QStringLiteral("body_too_large");
        QTest::newRow("bad request line") << QByteArray("HELLO\r\n\r\n") << QStringLiteral("bad_request");
        QTest::newRow("bad length") << QByteArray(
                                           "POST /api/v1/auth/login HTTP/1.1\r\nContent-Length: -4\r\n\r\n")
                                    << QStringLiteral("bad_request");
        QTest::newRow("chunked") << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nTransfer-Encoding: "
                                               "chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")
                                 << QStringLiteral("chunked_not_supported");
        // 70 KiB of header data with no terminating blank line must be cut off with
        // headers_too_large rather than read without end.
        QTest::newRow("headers without end")
            << QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(70 * 1024, 'a')
            << QStringLiteral("headers_too_large");
    }
    void unreadableRequests()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, error);
        // A raw socket, so bytes no HTTP client would send reach the server unchanged.
        QTcpSocket socket;
        socket.connectToHost(m_backend.baseUrl().host(), quint16(m_backend.baseUrl().port()));
        QVERIFY(socket.waitForConnected(5000));
        socket.write(raw);
        QByteArray response;
        // Reads until the server closes the connection or stays quiet for 5 s. The final readAll
        // collects anything left in the buffer.
        while (socket.waitForReadyRead(5000))
            response += socket.readAll();
        response += socket.readAll();
        QVERIFY2(response.startsWith("HTTP/1.1 400 "), response.constData());
        // The JSON body starts after the first blank line that ends the response headers.
        const QByteArray body = response.mid(response.indexOf("\r\n\r\n") + 4);
        QCOMPARE(QJsonDocument::fromJson(body).object().value(QStringLiteral("error")).toString(), error);
        // A health probe afterwards shows the bad request did not stop the server.
        QCOMPARE(c().get(path("/api/v1/health")).status, 200);
    }

    void bodyJustUnderTheLimitIsRead()
    {
        // A 1 MiB body is read whole and then judged by the endpoint, not by the transport.
        QByteArray body =
            "{\"email\":\"big@example.test\",\"password\":\"" + QByteArray(1024 * 1024 - 60, 'p');
        // The final body is exactly 1 MiB (1048574 bytes plus the closing two), one byte under the
        // size refused in the oversized-body case.
        body.resize(1024 * 1024 - 2);
        body += "\"}";
        const Reply r = c().call("POST", path("/api/v1/auth/login"), body, c().device(m_device));
        // 401 shows login judged the credentials. A transport refusal would have been 400
        // body_too_large.
        QCOMPARE(r.status, 401);
    }

    void restartKeepsAccountsAndSessions()
    {
        // A separate backend with its own data directory, so stopping and restarting it leaves the
        // shared backend untouched.
        BackendProcess backend;
        QVERIFY(backend.start());
        // optional lets the client be rebuilt in place against the restarted backend's base URL.
        std::optional<BackendClient> client(std::in_place, backend.baseUrl());
        const QString device = client->newDeviceSecret();
        const QString token = client->signUp(QStringLiteral("keep@example.test"), kPassword, device);
        QVERIFY(!token.isEmpty());
        QVERIFY(backend.stop());
        QVERIFY(backend.start());
        client.emplace(backend.baseUrl());
        // The token issued before the restart is still accepted, and the device secret still
        // passes login. Both the sessions and the signing key survive a restart.
        QCOMPARE(client->get(path("/api/v1/auth/me"), client->bearer(token)).status, 200);
        QVERIFY(!client->login(QStringLiteral("keep@example.test"), kPassword, device).isEmpty());
        // Accounts are kept in backend.db inside the data directory.
        QVERIFY(QFile::exists(QDir(backend.dataDir()).filePath(QStringLiteral("backend.db"))));
        QVERIFY(backend.stop());
    }
};

// Creates a QCoreApplication with no GUI, then runs every private slot of TestBackendAuth as a
// test.
QTEST_GUILESS_MAIN(TestBackendAuth)
#include "tst_backend_auth.moc"
