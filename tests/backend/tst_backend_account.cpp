// The backend's account endpoints: two-factor, password change, deletion, the account record, linked
// devices with the VPN credential that links them, the per-user configuration and push registration.

#include "backend_crypto.h"
#include "backend_harness.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

namespace {
// Every account uses this password; changePassword's rows pass it as the correct old password.
const QString kPassword = QStringLiteral("s3cret-pass");
QString path(const char* p)
{
    return QString::fromLatin1(p);
}
} // namespace

class TestBackendAccount : public QObject {
    Q_OBJECT
private:
    BackendProcess m_backend;
    std::unique_ptr<BackendClient> m_client;
    // Every test shares the same backend and data folder for the whole run, so this counter keeps
    // each account's address unique.
    int m_counter = 0;

    BackendClient& c() { return *m_client; }
    QString freshEmail() { return QStringLiteral("acct%1@example.test").arg(++m_counter); }
    qint64 serverNow()
    {
        // The server reports its time as a JSON number; it is read as a double and truncated to
        // whole seconds.
        return qint64(c().get(path("/dev/clock")).json.value(QStringLiteral("now")).toDouble());
    }
    // The stand-in's clock moves on in whole seconds while a call runs: a time the call set lies
    // between the clock read before it and the clock read after it.
    static bool between(qint64 value, qint64 before, qint64 after)
    {
        // Both ends are inclusive, since the call may finish within the same second as either
        // clock read.
        return value >= before && value <= after;
    }
    // Uses the server's clock rather than the local one because the tests move the server clock.
    // stepOffset shifts by 30-second steps; for example, -2 asks for the code of the step 60 s
    // earlier.
    QString totpNow(const QString& secret, int stepOffset = 0)
    {
        QByteArray key;
        BackendCrypto::base32Decode(secret, &key);
        return BackendCrypto::totp(key, serverNow() + stepOffset * 30);
    }
    Reply credential(const QString& token, const QString& device)
    {
        // Sends no headers: the token and the device secret travel in the body. The fixed user
        // agent is checked later in the device listing.
        return c().post(
            path("/api/v1/vpn-auth/credential"),
            {{QStringLiteral("auth_token"), token},
             {QStringLiteral("device_secret"), device},
             {QStringLiteral("user_agent"), QStringLiteral("Zembrio/1.0 (windows; 10.0.19045)")}});
    }
    // An account with 2FA on; returns its secret.
    QString enroll(const QString& token)
    {
        // The verify reply is not checked, so a failed verification still returns the secret.
        const Reply start = c().post(path("/api/v1/auth/2fa/enroll-start"), {}, c().bearer(token));
        const QString secret = start.json.value(QStringLiteral("secret")).toString();
        c().post(path("/api/v1/auth/2fa/enroll-verify"), {{QStringLiteral("code"), totpNow(secret)}},
                 c().bearer(token));
        return secret;
    }

private slots:
    void initTestCase()
    {
        // On failure the process output is shown, including the message that the binary path is
        // not set.
        QVERIFY2(m_backend.start(), qPrintable(m_backend.output()));
        m_client = std::make_unique<BackendClient>(m_backend.baseUrl());
    }
    // Runs after every test function and data row, putting the server clock back so a time jump in
    // one test cannot affect the next.
    void cleanup() { c().post(path("/dev/clock"), {{QStringLiteral("offset_seconds"), 0}}); }
    // Passes only when the backend exits normally with status 0 after SIGTERM.
    void cleanupTestCase() { QVERIFY(m_backend.stop()); }

    void twoFactorEnrolmentSignInAndRemoval()
    {
        const QString device = c().newDeviceSecret();
        const QString email = freshEmail();
        const QString token = c().signUp(email, kPassword, device);
        const Headers auth = c().bearer(token);
        QCOMPARE(c().get(path("/api/v1/auth/2fa/status"), auth).json.value(QStringLiteral("enabled")),
                 QJsonValue(false));

        // Confirming before any enrolment started and disabling before 2FA is on are each refused
        // with their own error.
        Reply r = c().post(path("/api/v1/auth/2fa/enroll-verify"),
                           {{QStringLiteral("code"), QStringLiteral("123456")}}, auth);
        QCOMPARE(r.error(), QStringLiteral("no_pending_enrollment"));
        r = c().post(path("/api/v1/auth/2fa/disable"), {{QStringLiteral("code"), QStringLiteral("123456")}},
                     auth);
        QCOMPARE(r.error(), QStringLiteral("not_enrolled"));

        // call() with an empty body sends no Content-Type, which checks that the server accepts a
        // bodyless POST here.
        r = c().call("POST", path("/api/v1/auth/2fa/enroll-start"), {}, auth); // zero-byte body
        QCOMPARE(r.status, 200);
        const QString secret = r.json.value(QStringLiteral("secret")).toString();
        QByteArray key;
        QVERIFY(BackendCrypto::base32Decode(secret, &key));
        // The decoded secret must be exactly 20 bytes.
        QCOMPARE(key.size(), 20);
        const QUrl uri(r.json.value(QStringLiteral("otpauth_uri")).toString());
        QCOMPARE(uri.scheme(), QStringLiteral("otpauth"));
        QCOMPARE(uri.host(), QStringLiteral("totp"));
        QVERIFY(uri.path().contains(email));
        const QUrlQuery query(uri);
        QCOMPARE(query.queryItemValue(QStringLiteral("secret")), secret);
        QCOMPARE(query.queryItemValue(QStringLiteral("issuer")), QStringLiteral("Zembrio"));

        const QString good = totpNow(secret);
        // Adds one to the good code and wraps within six digits, so the result always differs from
        // it: "000123" becomes "000124" and "999999" becomes "000000".
        const QString bad = QStringLiteral("%1").arg((good.toInt() + 1) % 1000000, 6, 10, QLatin1Char('0'));
        r = c().post(path("/api/v1/auth/2fa/enroll-verify"), {{QStringLiteral("code"), bad}}, auth);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.error(), QStringLiteral("invalid_code"));
        QCOMPARE(
            c().post(path("/api/v1/auth/2fa/enroll-verify"), {{QStringLiteral("code"), good}}, auth).status,
            200);
        QCOMPARE(
            c().get(path("/api/v1/auth/2fa/status"), auth).json.value(QStringLiteral("enabled")).toBool(),
            true);
        QCOMPARE(c().post(path("/api/v1/auth/2fa/enroll-start"), {}, auth).error(),
                 QStringLiteral("already_enrolled"));

        // Sign-in now needs the code; a code already used is refused (no replay).
        const QJsonObject creds{{QStringLiteral("email"), email}, {QStringLiteral("password"), kPassword}};
        // With 2FA on, the password alone gives 401 "totp_required".
        r = c().post(path("/api/v1/auth/login"), creds, c().device(device));
        QCOMPARE(r.status, 401);
        QCOMPARE(r.error(), QStringLiteral("totp_required"));
        QJsonObject withCode = creds;
        withCode.insert(QStringLiteral("totp_code"), good);
        // good was already used to confirm enrolment, so it is refused even though its time step
        // has not passed.
        QCOMPARE(c().post(path("/api/v1/auth/login"), withCode, c().device(device)).error(),
                 QStringLiteral("totp_invalid"));
        // An empty code is treated the same as a missing one.
        withCode.insert(QStringLiteral("totp_code"), QStringLiteral(""));
        QCOMPARE(c().post(path("/api/v1/auth/login"), withCode, c().device(device)).error(),
                 QStringLiteral("totp_required"));
        // Moving one 30 s step forward makes totpNow produce a code that has not been used yet.
        c().advanceClock(30);
        withCode.insert(QStringLiteral("totp_code"), totpNow(secret));
        r = c().post(path("/api/v1/auth/login"), withCode, c().device(device));
        QCOMPARE(r.status, 200);
        QVERIFY(!r.json.value(QStringLiteral("token")).toString().isEmpty());

        // One step of drift either way is accepted, two are not.
        c().advanceClock(30);
        // After another step, the code from two steps back is refused, while the code one step
        // ahead is accepted.
        withCode.insert(QStringLiteral("totp_code"), totpNow(secret, -2));
        QCOMPARE(c().post(path("/api/v1/auth/login"), withCode, c().device(device)).error(),
                 QStringLiteral("totp_invalid"));
        withCode.insert(QStringLiteral("totp_code"), totpNow(secret, 1));
        QCOMPARE(c().post(path("/api/v1/auth/login"), withCode, c().device(device)).status, 200);

        // Jumps past the steps whose codes were already used. "12345" has only five digits and is
        // refused as "invalid_code".
        c().advanceClock(60);
        r = c().post(path("/api/v1/auth/2fa/disable"), {{QStringLiteral("code"), QStringLiteral("12345")}},
                     auth);
        QCOMPARE(r.error(), QStringLiteral("invalid_code"));
        QCOMPARE(c().post(path("/api/v1/auth/2fa/disable"), {{QStringLiteral("code"), totpNow(secret)}}, auth)
                     .status,
                 200);
        QCOMPARE(
            c().get(path("/api/v1/auth/2fa/status"), auth).json.value(QStringLiteral("enabled")).toBool(),
            false);
        // With 2FA off, the password alone signs in again.
        QCOMPARE(c().post(path("/api/v1/auth/login"), creds, c().device(device)).status, 200);
    }

    // An enrolment never confirmed lapses after the code lifetime; a fresh start works again.
    void pendingEnrolmentExpires()
    {
        const QString device = c().newDeviceSecret();
        const QString token = c().signUp(freshEmail(), kPassword, device);
        const auto auth = c().bearer(token);
        // The secret from an enrolment that is never confirmed.
        const QString stale = c().post(path("/api/v1/auth/2fa/enroll-start"), {}, auth).json.value(QStringLiteral("secret")).toString();
        // Posting to /dev/clock directly with advance_seconds does the same as advanceClock(601).
        c().post(path("/dev/clock"), {{QStringLiteral("advance_seconds"), 601}});
        Reply r = c().post(path("/api/v1/auth/2fa/enroll-verify"), {{QStringLiteral("code"), totpNow(stale)}}, auth);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.error(), QStringLiteral("no_pending_enrollment"));
        QCOMPARE(c().get(path("/api/v1/auth/2fa/status"), auth).json.value(QStringLiteral("enabled")).toBool(), false);

        const QString fresh = c().post(path("/api/v1/auth/2fa/enroll-start"), {}, auth).json.value(QStringLiteral("secret")).toString();
        // A new start must issue a new secret rather than reuse the lapsed one.
        QVERIFY(fresh != stale);
        r = c().post(path("/api/v1/auth/2fa/enroll-verify"), {{QStringLiteral("code"), totpNow(fresh)}}, auth);
        QCOMPARE(r.status, 200);
    }

    // The three refused rows cover a wrong old password, a new password one character too short (7
    // characters), and a missing device header (401, "missing_device").
    void changePassword_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<bool>("withDevice");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong old") << QStringLiteral("not-the-one") << QStringLiteral("new-password") << true
                                   << 400 << QStringLiteral("old password is incorrect");
        QTest::newRow("short new") << kPassword << QStringLiteral("1234567") << true << 400
                                   << QStringLiteral("password must be at least 8 characters");
        QTest::newRow("no device") << kPassword << QStringLiteral("new-password") << false << 401
                                   << QStringLiteral("missing_device");
        QTest::newRow("changed") << kPassword << QStringLiteral("new-password") << true << 200 << QString();
    }
    void changePassword()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(bool, withDevice);
        QFETCH(int, status);
        QFETCH(QString, error);
        const QString device = c().newDeviceSecret();
        const QString email = freshEmail();
        const QString token = c().signUp(email, kPassword, device);
        // The header set depends on the row: with a device, both the bearer token and the device
        // header are sent; without one, only the bearer token.
        const Reply r = c().post(
            path("/api/v1/auth/change-password"),
            {{QStringLiteral("old_password"), oldPassword}, {QStringLiteral("new_password"), newPassword}},
            withDevice ? c().both(token, device) : c().bearer(token));
        QCOMPARE(r.status, status);
        QCOMPARE(r.error(), error);
        const bool changed = status == 200;
        // Exactly one of the two passwords must work afterwards: the new one only if the change
        // went through, and the old one only if it did not.
        QCOMPARE(c().login(email, newPassword, device).isEmpty(), !changed);
        QCOMPARE(c().login(email, kPassword, device).isEmpty(), changed);
        // The change ends the sessions opened with the old password.
        QCOMPARE(c().get(path("/api/v1/auth/me"), c().bearer(token)).status, changed ? 401 : 200);
    }

    // Before deletion, the account gets a linked device and a droplet request, whose reply is not
    // checked. The test then checks the refusals for a wrong password and for a missing device
    // header, and finally confirms a real deletion.
    void deleteAccount()
    {
        const QString device = c().newDeviceSecret();
        const QString email = freshEmail();
        const QString token = c().signUp(email, kPassword, device);
        QCOMPARE(credential(token, device).status, 200);
        c().post(path("/api/v1/ai/droplets"), {}, c().bearer(token));
        Reply r =
            c().post(path("/api/v1/auth/delete-account"),
                     {{QStringLiteral("password"), QStringLiteral("wrong-one")}}, c().both(token, device));
        QCOMPARE(r.status, 400);
        QCOMPARE(r.error(), QStringLiteral("invalid_password"));
        r = c().post(path("/api/v1/auth/delete-account"), {{QStringLiteral("password"), kPassword}},
                     c().bearer(token));
        QCOMPARE(r.error(), QStringLiteral("missing_device"));
        r = c().post(path("/api/v1/auth/delete-account"), {{QStringLiteral("password"), kPassword}},
                     c().both(token, device));
        QCOMPARE(r.status, 200);
        r = c().get(path("/api/v1/auth/me"), c().bearer(token));
        QCOMPARE(r.status, 401);
        QCOMPARE(r.error(), QStringLiteral("invalid_auth"));
        // Login returns an empty token once the account is gone.
        QCOMPARE(c().login(email, kPassword, device), QString());
        // The address is free again.
        QVERIFY(!c().signUp(email, kPassword, device).isEmpty());
    }

    void accountRecord()
    {
        const QString device = c().newDeviceSecret();
        const QString email = freshEmail();
        const QString token = c().signUp(email, kPassword, device);
        Reply r = c().get(path("/api/v1/auth/me"), c().bearer(token));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.value(QStringLiteral("email")).toString(), email);
        // The uuid in the account record must equal the uuid claim inside the sign-in token.
        QCOMPARE(r.json.value(QStringLiteral("uuid")).toString(),
                 jwtClaims(token).value(QStringLiteral("uuid")).toString());
        QCOMPARE(r.json.value(QStringLiteral("is_test_user")), QJsonValue(false));
        // The /dev/account route changes the stored flag, and the next /api/v1/auth/me reflects
        // it. An unknown address gets 404.
        QCOMPARE(c().post(path("/dev/account"),
                          {{QStringLiteral("email"), email}, {QStringLiteral("is_test_user"), true}})
                     .status,
                 200);
        r = c().get(path("/api/v1/auth/me"), c().bearer(token));
        QCOMPARE(r.json.value(QStringLiteral("is_test_user")), QJsonValue(true));
        QCOMPARE(
            c().post(path("/dev/account"), {{QStringLiteral("email"), QStringLiteral("ghost@example.test")},
                                            {QStringLiteral("is_test_user"), true}})
                .status,
            404);
    }

    void dynamicConfig()
    {
        const QString device = c().newDeviceSecret();
        const QString email = freshEmail();
        const QString token = c().signUp(email, kPassword, device);
        Reply r = c().get(path("/api/v1/user/dynamic-config"), c().both(token, device));
        QCOMPARE(r.status, 200);
        // Without an override the carrier is "http2", and the config must expire after the current
        // server time.
        QCOMPARE(r.json.value(QStringLiteral("vless_carrier")).toString(), QStringLiteral("http2"));
        QVERIFY(qint64(r.json.value(QStringLiteral("expires_at")).toDouble()) > serverNow());
        // Overriding the account's carrier through /dev/account changes what the next fetch
        // returns.
        c().post(path("/dev/account"), {{QStringLiteral("email"), email},
                                        {QStringLiteral("vless_carrier"), QStringLiteral("quic")}});
        r = c().get(path("/api/v1/user/dynamic-config"), c().both(token, device));
        QCOMPARE(r.json.value(QStringLiteral("vless_carrier")).toString(), QStringLiteral("quic"));
        // The endpoint needs both headers, and the error names whichever one is missing.
        QCOMPARE(c().get(path("/api/v1/user/dynamic-config"), c().bearer(token)).error(),
                 QStringLiteral("missing_device"));
        QCOMPARE(c().get(path("/api/v1/user/dynamic-config"), c().device(device)).error(),
                 QStringLiteral("missing_auth"));
    }

    void credentialRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // Missing pieces give 401 with distinct errors. A token of the wrong JSON type gives 400
        // "invalid_field".
        QTest::newRow("no token") << QStringLiteral("no token") << 401 << QStringLiteral("missing_auth");
        QTest::newRow("bad token") << QStringLiteral("bad token") << 401 << QStringLiteral("invalid_auth");
        QTest::newRow("no device") << QStringLiteral("no device") << 401 << QStringLiteral("missing_device");
        QTest::newRow("bad device") << QStringLiteral("bad device") << 401
                                    << QStringLiteral("invalid_device");
        QTest::newRow("token number")
            << QStringLiteral("token number") << 400 << QStringLiteral("invalid_field");
    }
    void credentialRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, error);
        const QString device = c().newDeviceSecret();
        const QString token = c().signUp(freshEmail(), kPassword, device);
        // Starts from a valid body, and each row changes one field. "no device" sends an empty
        // string rather than dropping the key, and "bad device" replaces the last three characters
        // of the secret with "AAA".
        QJsonObject body{{QStringLiteral("auth_token"), token}, {QStringLiteral("device_secret"), device}};
        if (kind == QLatin1String("no token"))
            body.remove(QStringLiteral("auth_token"));
        if (kind == QLatin1String("bad token"))
            body.insert(QStringLiteral("auth_token"), token + QStringLiteral("x"));
        if (kind == QLatin1String("no device"))
            body.insert(QStringLiteral("device_secret"), QString());
        if (kind == QLatin1String("bad device"))
            body.insert(QStringLiteral("device_secret"),
                        device.left(device.size() - 3) + QStringLiteral("AAA"));
        if (kind == QLatin1String("token number"))
            body.insert(QStringLiteral("auth_token"), 5);
        // No headers are sent; this endpoint reads everything from the body.
        const Reply r = c().post(path("/api/v1/vpn-auth/credential"), body);
        QCOMPARE(r.status, status);
        QCOMPARE(r.error(), error);
    }

    // Three device secrets for one account, one more than the two-device limit this test reads
    // back from the listing.
    void credentialLinksDevicesUpToTheLimit()
    {
        const QString first = c().newDeviceSecret();
        const QString second = c().newDeviceSecret();
        const QString third = c().newDeviceSecret();
        const QString email = freshEmail();
        const QString token = c().signUp(email, kPassword, first);

        const qint64 before = serverNow();
        Reply r = credential(token, first);
        QCOMPARE(r.status, 200);
        const QString uuid = r.json.value(QStringLiteral("uuid_hex")).toString();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(uuid).hasMatch());
        // Expiry minus 3600 s must fall between the clock reads taken before and after the call,
        // so the issue time is checked to the second.
        QVERIFY(between(qint64(r.json.value(QStringLiteral("expires_at")).toDouble()) - 3600, before,
                        serverNow()));
        QVERIFY(r.json.value(QStringLiteral("speed_limit_kbps")).isDouble());
        // Asking again from the same device gives a new uuid without using another slot, since the
        // second device is still accepted next.
        QVERIFY(credential(token, first).json.value(QStringLiteral("uuid_hex")).toString() != uuid);

        QCOMPARE(credential(token, second).status, 200);
        r = credential(token, third);
        QCOMPARE(r.status, 403);
        QCOMPARE(r.error(), QStringLiteral("device_limit_exceeded"));

        r = c().get(path("/api/v1/devices"), c().bearer(token));
        QCOMPARE(r.status, 200);
        // Two linked devices out of a maximum of two; none of the three monthly unlinks have been
        // used yet.
        QCOMPARE(r.json.value(QStringLiteral("count")).toInt(), 2);
        QCOMPARE(r.json.value(QStringLiteral("max_devices")).toInt(), 2);
        QCOMPARE(r.json.value(QStringLiteral("unlink_limit")).toInt(), 3);
        QCOMPARE(r.json.value(QStringLiteral("unlinks_used_this_month")).toInt(), 0);
        const QJsonArray devices = r.json.value(QStringLiteral("devices")).toArray();
        QStringList ids;
        for (const QJsonValue& d : devices) {
            ids << d.toObject().value(QStringLiteral("device_id")).toString();
            QCOMPARE(d.toObject().value(QStringLiteral("user_agent")).toString(),
                     QStringLiteral("Zembrio/1.0 (windows; 10.0.19045)"));
            QVERIFY(d.toObject().value(QStringLiteral("linked_at")).toDouble() > 0);
        }
        // The listed id is the SHA-256 of the device secret, so the client can find itself.
        QVERIFY(ids.contains(BackendCrypto::sha256Hex(first.toUtf8())));
        QVERIFY(ids.contains(BackendCrypto::sha256Hex(second.toUtf8())));

        // Unlinking the second frees its slot for the third.
        r = c().post(path("/api/v1/devices/unlink"), {}, c().both(token, second));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.value(QStringLiteral("unlinked")), QJsonValue(true));
        // One of the three unlinks is now spent, leaving 2.
        QCOMPARE(r.json.value(QStringLiteral("remaining")).toInt(), 2);
        QCOMPARE(credential(token, third).status, 200);
    }

    void credentialLifetimeIsAdjustable()
    {
        const QString device = c().newDeviceSecret();
        const QString token = c().signUp(freshEmail(), kPassword, device);
        // Shortens the credential lifetime to 90 s and restores 3600 s right after the call,
        // before any check, so a failed check cannot leave the short lifetime in place for later
        // tests.
        c().setLifetimes({{QStringLiteral("credential_seconds"), 90}});
        const qint64 before = serverNow();
        const Reply r = credential(token, device);
        const qint64 after = serverNow();
        c().setLifetimes({{QStringLiteral("credential_seconds"), 3600}});
        // For example, with before = 1000 and after = 1001, expires_at must be 1090 or 1091.
        QVERIFY(between(qint64(r.json.value(QStringLiteral("expires_at")).toDouble()) - 90, before, after));
    }

    void unlinkLimitPerMonth()
    {
        const QString email = freshEmail();
        const QString home = c().newDeviceSecret();
        const QString token = c().signUp(email, kPassword, home);
        // Each pass links a new device and unlinks it, so "remaining" reads 2, then 1, then 0.
        for (int i = 0; i < 3; ++i) {
            const QString device = c().newDeviceSecret();
            QCOMPARE(credential(token, device).status, 200);
            const Reply r = c().post(path("/api/v1/devices/unlink"), {}, c().both(token, device));
            QCOMPARE(r.status, 200);
            QCOMPARE(r.json.value(QStringLiteral("remaining")).toInt(), 2 - i);
        }
        // A device that is not linked does not spend an unlink.
        const QString stranger = c().newDeviceSecret();
        // Once all three unlinks are used, the stranger can still be linked, but unlinking it is
        // refused with 429, and the counter stays at 3.
        QCOMPARE(credential(token, stranger).status, 200);
        Reply r = c().post(path("/api/v1/devices/unlink"), {}, c().both(token, stranger));
        QCOMPARE(r.status, 429);
        QCOMPARE(r.error(), QStringLiteral("unlink_limit_reached"));
        QCOMPARE(c().get(path("/api/v1/devices"), c().bearer(token))
                     .json.value(QStringLiteral("unlinks_used_this_month"))
                     .toInt(),
                 3);

        // Only test users may reset the counter, and only with device proof.
        r = c().post(path("/api/v1/devices/unlink-counter/reset"), {}, c().both(token, stranger));
        // An account that is not a test user cannot reset the counter even with both headers.
        QCOMPARE(r.status, 403);
        QCOMPARE(r.error(), QStringLiteral("not_test_user"));
        // Marks the account as a test user through /dev/account.
        c().post(path("/dev/account"),
                 {{QStringLiteral("email"), email}, {QStringLiteral("is_test_user"), true}});
        // A test user without the device header is still refused with "missing_device".
        r = c().post(path("/api/v1/devices/unlink-counter/reset"), {}, c().bearer(token));
        QCOMPARE(r.error(), QStringLiteral("missing_device"));
        QCOMPARE(c().post(path("/api/v1/devices/unlink-counter/reset"), {}, c().both(token, stranger)).status,
                 200);
        r = c().post(path("/api/v1/devices/unlink"), {}, c().both(token, stranger));
        QCOMPARE(r.status, 200);
        // Unlinking a device that is already unlinked reports that fact and spends nothing, so
        // "remaining" stays at 2.
        r = c().post(path("/api/v1/devices/unlink"), {}, c().both(token, stranger));
        QCOMPARE(r.json.value(QStringLiteral("already_unlinked")), QJsonValue(true));
        QCOMPARE(r.json.value(QStringLiteral("remaining")).toInt(), 2);

        // The counter starts again with the next month.
        c().post(path("/dev/account"),
                 {{QStringLiteral("email"), email}, {QStringLiteral("unlinks_used"), 3}});
        // The counter is set to 3 through /dev/account, so even the home device cannot be
        // unlinked.
        QCOMPARE(c().post(path("/api/v1/devices/unlink"), {}, c().both(token, home)).status, 429);
        // A 32-day jump always crosses into the next calendar month, whatever the day it starts
        // from. A fresh token is taken after the jump before reading the counter, which must be
        // back at 0.
        c().advanceClock(32 * 86400);
        const QString fresh = c().login(email, kPassword, home);
        QCOMPARE(c().get(path("/api/v1/devices"), c().bearer(fresh))
                     .json.value(QStringLiteral("unlinks_used_this_month"))
                     .toInt(),
                 0);
    }

    void pushRegistration_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("withDevice");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // Raw JSON bodies: an unknown platform, a token of only spaces and a missing token key are
        // each refused with 400 and their own error.
        QTest::newRow("registered") << QByteArray(R"({"platform":"windows","token":"push-token-1"})") << true
                                    << 200 << QString();
        QTest::newRow("no device") << QByteArray(R"({"platform":"windows","token":"push-token-1"})") << false
                                   << 401 << QStringLiteral("missing_device");
        QTest::newRow("unknown platform") << QByteArray(R"({"platform":"amiga","token":"t"})") << true << 400
                                          << QStringLiteral("invalid_platform");
        QTest::newRow("empty token") << QByteArray(R"({"platform":"linux","token":"  "})") << true << 400
                                     << QStringLiteral("invalid_token");
        QTest::newRow("no token") << QByteArray(R"({"platform":"linux"})") << true << 400
                                  << QStringLiteral("missing_field");
    }
    void pushRegistration()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, withDevice);
        QFETCH(int, status);
        QFETCH(QString, error);
        // The raw body is sent as given. Only a new device header is added, never a bearer token,
        // so registration here is tested with device proof alone.
        const Reply r = c().call("POST", path("/api/v1/push/sns/register"), body,
                                 withDevice ? c().device(c().newDeviceSecret()) : Headers{});
        QCOMPARE(r.status, status);
        QCOMPARE(r.error(), error);
    }
};

QTEST_GUILESS_MAIN(TestBackendAccount)
#include "tst_backend_account.moc"
