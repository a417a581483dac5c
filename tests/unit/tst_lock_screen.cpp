/*
 * Drives the lock screen's start-up check through its decision table, push registration and retry
 * paths against fakes: in-memory secure and preference stores, fake native channels for the core
 * and the push provider, and a loopback HTTP server for the direct device-secret and
 * push-registration endpoints. Each test seeds the stores and sets what the probes meet. It then
 * opens a controller on the navigator stack with open(), waits for checkFinished with waitRun(),
 * and checks the stack's only page and the controller's error state. initTestCase writes the test
 * key's public half into the assets folder and installs the shared stores and channel once. init
 * resets every piece of shared state before each test so that rows do not leak into each other.
 */
#include "base/async.h"
#include "base/build_settings.h"
#include "navigation/navigator.h"
#include "pages/bad_connection_page.h"
#include "pages/lock_screen.h"
#include "platform/direct_http.h"
#include "platform/push_channel.h"
#include "services/api_clients.h"
#include "services/app_state.h"
#include "services/auth_service.h"
#include "services/connectivity_service.h"
#include "services/device_secret_service.h"
#include "services/push_notification_service.h"
#include "services/session.h"
#include "support/fake_native_channel.h"
#include "support/fake_stores.h"
#include "support/navigation_policy.h"
#include "support/qcoro_test.h"

#include <openssl/evp.h>
#include <QCborValue>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Path of the backend probe: the ConnectivityService is given it, the core handler fails it only
// while backendReachable is false, and backendProbes() counts calls to it.
const QString probePath = QStringLiteral("/api/v1/probe");

// An Ed25519 key made with OpenSSL directly, independent of the client's wrappers.
class TestKey {
public:
    // Each instance generates its own key pair, so two TestKeys never share a key; the "foreign"
    // row relies on this to produce a secret signed by a key the client does not know.
    TestKey()
        : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"))
    {}
    // The object owns the EVP_PKEY and frees it once; copying is deleted so that no two objects
    // free the same key.
    ~TestKey() { EVP_PKEY_free(m_key); }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    QByteArray publicKey() const
    {
        // An Ed25519 public key is 32 raw bytes, so the buffer is sized up front and len passes
        // its capacity in.
        QByteArray raw(32, '\0');
        size_t len = size_t(raw.size());
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char*>(raw.data()), &len);
        return raw;
    }
    QByteArray sign(const QByteArray& message) const
    {
        // Ed25519 signs the message whole in a single EVP_DigestSign call with no separate digest,
        // hence the null digest in the init; the signature is 64 bytes.
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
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

// URL-safe base64 without padding, used for the secret's payload and signature parts and for the
// sign-in token's claims.
QByteArray b64(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Builds a three-part dotted token whose middle part carries the given exp claim; the outer parts
// are fixed text, so only the expiry varies between tests. Example: exp = now + 3600 gives a token
// valid for an hour, and now - 1 gives one that has already expired.
QString signInToken(qint64 exp)
{
    const QByteArray claims = "{\"exp\":" + QByteArray::number(exp) + ",\"sub\":\"ann@example.com\"}";
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.%1.c2ln").arg(QString::fromLatin1(b64(claims)));
}

// Loopback stand-in for the backend's direct endpoints: device secret and push registration.
struct DirectBackend {
    QHttpServer server;
    quint16 port = 0;
    // Status and body the device-secret route answers with; the "refused" row sets 500, and init
    // restores 200 and the fresh-secret body.
    int secretStatus = 200;
    QByteArray secretBody = R"({"token":"fresh-secret"})";
    // Counts every device-secret request, so tests can assert that a stored valid secret, or one
    // rejected locally, asked the server nothing.
    int secretRequests = 0;
    QList<QPair<QByteArray, QByteArray>> pushRegistrations; // X-Device-Auth, body

    DirectBackend()
    {
        // The int status is cast to the responder's status code at request time, so whatever
        // secretStatus holds when the request arrives is what the client sees.
        server.route("/api/v1/device-secret", [this](const QHttpServerRequest&) {
            ++secretRequests;
            return QHttpServerResponse("application/json", secretBody,
                                       static_cast<QHttpServerResponder::StatusCode>(secretStatus));
        });
        server.route("/api/v1/push/sns/register", [this](const QHttpServerRequest& request) {
            // Records the header and raw body of each registration, so tests can check which
            // secret authorised it and which push token it carried.
            pushRegistrations.append({request.value("X-Device-Auth"), request.body()});
            return QHttpServerResponse("application/json", "{}");
        });
        // Port 0 lets the system pick a free loopback port; listen returns the chosen port, which
        // baseUrl() then embeds.
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
};

// A loopback port nobody listens on.
quint16 closedPort()
{
    // Binding to port 0 and closing again yields a loopback port that was just free, so a
    // connection to it is refused; the "offline" row and the retry test use this to simulate no
    // network.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
} // namespace

// The fixture's members persist across all test functions, which is why init() resets each of them
// before every test.
class TestLockScreen : public QObject {
    Q_OBJECT

    // Where a sign-in or the end of a session leads, as the application root installs it.
    const std::unique_ptr<NavigationPolicy> policy = navigationPolicy();

    // The key whose public half initTestCase writes to the assets folder; secrets signed with it
    // count as issued for this device.
    TestKey key;
    QTemporaryDir assets;
    DirectBackend backend;
    // These shared pointers are installed process-wide in initTestCase and also handed to
    // services(), so explicitly built services and the default-constructed controller see the same
    // stores and channels.
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<InMemoryPreferenceStore> prefs = std::make_shared<InMemoryPreferenceStore>();
    std::shared_ptr<FakeNativeChannel> core = std::make_shared<FakeNativeChannel>();
    std::shared_ptr<FakeNativeChannel> pushProvider = std::make_shared<FakeNativeChannel>();

    // What the probes meet.
    bool backendReachable = false;
    bool webReachable = false;
    // webProbes counts probe starts and webProbesAnswered counts completions; the gap between them
    // shows a probe still in flight while webProbeDelayMs holds it.
    int webProbes = 0;
    int webProbesAnswered = 0;
    int webProbeDelayMs = 0;

    // Produces a device secret of the form payload.signature, where the payload carries exp = now
    // + secondsFromNow and is signed with this fixture's key. Example: -10 yields a secret that
    // expired ten seconds ago, which the decision table expects to be rejected without any
    // request.
    QString secretValidFor(qint64 secondsFromNow) const
    {
        const QByteArray payload = b64("{\"exp\":" + QByteArray::number(nowSeconds() + secondsFromNow) + "}");
        return QString::fromLatin1(payload + '.' + b64(key.sign(payload)));
    }

    // Points the current BuildSettings at the given base URL for the backend and for the direct
    // web probe, and keeps the compiled defaults otherwise; tests call it again mid-test to switch
    // between the live loopback server and a closed port.
    void useBackend(const QString& baseUrl)
    {
        BuildSettings settings = BuildSettings::compiled();
        settings.assetsDir = assets.path();
        settings.backendBaseUrl = baseUrl;
        settings.directWebProbeUrl = baseUrl + QStringLiteral("/web-probe");
        BuildSettings::setCurrent(settings);
    }

    // Counts only the core's httpRequest calls whose path is the probe path, ignoring other core
    // traffic such as the config refresh.
    int backendProbes() const
    {
        int n = 0;
        for (const auto& call : core->callsOf(QStringLiteral("httpRequest")))
            if (call.args.toMap().value(QStringLiteral("path")).toString() == probePath)
                ++n;
        return n;
    }

    // Builds the services explicitly so that each test controls them: secrets and auth use the
    // in-memory store, connectivity probes through the core and the web-probe lambda, and push is
    // created through a factory.
    LockScreenServices services()
    {
        LockScreenServices s;
        s.deviceSecrets = std::make_shared<DeviceSecretService>(store.get());
        s.connectivity = std::make_shared<ConnectivityService>(
            HTTPClient(core, 1),
            [] {
                return QStringList{QStringLiteral("[1]"), QStringLiteral("[2]")};
            },
            probePath,
            [this]() -> QCoro::Task<DirectHttpResponse> {
                ++webProbes;
                if (webProbeDelayMs)
                    co_await sleepFor(webProbeDelayMs);
                ++webProbesAnswered;
                if (!webReachable)
                    throw HttpsError(QStringLiteral("unreachable"));
                co_return DirectHttpResponse{200, {}};
            });
        s.auth = std::make_shared<AuthService>(HTTPClient(core, 1), store.get());
        // The factory captures copies of the shared pointers rather than the fixture, and each
        // call makes a new PushNotificationService over the same provider and preferences.
        auto pushChannel = pushProvider;
        auto preferences = prefs;
        s.push = [pushChannel, preferences] {
            return std::make_shared<PushNotificationService>(pushChannel, preferences.get());
        };
        return s;
    }

    // A lock screen on the stack, its check started the way the view starts it.
    std::unique_ptr<LockScreenController> open(std::optional<LockScreenServices> with = std::nullopt)
    {
        // replaceAll leaves the lock screen as the stack's only page and returns its entry id; the
        // controller is tied to that entry, which screenRemovedWhileWaitingChangesNothing relies
        // on when it replaces the stack.
        const int id = Navigator::instance()->replaceAll(QStringLiteral("LockScreen"));
        auto ctl =
            with ? std::make_unique<LockScreenController>(*with) : std::make_unique<LockScreenController>();
        ctl->setEntryId(id);
        return ctl;
    }

    static bool waitRun(LockScreenController& ctl, QSignalSpy& spy, int runs = 1)
    {
        // Done once the spy has seen at least runs checkFinished signals and the controller is no
        // longer running, waiting up to 8 seconds; runs = 2 lets a retry be awaited on the same
        // spy.
        return QTest::qWaitFor([&] { return spy.count() >= runs && !ctl.isRunning(); }, 8000);
    }

private Q_SLOTS:
    // Writes the test key's public key as hex into the temporary assets folder, which useBackend
    // sets as assetsDir. It then installs the shared stores and core channel and marks the
    // navigator attached, once for all tests.
    void initTestCase()
    {
        QVERIFY(assets.isValid());
        QFile keyFile(assets.filePath(QStringLiteral("device_public_key.hex")));
        QVERIFY(keyFile.open(QIODevice::WriteOnly));
        keyFile.write(key.publicKey().toHex());
        keyFile.close();
        SecureStore::setShared(store);
        PreferenceStore::setShared(prefs);
        NativeApiClient::setSharedChannel(core);
        Navigator::instance()->setAttached(true);
    }

    void init()
    {
        // Resets the app state, both stores' values and failure flags, both channels' recorded
        // calls, and the standing results for the two push methods. It also clears the shared push
        // channel, the backend's answers and counters, and the probe flags, then points the
        // settings back at the live loopback server.
        AppState::instance().reset();
        store->values.clear();
        store->unreadable.clear();
        store->failAll = false;
        prefs->values.clear();
        core->clearCalls();
        pushProvider->clearCalls();
        pushProvider->clearStanding(QStringLiteral("notificationPermissionStatus"));
        pushProvider->clearStanding(QStringLiteral("requestPushToken"));
        PushChannel::setShared(nullptr);
        backend.secretStatus = 200;
        backend.secretBody = R"({"token":"fresh-secret"})";
        backend.secretRequests = 0;
        backend.pushRegistrations.clear();
        backendReachable = webReachable = false;
        webProbes = 0;
        webProbesAnswered = 0;
        webProbeDelayMs = 0;
        useBackend(backend.baseUrl());
        // Backend through the core: the probe answers when reachable; every other call (the
        // dynamic-config refresh) gets an ordinary refusal.
        core->setHandler([this](QString, QCborValue args) -> QCoro::Task<QCborValue> {
            const QString path = args.toMap().value(QStringLiteral("path")).toString();
            if (path == probePath && !backendReachable)
                throw NativeChannelError(NativeChannelError::Kind::MissingImplementation);
            co_return QCborValue(envelope(path == probePath ? 200 : 404, "{}"));
        });
    }

    // The decision table, one device check per row.
    void decisionTable_data()
    {
        QTest::addColumn<QString>("stored"); // none, unreadable, storeError, valid, expired, foreign
        QTest::addColumn<QString>("fetch");  // ok, refused, offline
        QTest::addColumn<QString>("token");  // none, valid, expired
        QTest::addColumn<bool>("backendUp");
        QTest::addColumn<bool>("webUp");
        QTest::addColumn<QString>("page");     // the stack's only page afterwards
        QTest::addColumn<QString>("errorKey"); // on the lock screen
        QTest::addColumn<bool>("canRetry");
        QTest::addColumn<bool>("badConnection");

        const QString lock = QStringLiteral("LockScreen");
        // The fetched secret with no token reaches sign-in even though both probes fail, so this
        // path does not depend on reachability.
        QTest::newRow("first start, secret fetched, no token") << "none"
                                                               << "ok"
                                                               << "none" << false << false << "AuthPage"
                                                               << "" << false << false;
        // A 500 from the secret endpoint leaves the lock screen in its bad-connection state with
        // no error key and no inline retry, while a refused connection in the next row gives the
        // unexpected-error key with retry instead.
        QTest::newRow("first start, fetch refused (500)")
            << "none"
            << "refused"
            << "none" << false << false << lock << "" << false << true;
        QTest::newRow("first start, no network")
            << "none"
            << "offline"
            << "none" << false << false << lock << "lockUnexpectedError" << true << false;
        // An unreadable value or a failing store gives lockBiometricFailed with retry, even though
        // a fetch would succeed.
        QTest::newRow("key present, value unreadable")
            << "unreadable"
            << "ok"
            << "valid" << true << true << lock << "lockBiometricFailed" << true << false;
        QTest::newRow("store error") << "storeError"
                                     << "ok"
                                     << "valid" << true << true << lock << "lockBiometricFailed" << true
                                     << false;
        // Expired and foreign secrets both give lockDeviceUnauthorized with no retry; the test's
        // last check requires that these rows make no request at all.
        QTest::newRow("secret expired")
            << "expired"
            << "ok"
            << "valid" << true << true << lock << "lockDeviceUnauthorized" << false << false;
        QTest::newRow("secret signed by someone else")
            << "foreign"
            << "ok"
            << "valid" << true << true << lock << "lockDeviceUnauthorized" << false << false;
        QTest::newRow("valid, no token") << "valid"
                                         << "ok"
                                         << "none" << true << true << "AuthPage"
                                         << "" << false << false;
        QTest::newRow("valid, token expired") << "valid"
                                              << "ok"
                                              << "expired" << true << true << "AuthPage"
                                              << "" << false << false;
        // The last three rows differ only in reachability: either probe succeeding is enough for
        // the home page, and both failing leaves the bad-connection state without an error key.
        QTest::newRow("valid, token, backend reachable") << "valid"
                                                         << "ok"
                                                         << "valid" << true << false << "VpnHomePage"
                                                         << "" << false << false;
        QTest::newRow("valid, token, only the open web reachable")
            << "valid"
            << "ok"
            << "valid" << false << true << "VpnHomePage"
            << "" << false << false;
        QTest::newRow("valid, token, nothing reachable")
            << "valid"
            << "ok"
            << "valid" << false << false << lock << "" << false << true;
    }
    void decisionTable()
    {
        QFETCH(QString, stored);
        QFETCH(QString, fetch);
        QFETCH(QString, token);
        QFETCH(bool, backendUp);
        QFETCH(bool, webUp);
        QFETCH(QString, page);
        QFETCH(QString, errorKey);
        QFETCH(bool, canRetry);
        QFETCH(bool, badConnection);

        const QString secretKey = DeviceSecretService::currentKey;
        // Seeds the stored secret per row: "unreadable" marks the key unreadable, "storeError"
        // fails every store access, and "foreign" signs a well-formed, unexpired payload with a
        // fresh key the client does not know.
        if (stored == "unreadable")
            store->unreadable << secretKey;
        else if (stored == "storeError")
            store->failAll = true;
        else if (stored == "valid")
            store->values[secretKey] = secretValidFor(3600);
        else if (stored == "expired")
            store->values[secretKey] = secretValidFor(-10);
        else if (stored == "foreign") {
            TestKey other;
            const QByteArray payload = b64("{\"exp\":" + QByteArray::number(nowSeconds() + 3600) + "}");
            store->values[secretKey] = QString::fromLatin1(payload + '.' + b64(other.sign(payload)));
        }
        // "refused" keeps the server but makes it answer 500; "offline" points the backend at a
        // closed port, so the fetch cannot connect.
        if (fetch == "refused")
            backend.secretStatus = 500;
        else if (fetch == "offline")
            useBackend(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        // A token that expired one second ago must already count as expired.
        if (token == "valid")
            store->values[AuthService::tokenKey] = signInToken(nowSeconds() + 3600);
        else if (token == "expired")
            store->values[AuthService::tokenKey] = signInToken(nowSeconds() - 1);
        backendReachable = backendUp;
        webReachable = webUp;

        // The spy exists before the controller opens, so a verified signal emitted during the
        // check is not missed.
        QSignalSpy verified(&Session::instance(), &Session::verified);
        auto ctl = open(services());
        QSignalSpy finished(ctl.get(), &LockScreenController::checkFinished);
        QVERIFY(waitRun(*ctl, finished));

        QCOMPARE(Navigator::instance()->typeNames(), QStringList{page});
        // What a connect on start waits for: the session checked, and nothing short of it.
        QCOMPARE(verified.size(), page == QLatin1String("VpnHomePage") ? 1 : 0);
        // The error state is checked only while the lock screen remains; after a page change the
        // controller's fields are not examined.
        if (page == QLatin1String("LockScreen")) {
            QCOMPARE(ctl->verifying(), false);
            QCOMPARE(ctl->errorKey(), errorKey);
            QCOMPARE(ctl->canRetry(), canRetry);
            QCOMPARE(ctl->badConnection(), badConnection);
        }
        // On reaching home, the app state holds exactly the stored sign-in token.
        if (page == QLatin1String("VpnHomePage"))
            QCOMPARE(AppState::instance().authToken, store->values.value(AuthService::tokenKey));
        if (stored == "expired" || stored == "foreign") // locked out without asking anyone
            QCOMPARE(backend.secretRequests + core->calls().size() + webProbes, 0);
    }

    // A valid secret with no token goes straight to sign-in with no core call, secret fetch or web
    // probe, and the stored secret becomes the app state's deviceAuth.
    void validSecretWithoutTokenMakesNoRequest()
    {
        store->values[DeviceSecretService::currentKey] = secretValidFor(3600);
        auto ctl = open(services());
        QSignalSpy finished(ctl.get(), &LockScreenController::checkFinished);
        QVERIFY(waitRun(*ctl, finished));
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("AuthPage")});
        QCOMPARE(core->calls().size(), 0);
        QCOMPARE(backend.secretRequests, 0);
        QCOMPARE(webProbes, 0);
        QCOMPARE(AppState::instance().deviceAuth, store->values.value(DeviceSecretService::currentKey));
    }

    // Push registration at start: every start while the user's switch is on; with no stored switch
    // (a first start) only when the permission is already granted.
    void pushRegistrationAtEachStart_data()
    {
        QTest::addColumn<bool>("secretStored");     // false: this start fetches one
        QTest::addColumn<QVariant>("storedSwitch"); // invalid: never chosen
        QTest::addColumn<QString>("permission");
        QTest::addColumn<bool>("registers");
        QTest::addColumn<QVariant>("switchAfter");
        const QVariant none;
        QTest::newRow("stored secret, switch on")
            << true << QVariant(true) << "authorized" << true << QVariant(true);
        QTest::newRow("stored secret, switch off")
            << true << QVariant(false) << "authorized" << false << QVariant(false);
        QTest::newRow("stored secret, never chosen, granted")
            << true << none << "authorized" << true << QVariant(true);
        QTest::newRow("stored secret, never chosen, not asked")
            << true << none << "not_determined" << false << none;
        QTest::newRow("first start, never chosen, not asked")
            << false << none << "not_determined" << false << none;
        QTest::newRow("first start, never chosen, granted")
            << false << none << "authorized" << true << QVariant(true);
        // With the switch on, a denied permission still registers and leaves the switch on, so the
        // stored switch outweighs the permission status.
        QTest::newRow("stored secret, switch on, permission denied")
            << true << QVariant(true) << "denied" << true << QVariant(true);
    }
    // Checks the registration count, that the X-Device-Auth header carries the secret in use
    // (stored or freshly fetched), and that the stored switch ends as switchAfter; with no stored
    // token, every row ends on AuthPage.
    void pushRegistrationAtEachStart()
    {
        QFETCH(bool, secretStored);
        QFETCH(QVariant, storedSwitch);
        QFETCH(QString, permission);
        QFETCH(bool, registers);
        QFETCH(QVariant, switchAfter);
        // Made before the branch, so that the expected header value is known even when the secret
        // is not stored.
        const QString secret = secretValidFor(3600);
        if (secretStored)
            store->values[DeviceSecretService::currentKey] = secret;
        if (storedSwitch.isValid())
            prefs->values[PushNotificationService::enabledKey] = storedSwitch;
        pushProvider->setResult(QStringLiteral("notificationPermissionStatus"), QCborValue(permission));
        pushProvider->setResult(QStringLiteral("requestPushToken"), QCborValue(QStringLiteral("push-token")));

        auto ctl = open(services());
        QSignalSpy finished(ctl.get(), &LockScreenController::checkFinished);
        QVERIFY(waitRun(*ctl, finished));

        QCOMPARE(backend.pushRegistrations.size(), registers ? 1 : 0);
        if (registers)
            QCOMPARE(backend.pushRegistrations[0].first,
                     secretStored ? secret.toUtf8() : QByteArray("fresh-secret"));
        QCOMPARE(prefs->values.value(PushNotificationService::enabledKey), switchAfter);
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("AuthPage")});
    }

    // The provider's token has surrounding spaces, and the registration body must carry it
    // trimmed. The fetched secret must be stored, set as deviceAuth, and sent as the
    // registration's X-Device-Auth.
    void freshSecretIsRegisteredForPushWhenTheSwitchIsOn()
    {
        prefs->values[PushNotificationService::enabledKey] = true;
        pushProvider->setResult(QStringLiteral("notificationPermissionStatus"),
                                QCborValue(QStringLiteral("authorized")));
        pushProvider->setResult(QStringLiteral("requestPushToken"),
                                QCborValue(QStringLiteral(" push-token ")));
        auto ctl = open(services());
        QSignalSpy finished(ctl.get(), &LockScreenController::checkFinished);
        QVERIFY(waitRun(*ctl, finished));

        QCOMPARE(backend.pushRegistrations.size(), 1);
        QCOMPARE(backend.pushRegistrations[0].first, QByteArray("fresh-secret"));
        QCOMPARE(
            QJsonDocument::fromJson(backend.pushRegistrations[0].second).object().value("token").toString(),
            QStringLiteral("push-token"));
        QCOMPARE(store->values.value(DeviceSecretService::currentKey), QStringLiteral("fresh-secret"));
        QCOMPARE(AppState::instance().deviceAuth, QStringLiteral("fresh-secret"));
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("AuthPage")});
    }

    // The push token request throws a platform error; the start must still reach AuthPage, with no
    // registration.
    void failedPushRegistrationDoesNotStopTheStart()
    {
        prefs->values[PushNotificationService::enabledKey] = true;
        pushProvider->setResult(QStringLiteral("notificationPermissionStatus"),
                                QCborValue(QStringLiteral("authorized")));
        pushProvider->setError(
            QStringLiteral("requestPushToken"),
            NativeChannelError(NativeChannelError::Kind::Platform, QStringLiteral("boom")));
        auto ctl = open(services());
        QSignalSpy finished(ctl.get(), &LockScreenController::checkFinished);
        QVERIFY(waitRun(*ctl, finished));
        QCOMPARE(backend.pushRegistrations.size(), 0);
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("AuthPage")});
    }

    // The screen as the view makes it: process-wide stores, no native push provider at all.
    void productionWiringWithoutPushProvider()
    {
        // With the switch on but no shared PushChannel (init clears it), the default controller
        // still fetches one secret and reaches AuthPage without registering.
        prefs->values[PushNotificationService::enabledKey] = true;
        auto ctl = open();
        QSignalSpy finished(ctl.get(), &LockScreenController::checkFinished);
        QVERIFY(waitRun(*ctl, finished));
        QCOMPARE(backend.secretRequests, 1);
        QCOMPARE(backend.pushRegistrations.size(), 0); // no token without a provider
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("AuthPage")});
    }

    // The first check cannot connect. After the switch back to the live server, retry() must show
    // verifying with a cleared error key at once, then fetch the secret once, since the first
    // attempt never reached the server.
    void retryAfterNoNetworkFetchesTheSecret()
    {
        useBackend(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        auto ctl = open(services());
        QSignalSpy finished(ctl.get(), &LockScreenController::checkFinished);
        QVERIFY(waitRun(*ctl, finished));
        QCOMPARE(ctl->errorKey(), QStringLiteral("lockUnexpectedError"));
        QVERIFY(ctl->canRetry());

        useBackend(backend.baseUrl());
        QSignalSpy state(ctl.get(), &LockScreenController::stateChanged);
        ctl->retry();
        // The retry starts from the waiting view.
        QVERIFY(ctl->verifying());
        QVERIFY(ctl->errorKey().isEmpty());
        QVERIFY(waitRun(*ctl, finished, 2));
        QCOMPARE(backend.secretRequests, 1);
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("AuthPage")});
    }

    // After a 500, the bad-connection retry reruns the whole device check, so the server sees a
    // second secret request and the retry reaches AuthPage.
    void badConnectionRetryRepeatsTheDeviceCheck()
    {
        backend.secretStatus = 500;
        auto ctl = open(services());
        QSignalSpy finished(ctl.get(), &LockScreenController::checkFinished);
        QVERIFY(waitRun(*ctl, finished));
        QVERIFY(ctl->badConnection());

        BadConnectionPageController page;
        // The page receives the controller's retry operation, and runRetry awaits it.
        page.setOperation(ctl->badConnectionRetry());
        backend.secretStatus = 200;
        awaitTask(page.runRetry());
        QCOMPARE(page.retrying(), false);
        QCOMPARE(backend.secretRequests, 2);
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("AuthPage")});
    }

    // With a valid secret and token but nothing reachable, one check makes four backend probes and
    // one web probe; each retry repeats exactly those probes and never requests a secret.
    void badConnectionRetryRepeatsOnlyTheProbes()
    {
        store->values[DeviceSecretService::currentKey] = secretValidFor(3600);
        store->values[AuthService::tokenKey] = signInToken(nowSeconds() + 3600);
        auto ctl = open(services());
        QSignalSpy finished(ctl.get(), &LockScreenController::checkFinished);
        QVERIFY(waitRun(*ctl, finished));
        QVERIFY(ctl->badConnection());
        QCOMPARE(backendProbes(), 4); // two groups, two attempts each
        QCOMPARE(webProbes, 1);

        // Still offline: the page stays, its button usable again.
        BadConnectionPageController page;
        page.setOperation(ctl->badConnectionRetry());
        QSignalSpy busy(&page, &BadConnectionPageController::retryingChanged);
        awaitTask(page.runRetry());
        QCOMPARE(busy.count(), 2); // on, then off
        QCOMPARE(page.retrying(), false);
        QVERIFY(ctl->badConnection());
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("LockScreen")});
        QCOMPARE(backendProbes(), 8);
        QCOMPARE(webProbes, 2);
        QCOMPARE(backend.secretRequests, 0);

        // Once the web probe succeeds, the same retry moves the stack to the home page.
        webReachable = true;
        awaitTask(page.runRetry());
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("VpnHomePage")});
    }

    // runRetry lets the operation's exception through while still clearing retrying, so the button
    // is not left busy.
    void retryingClearsAlsoWhenTheOperationFails()
    {
        AsyncOperation failing([]() -> QCoro::Task<> {
            co_await sleepFor(1);
            throw std::runtime_error("boom");
        });
        BadConnectionPageController page;
        page.setOperation(&failing);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(page.runRetry()));
        QCOMPARE(page.retrying(), false);
    }

    // The web probe is held for 150 ms and the stack is replaced while it is pending. When the
    // check ends it must not navigate, and it stays verifying without setting badConnection.
    void screenRemovedWhileWaitingChangesNothing()
    {
        store->values[DeviceSecretService::currentKey] = secretValidFor(3600);
        store->values[AuthService::tokenKey] = signInToken(nowSeconds() + 3600);
        webReachable = true;
        webProbeDelayMs = 150;
        auto ctl = open(services());
        QSignalSpy finished(ctl.get(), &LockScreenController::checkFinished);
        // Waits until the probe has started, so that the stack change lands mid-check.
        QTRY_COMPARE(webProbes, 1);
        Navigator::instance()->replaceAll(QStringLiteral("Elsewhere"));
        QVERIFY(waitRun(*ctl, finished));
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("Elsewhere")});
        QVERIFY(ctl->verifying());
        QVERIFY(!ctl->badConnection());
    }

    // The controller is destroyed while the 100 ms web probe is pending; the probe still
    // completes, and the stack keeps the lock screen untouched.
    void controllerDestroyedWhileWaitingIsHarmless()
    {
        store->values[DeviceSecretService::currentKey] = secretValidFor(3600);
        store->values[AuthService::tokenKey] = signInToken(nowSeconds() + 3600);
        webReachable = true;
        webProbeDelayMs = 100;
        auto ctl = open(services());
        QTRY_COMPARE(webProbes, 1);
        ctl.reset();
        // The probe answers after the screen is gone; nothing acts on its answer.
        QTRY_COMPARE(webProbesAnswered, 1);
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("LockScreen")});
    }
};

// The tests run without a GUI application.
QTEST_GUILESS_MAIN(TestLockScreen)
#include "tst_lock_screen.moc"
