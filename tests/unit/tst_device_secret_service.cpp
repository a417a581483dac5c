/*
 * Tests DeviceSecretService in four areas. It checks a signed secret against a public key read
 * from a hex file in the assets folder. It reads, migrates and clears the secret under a current
 * and a legacy store key. It builds its user agent, and it fetches a new secret from a backend.
 * Before each test, init resets AppState, empties the in-memory store, fixes the fake clock at one
 * second and writes this run's public key, so a secret signed with TestKey verifies unless a test
 * changes one part. Network tests start a loopback QHttpServer and point the build settings at it.
 */
#include "base/build_settings.h"
#include "platform/direct_http.h"
#include "services/app_state.h"
#include "services/device_secret_service.h"
#include "services/jwt_claims.h"
#include "support/fake_clock.h"
#include "support/fake_stores.h"
#include "support/qcoro_test.h"

#include <openssl/evp.h>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {
// init multiplies this by 1000 for clock.ms, and every exp below is written relative to it.
constexpr qint64 nowSeconds = 1'800'000'000; // FakeClock's default "now"

// An Ed25519 key pair made for the test with OpenSSL directly, independent of the client's wrappers.
class TestKey {
public:
    // Each instance generates a fresh pair, so a second TestKey, as in the otherKey row, signs
    // with a different key; copying is deleted so the key is freed exactly once.
    TestKey()
        : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"))
    {}
    ~TestKey() { EVP_PKEY_free(m_key); }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    QByteArray publicKey() const
    {
        // Ed25519 public keys are 32 raw bytes; len passes in the buffer size.
        QByteArray raw(32, '\0');
        size_t len = size_t(raw.size());
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char*>(raw.data()), &len);
        return raw;
    }

    QByteArray sign(const QByteArray& message) const
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // Ed25519 signatures are 64 bytes, and no digest is given because Ed25519 signs the whole
        // message in the single EVP_DigestSign call.
        QByteArray sig(64, '\0');
        size_t len = size_t(sig.size());
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
        EVP_MD_CTX_free(ctx);
        return sig;
    }

private:
    EVP_PKEY* m_key;
};

QByteArray b64(const QByteArray& bytes)
{
    // Base64url with the trailing "=" removed, the form both parts of a secret take here.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// A loopback stand-in for the backend's device-secret endpoint.
struct DeviceSecretBackend {
    // One entry per request the route receives, so tests can check what was sent and that nothing
    // was sent.
    struct Seen {
        QByteArray body;
        QByteArray contentType;
    };
    QHttpServer server;
    quint16 port = 0;
    int status = 200;
    QByteArray replyBody;
    QList<Seen> seen;

    DeviceSecretBackend()
    {
        server.route("/api/v1/device-secret", [this](const QHttpServerRequest& request) {
            seen.append({request.body(), request.value("content-type")});
            // The reply uses whatever status and body the test set before calling the service.
            return QHttpServerResponse("application/json", replyBody,
                                       static_cast<QHttpServerResponder::StatusCode>(status));
        });
        // Port 0 lets the system pick a free port; listen returns 0 on failure, which
        // fetchStoresTheToken checks.
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
};

// A store whose writes fail while reads work, as a locked credential store might behave.
class ReadOnlySecureStore final : public SecureStore {
public:
    InMemorySecureStore inner;
    // Reads go to the inner in-memory store, so migration can find the legacy value.
    QCoro::Task<std::optional<QString>> read(const QString& key) override { return inner.read(key); }
    QCoro::Task<bool> contains(const QString& key) override { return inner.contains(key); }
    // These throw as soon as they are called, before any task exists.
    QCoro::Task<> write(const QString&, const QString&) override { throw PlatformError("test", "read-only"); }
    QCoro::Task<> remove(const QString&) override { throw PlatformError("test", "read-only"); }
    QCoro::Task<> removeAll() override { throw PlatformError("test", "read-only"); }
};
} // namespace

class TestDeviceSecretService : public QObject {
    Q_OBJECT

    TestKey key;
    // Serves as the assets folder; useSettings points assetsDir at it.
    QTemporaryDir assets;
    FakeClock clock;
    InMemorySecureStore store;

    void writeKeyFile(const QByteArray& content)
    {
        QFile file(assets.filePath(QStringLiteral("device_public_key.hex")));
        // QVERIFY in a void helper only returns from the helper, but QTest still records the
        // failure.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    void useSettings(const QString& backendBaseUrl = QStringLiteral("http://127.0.0.1:1"))
    {
        // Starts from the compiled settings and changes only the assets folder and backend URL.
        BuildSettings settings = BuildSettings::compiled();
        settings.assetsDir = assets.path();
        settings.backendBaseUrl = backendBaseUrl;
        BuildSettings::setCurrent(settings);
    }

    QString signedSecret(const QByteArray& payloadPart) const
    {
        // A secret is the payload part, a dot, and a base64url signature over the payload part's
        // characters exactly as written.
        return QString::fromLatin1(payloadPart + '.' + b64(key.sign(payloadPart)));
    }

    // The service holds pointers to the fixture's store and clock, which outlive it.
    DeviceSecretService service() { return DeviceSecretService(&store, &clock); }

private Q_SLOTS:
    void init()
    {
        AppState::instance().reset();
        store.values.clear();
        store.unreadable.clear();
        store.failAll = false;
        clock.ms = nowSeconds * 1000;
        // Spaces and newlines around the hex mean every verifying test also relies on the file
        // being trimmed.
        writeKeyFile("\n  " + key.publicKey().toHex() + "  \n");
        useSettings();
    }

    void userAgentNamesTheRunningSystem()
    {
#if defined(Q_OS_WIN)
        const QString os = QStringLiteral("windows");
#else
        const QString os = QStringLiteral("linux");
#endif
        QCOMPARE(DeviceSecretService::osName(), os);
        // A version yields the long form "(os; version)"; an empty version or the text "unknown"
        // gives the short form.
        QCOMPARE(DeviceSecretService::formatUserAgent(QStringLiteral("12")),
                 QStringLiteral("Zembrio/1.0 (%1; 12)").arg(os));
        // Without a version the short form is used.
        QCOMPARE(DeviceSecretService::formatUserAgent(QString()), QStringLiteral("Zembrio/1.0 (%1)").arg(os));
        QCOMPARE(DeviceSecretService::formatUserAgent(QStringLiteral("unknown")),
                 QStringLiteral("Zembrio/1.0 (%1)").arg(os));
        QCOMPARE(DeviceSecretService::buildUserAgent(),
                 DeviceSecretService::formatUserAgent(QSysInfo::productVersion()));
    }

    void verifySecret_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("claims");
        QTest::addColumn<bool>("valid");

        const QByteArray future =
            "{\"exp\":" + QByteArray::number(nowSeconds + 1) + ",\"sub\":\"devi\"}"; // needs padding
        QTest::newRow("signed, exp one second ahead") << "signed" << future << true;
        // An exp equal to the current second is already refused, so the expiry check is strict.
        QTest::newRow("exp is the current second")
            << "signed"
            << "{\"exp\":" + QByteArray::number(nowSeconds) + "}" << false;
        QTest::newRow("exp in the past") << "signed"
                                         << "{\"exp\":" + QByteArray::number(nowSeconds - 1) + "}" << false;
        QTest::newRow("no exp") << "signed" << QByteArray("{\"sub\":\"device\"}") << false;
        QTest::newRow("exp null") << "signed" << QByteArray("{\"exp\":null}") << false;
        // exp must be a JSON integer: text and fractions fail even when their value lies in the
        // future.
        QTest::newRow("exp a text") << "signed" << QByteArray("{\"exp\":\"1900000000\"}") << false;
        QTest::newRow("exp fractional") << "signed" << QByteArray("{\"exp\":1900000000.5}") << false;
        QTest::newRow("claims an array") << "signed" << QByteArray("[1900000000]") << false;
        QTest::newRow("claims not JSON") << "signed" << QByteArray("exp=1900000000") << false;
        QTest::newRow("no dot at all") << "noDot" << future << false;
        QTest::newRow("three parts (dot inside the payload part)") << "threeParts" << future << false;
        QTest::newRow("signed by another key") << "otherKey" << future << false;
        QTest::newRow("payload changed after signing") << "tampered" << future << false;
        QTest::newRow("signature one byte short") << "shortSignature" << future << false;
        QTest::newRow("signature not Base64") << "badSignatureText" << future << false;
        // Refused because the signature covers the part as written, and here it was made over text
        // with "=" the secret doesn't contain.
        QTest::newRow("signature over the padded payload") << "signedPadded" << future << false;
        // Accepted because the "=" are in the secret itself, so the signed text and the payload
        // part match.
        QTest::newRow("padding written out in both parts") << "paddedParts" << future << true;
        QTest::newRow("empty text") << "empty" << future << false;
    }
    void verifySecret()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, claims);
        QFETCH(bool, valid);

        const QByteArray payload = b64(claims);
        QString secret;
        if (kind == "signed") {
            secret = signedSecret(payload);
        } else if (kind == "noDot") {
            // Payload and signature run together with no separator.
            secret = QString::fromLatin1(payload + b64(key.sign(payload)));
        } else if (kind == "threeParts") {
            // The payload part now holds a dot and is signed correctly over that text, yet three
            // parts are still refused.
            secret = signedSecret(payload + '.' + payload);
        } else if (kind == "otherKey") {
            TestKey other;
            secret = QString::fromLatin1(payload + '.' + b64(other.sign(payload)));
        } else if (kind == "tampered") {
            // A later exp under the original signature.
            const QByteArray forged = b64("{\"exp\":" + QByteArray::number(nowSeconds + 999999) + "}");
            secret = QString::fromLatin1(forged + '.' + b64(key.sign(payload)));
        } else if (kind == "shortSignature") {
            // 63 bytes, one short of an Ed25519 signature.
            secret = QString::fromLatin1(payload + '.' + b64(key.sign(payload).left(63)));
        } else if (kind == "badSignatureText") {
            secret = QString::fromLatin1(payload + ".!!not*base64!!");
        } else if (kind == "signedPadded") {
            QByteArray padded = payload;
            // Pads to a multiple of 4, the length Base64 decoding needs.
            while (padded.size() % 4)
                padded.append('=');
            QVERIFY(padded != payload); // the claims were chosen to need padding
            secret = QString::fromLatin1(payload + '.' + b64(key.sign(padded)));
        } else if (kind == "paddedParts") {
            QByteArray padded = payload;
            while (padded.size() % 4)
                padded.append('=');
            secret =
                QString::fromLatin1(padded + '.' + key.sign(padded).toBase64(QByteArray::Base64UrlEncoding));
        } else if (kind == "empty") {
            secret = QString();
        }
        auto s = service();
        // awaitTask runs the coroutine to completion and returns its result.
        QCOMPARE(awaitTask(s.verifySecret(secret)), valid);
    }

    void payloadNeedingPaddingIsSignedUnpadded()
    {
        // Ten characters: two "=" are added to decode it, but the signature covers the ten as written.
        const QByteArray claims = "{\"exp\":" + QByteArray::number(nowSeconds + 60) + ",\"n\":\"\"}";
        const QByteArray payload = b64(claims);
        QCOMPARE(payload.size() % 4, 2);
        auto s = service();
        QVERIFY(awaitTask(s.verifySecret(signedSecret(payload))));
        // {"a":1} is 7 bytes: two full 3-byte groups give 8 characters and the last byte 2 more,
        // so 10 characters that need two "=".
        const QByteArray ten = b64("{\"a\":1}");
        QCOMPARE(ten.size(), 10);
        // Verifies, decodes with padding, then fails only for lack of exp.
        QVERIFY(!awaitTask(s.verifySecret(signedSecret(ten))));
    }

    void keyFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("valid");
        // Upper-case markers are replaced in keyFile with a file built from the key; other content
        // is written as given.
        QTest::newRow("upper-case hex") << QByteArray("UPPER") << true;
        QTest::newRow("trailing single character ignored") << QByteArray("ODD") << true;
        QTest::newRow("not hex") << QByteArray("zz") << false;
        QTest::newRow("too short") << QByteArray("SHORT") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("missing file") << QByteArray("MISSING") << false;
    }
    void keyFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, valid);
        // 64 hex characters for the 32-byte key.
        const QByteArray hex = key.publicKey().toHex();
        if (content == "UPPER")
            writeKeyFile(hex.toUpper());
        else if (content == "ODD")
            writeKeyFile(hex + "f\n");
        else if (content == "SHORT")
            writeKeyFile(hex.left(62));
        else if (content == "MISSING")
            QVERIFY(QFile::remove(assets.filePath(QStringLiteral("device_public_key.hex"))));
        else
            writeKeyFile(content);

        // The same valid secret in every row, so only the key file decides the result.
        const QByteArray payload = b64("{\"exp\":" + QByteArray::number(nowSeconds + 60) + "}");
        auto s = service();
        QCOMPARE(awaitTask(s.verifySecret(signedSecret(payload))), valid);
    }

    void storedSecret_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("legacy");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("keysAfter");
        // A null QString marks a key as not stored; current is device_secret_v2, legacy is
        // device_secret.
        QTest::newRow("nothing stored") << QString() << QString() << QString() << QStringList{};
        QTest::newRow("current only") << "cur" << QString() << "cur" << QStringList{"device_secret_v2"};
        QTest::newRow("legacy only is migrated") << QString() << "old"
                                                 << "old" << QStringList{"device_secret_v2"};
        QTest::newRow("current wins, legacy left alone")
            << "cur"
            << "old"
            << "cur" << QStringList{"device_secret", "device_secret_v2"};
    }
    void storedSecret()
    {
        QFETCH(QString, current);
        QFETCH(QString, legacy);
        QFETCH(QString, expected);
        QFETCH(QStringList, keysAfter);
        // isNull, not isEmpty, decides whether a key is written.
        if (!current.isNull())
            store.values.insert(QStringLiteral("device_secret_v2"), current);
        if (!legacy.isNull())
            store.values.insert(QStringLiteral("device_secret"), legacy);
        auto s = service();
        QCOMPARE(awaitTask(s.hasStoredSecret()), !expected.isNull());
        const auto secret = awaitTask(s.getStoredSecret());
        QCOMPARE(secret.value_or(QString()), expected);
        // QMap keys come sorted, so device_secret precedes device_secret_v2.
        QCOMPARE(store.values.keys(), keysAfter);
        if (!expected.isNull())
            QCOMPARE(store.values.value(QStringLiteral("device_secret_v2")), expected);
    }

    void migrationFailureKeepsLegacyCopy()
    {
        ReadOnlySecureStore readOnly;
        readOnly.inner.values.insert(QStringLiteral("device_secret"), QStringLiteral("old"));
        DeviceSecretService s(&readOnly, &clock);
        // Writing the migrated copy fails, yet the legacy value is still returned and no store
        // error escapes.
        QCOMPARE(awaitTask(s.getStoredSecret()).value_or(QString()), QStringLiteral("old"));
        // The failed write leaves the legacy entry in place.
        QCOMPARE(readOnly.inner.values.keys(), QStringList{"device_secret"});
    }

    void unreadableEntryStillCountsAsStored()
    {
        store.unreadable << QStringLiteral("device_secret_v2");
        auto s = service();
        QVERIFY(awaitTask(s.hasStoredSecret()));
    }

    void storeFailureReachesCaller()
    {
        // A store error must reach the caller rather than read as "no secret".
        store.failAll = true;
        auto s = service();
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(s.getStoredSecret()));
    }

    void clearRemovesBothKeys()
    {
        store.values.insert(QStringLiteral("device_secret_v2"), QStringLiteral("a"));
        store.values.insert(QStringLiteral("device_secret"), QStringLiteral("b"));
        // auth_token must survive: clearing touches only the two device-secret keys.
        store.values.insert(QStringLiteral("auth_token"), QStringLiteral("t"));
        auto s = service();
        awaitTask(s.clearStoredSecret());
        QCOMPARE(store.values.keys(), QStringList{"auth_token"});
    }

    void fetchStoresTheToken()
    {
        DeviceSecretBackend backend;
        QVERIFY(backend.port != 0);
        useSettings(backend.baseUrl());
        backend.replyBody = R"({"token":"payload.signature","other":1})";
        auto s = service();
        QCOMPARE(awaitTask(s.fetchAndSaveSecret()), QStringLiteral("payload.signature"));
        QCOMPARE(store.values.value(QStringLiteral("device_secret_v2")), QStringLiteral("payload.signature"));
        QCOMPARE(backend.seen.size(), 1);
        QCOMPARE(backend.seen[0].contentType, QByteArray("application/json"));
        const QJsonObject sent = QJsonDocument::fromJson(backend.seen[0].body).object();
        // The "absent" default tells a missing device_id from an empty one: the field must be
        // present and empty.
        QCOMPARE(sent.value("device_id").toString(QStringLiteral("absent")), QString(""));
        QCOMPARE(sent.value("user_agent").toString(), DeviceSecretService::buildUserAgent());
        // Exactly two fields are sent.
        QCOMPARE(sent.size(), 2);
    }

    void fetchRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error"); // DeviceSecretException text, or "parse"
        // Any status but 200 is refused, even with a usable body; an empty, missing or null token
        // gives the empty-token error, and a token or body of the wrong JSON type gives
        // JsonFormatError.
        QTest::newRow("201 is not 200")
            << 201 << QByteArray(R"({"token":"x.y"})")
            << "DeviceSecretException: Server returned 201 for device-secret request";
        QTest::newRow("500") << 500 << QByteArray("oops")
                             << "DeviceSecretException: Server returned 500 for device-secret request";
        QTest::newRow("empty token") << 200 << QByteArray(R"({"token":""})")
                                     << "DeviceSecretException: Server returned empty token";
        QTest::newRow("no token") << 200 << QByteArray("{}")
                                  << "DeviceSecretException: Server returned empty token";
        QTest::newRow("null token") << 200 << QByteArray(R"({"token":null})")
                                    << "DeviceSecretException: Server returned empty token";
        QTest::newRow("token not a text") << 200 << QByteArray(R"({"token":42})") << "parse";
        QTest::newRow("body not JSON") << 200 << QByteArray("<html>") << "parse";
        QTest::newRow("body a JSON array") << 200 << QByteArray(R"(["x.y"])") << "parse";
    }
    void fetchRefusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        DeviceSecretBackend backend;
        useSettings(backend.baseUrl());
        backend.status = status;
        backend.replyBody = body;
        auto s = service();
        // Either exception type may arise, and QFAIL catches a fetch that succeeds.
        try {
            awaitTask(s.fetchAndSaveSecret());
            QFAIL("the fetch should have failed");
        } catch (const DeviceSecretException& e) {
            QCOMPARE(e.toString(), error);
        } catch (const JsonFormatError&) {
            QCOMPARE(error, QStringLiteral("parse"));
        }
        // No refusal writes anything to the store.
        QVERIFY(store.values.isEmpty());
    }

    void fetchRefusesToOverwrite_data()
    {
        QTest::addColumn<QString>("storeKey");
        QTest::newRow("current") << "device_secret_v2";
        QTest::newRow("legacy") << "device_secret";
    }
    void fetchRefusesToOverwrite()
    {
        QFETCH(QString, storeKey);
        DeviceSecretBackend backend;
        useSettings(backend.baseUrl());
        backend.replyBody = R"({"token":"new.secret"})";
        // An existing secret under either key blocks the fetch.
        store.values.insert(storeKey, QStringLiteral("kept"));
        auto s = service();
        try {
            awaitTask(s.fetchAndSaveSecret());
            QFAIL("the fetch should have been refused");
        } catch (const DeviceSecretException& e) {
            QCOMPARE(e.message, QStringLiteral("Refusing to overwrite an existing device secret."));
        }
        // The refusal comes before any request is sent.
        QCOMPARE(backend.seen.size(), 0);
        QCOMPARE(store.values.value(storeKey), QStringLiteral("kept"));
    }

    void fetchNetworkFailureIsTheHttpsError()
    {
        // The probe takes a free port and closes it at scope end, so nothing is listening there
        // when the fetch connects.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        useSettings(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
        auto s = service();
        // Even over plain http, a connection failure surfaces as HttpsError.
        QVERIFY_THROWS_EXCEPTION(HttpsError, awaitTask(s.fetchAndSaveSecret()));
        QVERIFY(store.values.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDeviceSecretService)
#include "tst_device_secret_service.moc"
