// Signing in and ending a session: the same steps whichever screen or event starts them, what each
// way of ending does to the tunnel, and that a failing key store never keeps a session alive.

#include "app/navigation_policy.h"
#include "base/async.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "services/app_state.h"
#include "services/chat_draft_store.h"
#include "services/chat_repository.h"
#include "services/session.h"
#include "services/tunnel_controller.h"
#include "services/user_dynamic_config_service.h"
#include "services/vpn_credential_service.h"
#include "services/vpn_platform.h"
#include "services/vpn_session_notification_service.h"
#include "support/fake_clock.h"
#include "support/fake_native_channel.h"
#include "support/fake_notifications.h"
#include "support/fake_stores.h"
#include "support/qcoro_test.h"

#include <QCborMap>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Name of the native call that switches the tunnel; connectTunnel and ending queue its results,
// and ending counts how many times it was made.
const QString kToggle = QStringLiteral("toggle");
// Name of the native call for tunnel status; init makes it report disconnected, and connectTunnel
// makes it report connected once the tunnel is up.
const QString kStatus = QStringLiteral("status");
// Preference key for the cached configuration of account "u-1", the same uuid that tokenFor puts
// in the token, so the session finds it for the signed-in user.
const QString kCacheKey = UserDynamicConfigService::cacheKeyPrefix + QStringLiteral("u-1");

// Builds a token shaped as three dot-separated parts where only the middle one means anything: the
// claims as compact JSON, base64url-encoded without trailing "=" padding.
QString tokenFor(const QString& email)
{
    // "uuid" names the account whose cache key and chat draft the tests check; "exp" is a large
    // seconds value, so the token stays unexpired under the fake clock.
    const QJsonObject claims{{QStringLiteral("sub"), email},
                             {QStringLiteral("uuid"), QStringLiteral("u-1")},
                             {QStringLiteral("exp"), 4'000'000'000LL}};
    return QStringLiteral("h.") +
           QString::fromLatin1(
               QJsonDocument(claims)
                   .toJson(QJsonDocument::Compact)
                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
           QStringLiteral(".s");
}
} // namespace

// Each test slot gets fresh stores, fakes and services from init, and cleanup tears them down.
class TestSession : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeNativeChannel> core;
    // Key store; tests read its values directly and can make every operation fail through failAll.
    std::shared_ptr<InMemorySecureStore> secure;
    std::shared_ptr<InMemoryPreferenceStore> prefs;
    // Fake clock shared by the credential service, the warning service and the tunnel, so
    // credential expiry and warning times follow one time source.
    FakeClock clock;
    RecordingNotifications notifications;
    std::unique_ptr<VpnSessionNotificationService> warnings;
    std::unique_ptr<TunnelController> tunnel;
    std::unique_ptr<Session> session;
    std::unique_ptr<NavigationPolicy> policy; // where the ending leads
    // Built once per test object from a fixed address, so every test signs in with the same "u-1"
    // token.
    const QString token = tokenFor(QStringLiteral("jane@example.com"));
    // Temporary folder that initTestCase sets as XDG_DATA_HOME, so the chat file is created here
    // and drafts are written only inside the test.
    QTemporaryDir dataHome;

    // The draft of each account in the app's chat file.
    QMap<QString, QString> drafts()
    {
        ChatRepository repo;
        awaitTask(repo.init());
        ChatDraftStore store(repo);
        QMap<QString, QString> found;
        for (const QString& account : {QStringLiteral("u-1"), QStringLiteral("u-2")})
            found.insert(account, awaitTask(store.load(account)));
        // Closing releases the chat file before the next test row opens it again.
        awaitTask(repo.close());
        return found;
    }

    // Brings the tunnel from disconnected to connected through the real controller path. Queued
    // results feed a credential fetch that expires an hour after the fake clock's current time,
    // then a toggle reply of "connected".
    void connectTunnel()
    {
        const QJsonObject credential{
            {QStringLiteral("uuid_hex"), QStringLiteral("0123456789abcdef0123456789abcdef")},
            {QStringLiteral("expires_at"), clock.nowSeconds() + 3600}};
        core->pushResult(QStringLiteral("httpRequest"),
                         QCborValue(envelope(200, QJsonDocument(credential).toJson(QJsonDocument::Compact))));
        core->pushResult(kToggle, QCborValue(QStringLiteral("connected")));
        awaitTask(tunnel->runToggle());
        QCOMPARE(tunnel->connectionState(), VpnConnectionState::connected);
        // The warning service schedules three notifications for a connected tunnel; ending checks
        // whether they survive.
        QCOMPARE(notifications.pendingIds().size(), 3);
        // From here on, status queries agree that the tunnel is connected.
        core->setResult(kStatus, QCborValue(QStringLiteral("connected")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The chat file (where drafts are kept) lives in the app data folder: this test's.
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    }

    void init()
    {
        // A new channel for each test, so queued results and call counts never carry over between
        // rows.
        core = std::make_shared<FakeNativeChannel>();
        core->setResult(kStatus, QCborValue(QStringLiteral("disconnected")));
        secure = std::make_shared<InMemorySecureStore>();
        // The stored token is in place before the Session is built, as it would be after an
        // earlier sign-in.
        secure->values.insert(AuthService::tokenKey, token);
        SecureStore::setShared(secure);
        prefs = std::make_shared<InMemoryPreferenceStore>();
        // Cached configuration for "u-1" that selects the quic carrier;
        // signInPutsTheTokenInUseAndLeavesHomeAlone checks it is applied.
        prefs->values.insert(kCacheKey,
                             QStringLiteral(R"({"vless_carrier":"quic","expires_at":4000000000})"));
        PreferenceStore::setShared(prefs);
        AppState::instance().reset();
        AppState::instance().deviceAuth = QStringLiteral("device-secret");
        // Clears notifications recorded by the previous test.
        notifications = {};
        warnings = std::make_unique<VpnSessionNotificationService>(&notifications, &clock);
        awaitTask(warnings->init([] {}));
        auto credentials = std::make_shared<VpnCredentialService>(core, &clock, 0);
        tunnel = std::make_unique<TunnelController>(std::make_shared<VpnPlatform>(core, credentials),
                                                    warnings.get(), &clock);
        session = std::make_unique<Session>(AuthService(HTTPClient(core, 1), secure.get()), tunnel.get());
        policy = std::make_unique<NavigationPolicy>(session.get(), tunnel.get(), Navigator::instance(),
                                                    Notices::instance());
        // An attached navigator applies route changes;
        // invalidationBeforeTheInterfaceStartsDoesNotNavigate detaches it.
        Navigator::instance()->setAttached(true);
    }

    void cleanup()
    {
        // Waits for background tasks started by the session or tunnel to finish before the objects
        // they use are destroyed.
        QTRY_COMPARE(detachedTasksRunning(), 0);
        // Destroyed in reverse order of dependency: the policy holds pointers to session and
        // tunnel, and the session holds a pointer to the tunnel.
        policy.reset();
        session.reset();
        tunnel.reset();
    }

    void signInPutsTheTokenInUseAndLeavesHomeAlone()
    {
        // Starts on the sign-in flow, two pages deep, to show that sign-in replaces the whole
        // stack.
        Navigator::instance()->replaceAll(QStringLiteral("AuthPage"));
        Navigator::instance()->push(QStringLiteral("EmailVerifyPage"));
        awaitTask(session->signIn(token));
        QCOMPARE(AppState::instance().authToken, std::optional<QString>(token));
        // The user's cached configuration is in effect before the home screen shows.
        QCOMPARE(AppState::instance().vlessCarrier, VlessCarrier::quic);
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("VpnHomePage")});
    }

    void ending_data()
    {
        // Each row is an ending path: the reason for ending, whether the key store fails, and the
        // expected outcome.
        QTest::addColumn<Session::EndReason>("reason");
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<QString>("page");       // the only page afterwards
        QTest::addColumn<bool>("tunnelStopped"); // a connected tunnel was switched off
        QTest::addColumn<bool>("userCacheKept"); // the user's cached configuration
        QTest::addColumn<bool>("draftKept");     // what the user typed in the chat and did not send

        using R = Session::EndReason;
        QTest::newRow("sign-out") << R::SignedOut << false << "AuthPage" << true << true << false;
        QTest::newRow("account deleted") << R::AccountDeleted << false << "AuthPage" << true << true << false;
        QTest::newRow("new account") << R::NewAccount << false << "AuthPage" << true << true << false;
        // The same user usually signs in again.
        QTest::newRow("invalidated") << R::Invalidated << false << "LockScreen" << false << false << true;
        QTest::newRow("sign-out, store fails") << R::SignedOut << true << "AuthPage" << true << true << false;
        // The lock screen would only read the stale token again.
        QTest::newRow("invalidated, store fails")
            << R::Invalidated << true << "AuthPage" << false << false << true;
    }

    // Seeds drafts, signs in, connects, opens a sheet, then ends the session and checks
    // navigation, stores, drafts and tunnel against the row.
    void ending()
    {
        QFETCH(Session::EndReason, reason);
        QFETCH(bool, storeFails);
        QFETCH(QString, page);
        QFETCH(bool, tunnelStopped);
        QFETCH(bool, userCacheKept);
        QFETCH(bool, draftKept);

        {
            ChatRepository repo;
            awaitTask(repo.init());
            ChatDraftStore store(repo);
            awaitTask(store.save(QStringLiteral("u-1"), QStringLiteral("not sent")));
            awaitTask(store.save(QStringLiteral("u-2"), QStringLiteral("someone else's")));
            awaitTask(repo.close());
        }
        awaitTask(session->signIn(token));
        connectTunnel();
        // A sheet on top of the home page shows that the ending replaces the whole stack, not just
        // the top page.
        Navigator::instance()->push(QStringLiteral("ProfileSheet"), {}, Navigator::Kind::Sheet);
        // Failure starts only after sign-in, so only the ending meets a broken store.
        secure->failAll = storeFails;
        if (reason == Session::EndReason::Invalidated)
            AppState::instance().authToken.reset(); // as the session manager does before its handler
        // Reply for a disconnecting toggle; rows that keep the tunnel up never use it, so the
        // toggle count stays at one.
        core->pushResult(kToggle, QCborValue(QStringLiteral("disconnected")));

        awaitTask(session->end(reason, token));
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{page});
        // The token leaves memory in every row, even when the store cannot delete it.
        QVERIFY(!AppState::instance().authToken);
        // The stored token is gone exactly when the store works; with a failing store it remains.
        QCOMPARE(secure->values.contains(AuthService::tokenKey), storeFails);
        QCOMPARE(prefs->values.contains(kCacheKey), userCacheKept);
        const QMap<QString, QString> left = drafts();
        QCOMPARE(left.value(QStringLiteral("u-1")), draftKept ? QStringLiteral("not sent") : QString());
        // The other account's draft survives every ending.
        QCOMPARE(left.value(QStringLiteral("u-2")), QStringLiteral("someone else's"));
        if (tunnelStopped) {
            // QTRY because the disconnect can finish after end returns.
            QTRY_COMPARE(tunnel->connectionState(), VpnConnectionState::disconnected);
            // Two toggles: the connect from connectTunnel and the disconnect from the ending.
            QCOMPARE(core->callCount(kToggle), 2);
            // The disconnecting toggle carries no credential uuid.
            QVERIFY(core->callsOf(kToggle).last().args.toMap().value(QStringLiteral("uuidHex")).isNull());
            QVERIFY(notifications.pendingIds().isEmpty());
        } else {
            // Protection stays up, with its warnings; the tray still shows and controls it.
            QCOMPARE(core->callCount(kToggle), 1);
            QCOMPARE(tunnel->connectionState(), VpnConnectionState::connected);
            QCOMPARE(notifications.pendingIds().size(), 3);
        }
    }

    // Ends the session while the navigator is detached, as if no screen were shown yet.
    void invalidationBeforeTheInterfaceStartsDoesNotNavigate()
    {
        Navigator::instance()->replaceAll(QStringLiteral("StartupGate"));
        Navigator::instance()->setAttached(false);
        awaitTask(session->end(Session::EndReason::Invalidated, token));
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("StartupGate")});
        // The stored token is still removed, even though the navigation stack is left alone.
        QVERIFY(!secure->values.contains(AuthService::tokenKey));
    }
};

// Runs every private slot, each test wrapped by init and cleanup.
QTEST_MAIN(TestSession)
#include "tst_session.moc"
