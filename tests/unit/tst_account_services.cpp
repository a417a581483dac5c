// The account's backend clients: the security operations with their error sentences and request
// headers, the account record, the device list with its defaults and type checks, unlinking with the
// monthly limit, the device id, and the reading of every user-agent form into a readable name.

#include "crypto/sha256.h"
#include "services/account_service.h"
#include "services/app_state.h"
#include "services/device_service.h"
#include "services/jwt_claims.h"
#include "services/parsed_device.h"
#include "services/security_service.h"
#include "support/english_catalogue.h"
#include "support/fake_native_channel.h"
#include "support/fake_stores.h"
#include "support/qcoro_test.h"

#include <QCborMap>
#include <QTest>

namespace {
// Channel method name for HTTP requests; reply(), lastRequest() and the call counts all key on it.
const QString kHttp = QStringLiteral("httpRequest");
} // namespace

// Drives the account, security and device services over a channel that records each request and
// answers from queued results; init() rebuilds channel, store and app state before each slot, so
// counts and queued replies start empty.
class TestAccountServices : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeNativeChannel> core;
    // Holds the stored device secret DeviceService reads; its value differs from AppState's
    // deviceAuth so a header check shows which one a request carried.
    std::shared_ptr<InMemorySecureStore> secure;

    // A new client over the same channel each time, so every service built here shares one reply
    // queue and one call record.
    HTTPClient client() { return HTTPClient(core, 1); }
    SecurityService security() { return SecurityService(client()); }
    DeviceService devices() { return DeviceService(client(), secure.get()); }
    // Queues one HTTP result made from status and body; slots push one before each request meant
    // to be answered.
    void reply(int status, const QByteArray& body) { core->pushResult(kHttp, QCborValue(envelope(status, body))); }
    QCborMap lastRequest() const { return core->callsOf(kHttp).last().args.toMap(); }
    QString header(const QCborMap& request, const QString& name) const
    {
        // A missing header, or a request without a headers map, reads as an empty string, which
        // the checks use to mean "not sent".
        return request.value(QStringLiteral("headers")).toMap().value(name).toString();
    }

    // The message a failing call raised, as the sheets see it.
    template <typename T> QString securityMessage(QCoro::Task<T>&& task)
    {
        // Only a SecurityServiceException becomes text; any other exception escapes and fails the
        // slot.
        try {
            awaitTask(std::move(task));
        } catch (const SecurityServiceException& e) {
            return e.message;
        }
        // A call that succeeds returns this marker, which matches no expected sentence.
        return QStringLiteral("<no failure>");
    }

private Q_SLOTS:
    // The sentences come from the catalogue; here, the English one.
    void initTestCase() { QVERIFY(installEnglishCatalogue()); }

    void init()
    {
        core = std::make_shared<FakeNativeChannel>();
        secure = std::make_shared<InMemorySecureStore>();
        secure->values.insert(QStringLiteral("device_secret_v2"), QStringLiteral("stored-secret"));
        // Reset first so a token cleared in an earlier slot does not carry over; the assignments
        // then sign in again with a device secret.
        AppState::instance().reset();
        AppState::instance().authToken = QStringLiteral("tok");
        AppState::instance().deviceAuth = QStringLiteral("state-secret");
    }

    // Every refused reply of every operation reads through one table.
    void errorSentences_data()
    {
        // Each row is a status and body the backend might send and the sentence the user must see.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("invalid_code") << 400 << QByteArray(R"({"error":"invalid_code"})")
                                      << "That code is incorrect or expired. Try again.";
        QTest::newRow("already_enrolled") << 409 << QByteArray(R"({"error":"already_enrolled"})")
                                          << "Two-factor is already enabled.";
        QTest::newRow("no_pending_enrollment") << 400 << QByteArray(R"({"error":"no_pending_enrollment"})")
                                               << "Start enrollment again \u2014 no pending setup found.";
        QTest::newRow("not_enrolled") << 400 << QByteArray(R"({"error":"not_enrolled"})")
                                      << "Two-factor is not enabled.";
        // missing_auth and invalid_auth share the expired-session sentence.
        QTest::newRow("missing_auth") << 401 << QByteArray(R"({"error":"missing_auth"})")
                                      << "Your session has expired. Please sign in again.";
        QTest::newRow("invalid_auth") << 401 << QByteArray(R"({"error":"invalid_auth"})")
                                      << "Your session has expired. Please sign in again.";
        // A code containing spaces is matched as the whole string.
        QTest::newRow("old password") << 400 << QByteArray(R"({"error":"old password is incorrect"})")
                                      << "Old password is incorrect.";
        QTest::newRow("invalid_password") << 400 << QByteArray(R"({"error":"invalid_password"})")
                                          << "Password is incorrect.";
        // The user never reads a raw code.
        QTest::newRow("code not in the table")
            << 403 << QByteArray(R"({"error":"rate_limited"})") << "Something went wrong. Please try again.";
        // A body that is not JSON falls back to the status number.
        QTest::newRow("html 500") << 500 << QByteArray("<html><body>Internal error</body></html>")
                                  << "Request failed (500).";
        // A non-text error counts as no code: the status sentence, not the generic one an unknown
        // text code gets.
        QTest::newRow("error not text") << 400 << QByteArray(R"({"error":42})") << "Request failed (400).";
        // A null error also falls back to the status, and the message beside it is not shown.
        QTest::newRow("error null") << 418 << QByteArray(R"({"error":null,"message":"teapot"})")
                                    << "Request failed (418).";
        QTest::newRow("no error, message ignored") << 400 << QByteArray(R"({"message":"Bad code"})")
                                                   << "Request failed (400).";
        // A top-level array is not searched for codes, even a known one.
        QTest::newRow("array body") << 400 << QByteArray(R"(["invalid_code"])") << "Request failed (400).";
    }
    void errorSentences()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // The static mapping is checked first, with no request made.
        QCOMPARE(SecurityService::errorMessage(ApiResponse{status, body}), message);
        // Through a real call too, one read and one write.
        reply(status, body);
        // This operation sends no device header and deleteAccount does, so the table is checked on
        // both kinds of request.
        QCOMPARE(securityMessage(security().twoFactorEnrollVerify(QStringLiteral("123456"))), message);
        // A 401 invalid_auth has ended the session meanwhile; sign in again for the second call.
        AppState::instance().authToken = QStringLiteral("tok");
        // The first reply was consumed, so another is queued for deleteAccount.
        reply(status, body);
        QCOMPARE(securityMessage(security().deleteAccount(QStringLiteral("pw"))), message);
    }

    // Paths, bodies (keys in order, passwords untrimmed) and which calls carry the device header.
    void requests_data()
    {
        // Index into the switch in requests() that picks the SecurityService call.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // Whether the request must carry X-Device-Auth, taken from AppState's deviceAuth.
        QTest::addColumn<bool>("device");
        // An operation without a body sends empty bytes, not "{}".
        QTest::newRow("enrol start") << 0 << "POST" << "/api/v1/auth/2fa/enroll-start" << QByteArray("") << false;
        QTest::newRow("enrol verify") << 1 << "POST" << "/api/v1/auth/2fa/enroll-verify"
                                      << QByteArray(R"({"code":"123456"})") << false;
        QTest::newRow("disable") << 2 << "POST" << "/api/v1/auth/2fa/disable" << QByteArray(R"({"code":"654321"})")
                                 << false;
        // Keys go out old_password then new_password; the spaces around " old " stay and the inner
        // quote is escaped as \".
        QTest::newRow("change password") << 3 << "POST" << "/api/v1/auth/change-password"
                                         << QByteArray("{\"old_password\":\" old \",\"new_password\":\"n\\\"ew pass\"}")
                                         << true;
        // A password of only spaces is sent as typed.
        QTest::newRow("delete account") << 4 << "POST" << "/api/v1/auth/delete-account"
                                        << QByteArray(R"({"password":"   "})") << true;
        QTest::newRow("status") << 5 << "GET" << "/api/v1/auth/2fa/status" << QByteArray("") << false;
    }
    void requests()
    {
        QFETCH(int, operation);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, device);
        // setResult answers every call instead of one; the body holds enabled, secret and
        // otpauth_uri, so it decodes for whichever operation the row picks.
        core->setResult(kHttp, QCborValue(envelope(200, R"({"enabled":true,"secret":"S","otpauth_uri":"u"})")));
        SecurityService s = security();
        switch (operation) {
        case 0:
            awaitTask(s.twoFactorEnrollStart());
            break;
        case 1:
            awaitTask(s.twoFactorEnrollVerify(QStringLiteral("123456")));
            break;
        case 2:
            awaitTask(s.twoFactorDisable(QStringLiteral("654321")));
            break;
        case 3:
            awaitTask(s.changePassword(QStringLiteral(" old "), QStringLiteral("n\"ew pass")));
            break;
        case 4:
            awaitTask(s.deleteAccount(QStringLiteral("   ")));
            break;
        default:
            // Must read true from the shared reply's enabled field.
            QVERIFY(awaitTask(s.twoFactorStatus()));
        }
        // Each operation makes exactly one request.
        QCOMPARE(core->callCount(kHttp), 1);
        const QCborMap request = lastRequest();
        QCOMPARE(request.value(QStringLiteral("method")).toString(), method);
        QCOMPARE(request.value(QStringLiteral("path")).toString(), path);
        QCOMPARE(request.value(QStringLiteral("body")).toByteArray(), body);
        QCOMPARE(header(request, QStringLiteral("Authorization")), QStringLiteral("Bearer tok"));
        // Rows without the device flag expect the header absent, which header() gives as an empty
        // string.
        QCOMPARE(header(request, QStringLiteral("X-Device-Auth")), device ? QStringLiteral("state-secret") : QString());
    }

    // Without a token nothing is sent; without the device secret, the calls that need it send nothing.
    void missingCredentials()
    {
        // The token stays, so the next two failures come from the missing device secret alone.
        AppState::instance().deviceAuth = QString();
        QCOMPARE(securityMessage(security().changePassword(QStringLiteral("a"), QStringLiteral("b"))),
                 QStringLiteral("Device not ready. Restart the app and try again."));
        QCOMPARE(securityMessage(security().deleteAccount(QStringLiteral("a"))),
                 QStringLiteral("Device not ready. Restart the app and try again."));
        // The two-factor calls do not need it.
        reply(200, R"({})");
        // An empty object decodes as two-factor off.
        QCOMPARE(awaitTask(security().twoFactorStatus()), false);
        // Only this status request was recorded, so the two calls above sent nothing.
        QCOMPARE(core->callCount(kHttp), 1);

        // From here there is no token; the calls below must fail before reaching the channel.
        AppState::instance().authToken.reset();
        QCOMPARE(securityMessage(security().twoFactorStatus()), QStringLiteral("Please sign in first."));
        QCOMPARE(securityMessage(security().twoFactorDisable(QStringLiteral("123456"))),
                 QStringLiteral("Please sign in first."));
        // AccountService reports the missing token as an exception code, not a sentence.
        try {
            awaitTask(AccountService(client()).fetchMe());
            QFAIL("fetchMe without a token");
        } catch (const AccountException& e) {
            QCOMPARE(e.code, QStringLiteral("not_authenticated"));
        }
        QVERIFY_THROWS_EXCEPTION(DeviceServiceException, awaitTask(devices().fetchDevices()));
        // Still one: no token-less call reached the channel.
        QCOMPARE(core->callCount(kHttp), 1);
    }

    // A success that is not what it should be fails with a decoding error, not a sentence.
    void successBodies_data()
    {
        // true picks twoFactorEnrollStart, false twoFactorStatus; decodes says whether the 200
        // body should read without a JsonFormatError.
        QTest::addColumn<bool>("enroll");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("status {}") << false << QByteArray("{}") << true;
        // A null enabled reads as off, like an absent one.
        QTest::newRow("status null") << false << QByteArray(R"({"enabled":null})") << true;
        // The text "true" is not coerced; it fails to decode.
        QTest::newRow("status text") << false << QByteArray(R"({"enabled":"true"})") << false;
        QTest::newRow("status html") << false << QByteArray("<html>") << false;
        QTest::newRow("enrol complete") << true << QByteArray("{\"secret\":\"AB\",\"otpauth_uri\":\"otpauth:/" "/x\"}") << true;
        // An empty object decodes into an enrollment with both fields empty.
        QTest::newRow("enrol empty") << true << QByteArray("{}") << true;
        // A number for the secret fails rather than giving an empty secret.
        QTest::newRow("enrol secret number") << true << QByteArray(R"({"secret":5})") << false;
        QTest::newRow("enrol array") << true << QByteArray("[]") << false;
    }
    void successBodies()
    {
        QFETCH(bool, enroll);
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        reply(200, body);
        try {
            if (enroll) {
                const TwoFactorEnrollment e = awaitTask(security().twoFactorEnrollStart());
                // Only the complete row contains AB and otpauth, so the others expect empty
                // fields.
                QCOMPARE(e.secret, body.contains("AB") ? QStringLiteral("AB") : QString());
                QCOMPARE(e.otpauthUri, body.contains("otpauth") ? QStringLiteral("otpauth://x") : QString());
            } else {
                QCOMPARE(awaitTask(security().twoFactorStatus()), false);
            }
            // Reaching here means the call returned, which only rows marked decodes allow.
            QVERIFY(decodes);
        } catch (const SecurityServiceException&) {
            // A 200 is never reported as a refusal, whatever its body.
            QFAIL("a success reply raised a refusal");
        } catch (const JsonFormatError&) {
            QVERIFY(!decodes);
        }
    }

    void fetchMe_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result"); // "test", "user", or the AccountException code, or "type"
        QTest::newRow("test user") << 200 << QByteArray(R"({"is_test_user":true,"email":"a@b.c"})") << "test";
        // Only a JSON true marks a test user; the text "true" and the number 1 read as an ordinary
        // user instead of failing.
        QTest::newRow("text true") << 200 << QByteArray(R"({"is_test_user":"true"})") << "user";
        QTest::newRow("one") << 200 << QByteArray(R"({"is_test_user":1})") << "user";
        QTest::newRow("absent") << 200 << QByteArray(R"({})") << "user";
        // A mistyped email, by contrast, fails to decode even with is_test_user true.
        QTest::newRow("email a number") << 200 << QByteArray(R"({"email":5,"is_test_user":true})") << "type";
        QTest::newRow("uuid a list") << 200 << QByteArray(R"({"uuid":[]})") << "type";
        // A refusal keeps the backend's code unchanged as the exception code.
        QTest::newRow("refused") << 401 << QByteArray(R"({"error":"invalid_auth"})") << "invalid_auth";
        // With no code to read, the failure carries account_fetch_failed.
        QTest::newRow("html 500") << 500 << QByteArray("<html>") << "account_fetch_failed";
    }
    void fetchMe()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        reply(status, body);
        QString got;
        try {
            got = awaitTask(AccountService(client()).fetchMe()).isTestUser ? QStringLiteral("test")
                                                                          : QStringLiteral("user");
        } catch (const AccountException& e) {
            got = e.code;
        } catch (const JsonFormatError&) {
            got = QStringLiteral("type");
        }
        QCOMPARE(got, result);
        // The account fetch sends no device header.
        QCOMPARE(header(lastRequest(), QStringLiteral("X-Device-Auth")), QString());
    }

    void deviceList_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // "count max limit used remaining ids", or "type"
        // With nothing given the defaults read count 0, max devices 2, limit 3, used 0, remaining
        // 3; no ids leaves a trailing space.
        QTest::newRow("empty") << QByteArray(R"({"devices":[]})") << "0 2 3 0 3 ";
        QTest::newRow("nothing") << QByteArray(R"({})") << "0 2 3 0 3 ";
        // Remaining is held at 0 when used passes the limit: 5 used of 3 gives 0, not -2.
        QTest::newRow("used up") << QByteArray(R"({"unlink_limit":3,"unlinks_used_this_month":5})") << "0 2 3 5 0 ";
        // Unlink numbers lose their fractions, 4.9 to 4 and 1.5 to 1, leaving 3; count comes from
        // the one listed device, and a fractional linked_at is accepted.
        QTest::newRow("fractions truncated")
            << QByteArray(R"({"unlink_limit":4.9,"unlinks_used_this_month":1.5,"devices":[{"linked_at":12.7}]})")
            << "1 2 4 1 3 ";
        // Huge values are held at plus or minus 2^53, and remaining reads 2^53 as well, not the
        // 2^54 difference of the held values.
        QTest::newRow("numbers beyond any count held at 2^53")
            << QByteArray(R"({"unlink_limit":1e30,"unlinks_used_this_month":-1e30,"devices":[{"linked_at":1.7e28}]})")
            << "1 2 9007199254740992 -9007199254740992 9007199254740992 ";
        // Entries that are not objects are dropped, leaving a and b and a count of 2; max_devices
        // 5 replaces the default.
        QTest::newRow("non-objects skipped")
            << QByteArray(R"({"devices":[1,"x",{"device_id":"a"},null,{"device_id":"b"}],"max_devices":5})")
            << "2 5 3 0 3 a,b";
        // A count the backend gives is kept even when it differs from the list length.
        QTest::newRow("count as given") << QByteArray(R"({"devices":[{"device_id":"a"}],"count":4})")
                                        << "4 2 3 0 3 a";
        // Unlike the unlink fields, a fractional count fails to decode instead of being truncated.
        QTest::newRow("count fractional") << QByteArray(R"({"count":1.5})") << "type";
        QTest::newRow("devices not a list") << QByteArray(R"({"devices":{}})") << "type";
        QTest::newRow("linked_at text") << QByteArray(R"({"devices":[{"linked_at":"2024"}]})") << "type";
        QTest::newRow("limit text") << QByteArray(R"({"unlink_limit":"3"})") << "type";
        QTest::newRow("html") << QByteArray("<html>") << "type";
    }
    void deviceList()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        reply(200, body);
        QString got;
        try {
            const DevicesInfo info = awaitTask(devices().fetchDevices());
            QStringList ids;
            for (const DeviceInfo& d : info.devices)
                ids << d.deviceId;
            // With no ids the sixth argument is empty, hence the trailing space in the expected
            // strings.
            got = QStringLiteral("%1 %2 %3 %4 %5 %6")
                      .arg(info.count)
                      .arg(info.maxDevices)
                      .arg(info.unlinkLimit)
                      .arg(info.unlinksUsedThisMonth)
                      .arg(info.unlinksRemaining())
                      .arg(ids.join(QLatin1Char(',')));
        } catch (const JsonFormatError&) {
            got = QStringLiteral("type");
        }
        QCOMPARE(got, expected);
        // Every row, failing or not, requested the devices path.
        QCOMPARE(lastRequest().value(QStringLiteral("path")).toString(), QStringLiteral("/api/v1/devices"));
    }

    // 429 is the monthly limit; other refusals carry the backend's code unchanged, or "request_failed"
    // when the reply names none.
    void unlinkRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Whether the failure must be an UnlinkLimitException; message is the expected text, or
        // empty when the reply should fail to decode.
        QTest::addColumn<bool>("limit");
        QTest::addColumn<QString>("message");
        QTest::newRow("limit") << 429 << QByteArray(R"({"error":"unlink_limit_reached"})") << true
                               << "unlink_limit_reached";
        // A 429 is the limit even with a body naming no code; then it carries request_failed.
        QTest::newRow("limit, html") << 429 << QByteArray("<html>") << true << "request_failed";
        QTest::newRow("invalid_auth") << 401 << QByteArray(R"({"error":"invalid_auth"})") << false << "invalid_auth";
        QTest::newRow("500 html") << 500 << QByteArray("<html>") << false << "request_failed";
        // A 200 whose unlinked field is text fails to decode instead of raising a service error.
        QTest::newRow("success of another shape") << 200 << QByteArray(R"({"unlinked":"yes"})") << false << "";
    }
    void unlinkRefusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, limit);
        QFETCH(QString, message);
        reply(status, body);
        try {
            awaitTask(devices().unlinkCurrentDevice());
            QFAIL("no failure");
        } catch (const UnlinkLimitException& e) {
            QVERIFY(limit);
            QCOMPARE(e.message, message);
        } catch (const DeviceServiceException& e) {
            QVERIFY(!limit);
            QCOMPARE(e.message, message);
        } catch (const JsonFormatError&) {
            // Only the row with an empty message may land here.
            QVERIFY(message.isEmpty());
        }
        // The POSTs prove the device with the stored secret, not the one in AppState.
        const QCborMap request = lastRequest();
        QCOMPARE(header(request, QStringLiteral("X-Device-Auth")), QStringLiteral("stored-secret"));
        // The unlink POST has an empty body.
        QCOMPARE(request.value(QStringLiteral("body")).toByteArray(), QByteArray(""));
    }

    void unlinkNeedsAStoredSecret()
    {
        // With the store empty there is no secret to send.
        secure->values.clear();
        try {
            awaitTask(devices().unlinkCurrentDevice());
            QFAIL("no failure");
        } catch (const DeviceServiceException& e) {
            QCOMPARE(e.message, QStringLiteral("device_not_initialized"));
        }
        // The missing secret stops the call before any request.
        QCOMPARE(core->callCount(kHttp), 0);
        // Queued first; once the secret is back the same call reaches the channel and consumes it.
        reply(200, R"({"unlinked":true,"already_unlinked":false,"limit":3,"remaining":2})");
        secure->values.insert(QStringLiteral("device_secret_v2"), QStringLiteral("s"));
        awaitTask(devices().unlinkCurrentDevice());
        QCOMPARE(core->callCount(kHttp), 1);
    }

    void deviceIdForSecret()
    {
        // SHA-256 of the UTF-8 bytes, as the backend lists devices.
        QCOMPARE(DeviceService::deviceIdForSecret(QStringLiteral("abc")),
                 QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        // The UTF-8 bytes of é are written out by hand; hashing its Latin-1 form would feed one
        // byte instead of two and give another id.
        QCOMPARE(DeviceService::deviceIdForSecret(QStringLiteral("é")), Crypto::sha256Hex(QByteArray("\xc3\xa9")));
    }

    // Rows cover three shapes after the product token: a bracket of os/version and brand/model
    // pairs, a bracket of a platform word with optional detail, and a bare platform word at the
    // end.
    void userAgents_data()
    {
        QTest::addColumn<QString>("userAgent");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("osLine");
        QTest::addColumn<QString>("icon");
        // The brand is capitalised and the model kept; ios is written iOS and goes on the OS line
        // with its version.
        QTest::newRow("A iPhone") << "Zembrio/1.4.2 (ios/17.4; apple/iPhone15,2)"
                                  << "Apple iPhone15,2"
                                  << "iOS 17.4"
                                  << "iphone";
        QTest::newRow("A android") << "Zembrio/2.0 (Android/14; samsung/SM-S918B)"
                                   << "Samsung SM-S918B"
                                   << "Android 14"
                                   << "phone";
        // An OS name the parser does not know is shown as written, with the generic devices icon.
        QTest::newRow("A foreign os kept") << "Zembrio/2.0 (HarmonyOS/4; huawei/P60)"
                                           << "Huawei P60"
                                           << "HarmonyOS 4"
                                           << "devices";
        // The bracket is found inside a longer string, and spaces around the slashes and semicolon
        // are dropped.
        QTest::newRow("A inside a longer text") << "Mozilla/5.0 Zembrio/1.0 ( ios / 16.0 ; apple / iPad13,1 ) x"
                                                << "Apple iPad13,1"
                                                << "iOS 16.0"
                                                << "iphone";
        // Windows shows its name alone with no OS line; the detail after the semicolon is not
        // used.
        QTest::newRow("B windows, this client") << "Zembrio/1.0 (windows; 10.0.22631)"
                                                << "Windows"
                                                << ""
                                                << "desktop";
        QTest::newRow("B linux, this client") << "Zembrio/1.0 (linux; 12)"
                                              << "Linux"
                                              << ""
                                              << "desktop";
        // macOS takes the number after Version into the label, stopping before the bracketed
        // build.
        QTest::newRow("B macos with version") << "Zembrio/1.3 (macos; Version 14.2 (Build 23C64))"
                                              << "macOS 14.2"
                                              << ""
                                              << "laptop";
        // A three-part version is kept whole, and the platform word matches regardless of case.
        QTest::newRow("B ios three-part version") << "Zembrio/1.3 (iOS; Version 16.4.1 (a))"
                                                  << "iOS 16.4.1"
                                                  << ""
                                                  << "iphone";
        // Without a Version part the label is the bare name.
        QTest::newRow("B macos without version") << "Zembrio/1.3 (macos; Darwin)"
                                                 << "macOS"
                                                 << ""
                                                 << "laptop";
        QTest::newRow("B windows ignores a version") << "Zembrio/1.0 (windows; Version 10.0)"
                                                     << "Windows"
                                                     << ""
                                                     << "desktop";
        // An unknown platform word is lower-cased, not capitalised.
        QTest::newRow("B foreign platform lower-cased") << "Zembrio/1.0 (FreeBSD; 14)"
                                                        << "freebsd"
                                                        << ""
                                                        << "devices";
        QTest::newRow("short linux, this client") << "Zembrio/1.0 (linux)"
                                                  << "Linux"
                                                  << ""
                                                  << "desktop";
        QTest::newRow("short windows, this client") << "Zembrio/1.0 (windows)"
                                                    << "Windows"
                                                    << ""
                                                    << "desktop";
        QTest::newRow("C android") << "Zembrio/3.1 android"
                                   << "Android"
                                   << ""
                                   << "phone";
        // Spaces around the string are ignored and IOS is written iOS.
        QTest::newRow("C trailing space") << "  Zembrio/3.1 IOS  "
                                          << "iOS"
                                          << ""
                                          << "iphone";
        // The word must end the string; text after it leaves the agent unread.
        QTest::newRow("C not at the end") << "Zembrio/3.1 android extra"
                                          << "Unknown Device"
                                          << ""
                                          << "devices";
        QTest::newRow("empty") << ""
                               << "Unknown Device"
                               << ""
                               << "devices";
        QTest::newRow("foreign") << "curl/8.0"
                                 << "Unknown Device"
                                 << ""
                                 << "devices";
        // The product token is matched case-sensitively.
        QTest::newRow("product case matters") << "zembrio/1.0 (linux; 12)"
                                              << "Unknown Device"
                                              << ""
                                              << "devices";
    }
    void userAgents()
    {
        QFETCH(QString, userAgent);
        QFETCH(QString, label);
        QFETCH(QString, osLine);
        QFETCH(QString, icon);
        const ParsedDevice d = ParsedDevice::parse(userAgent);
        QCOMPARE(d.displayLabel(), label);
        QCOMPARE(d.displayOsLine(), osLine);
        QCOMPARE(d.platformIcon(), icon);
        // isKnown holds exactly when the label is not Unknown Device.
        QCOMPARE(d.isKnown(), label != QLatin1String("Unknown Device"));
    }

    // The label rules on their own, for field combinations no form above produces.
    void labels_data()
    {
        // Given directly, in the order os, version, brand, model that the braces below use.
        QTest::addColumn<QString>("os");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("osLine");
        QTest::newRow("model only") << "" << "" << "" << "Pixel 8" << "Pixel 8" << "";
        // A version without an OS name leaves the OS line empty.
        QTest::newRow("brand and model, no os") << "" << "1" << "Apple" << "Mac14,2" << "Apple Mac14,2" << "";
        QTest::newRow("os alone on the line") << "iOS" << "" << "Apple" << "iPhone" << "Apple iPhone" << "iOS";
        // With no model the label falls back to OS and version, and the OS line is then empty.
        QTest::newRow("brand without model") << "macOS" << "14.2" << "Apple" << "" << "macOS 14.2" << "";
    }
    void labels()
    {
        QFETCH(QString, os);
        QFETCH(QString, version);
        QFETCH(QString, brand);
        QFETCH(QString, model);
        QFETCH(QString, label);
        QFETCH(QString, osLine);
        const ParsedDevice d{os, version, brand, model};
        QCOMPARE(d.displayLabel(), label);
        QCOMPARE(d.displayOsLine(), osLine);
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestAccountServices)
#include "tst_account_services.moc"
