// The account sheets' controllers against a fake core: the security sheet's status, every stage of
// the two-factor sheet, the change-password checks and the session it ends, deletion with its dialog
// and teardown order, the devices sheet's unlinking (the tunnel stopped, the limit), and the profile
// sheet's rows and sign-out.

#include "base/async.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "platform/url_opener.h"
#include "services/account_service.h"
#include "services/ai_model_service.h"
#include "services/api_clients.h"
#include "services/app_state.h"
#include "services/auth_service.h"
#include "services/session_manager.h"
#include "services/tunnel_controller.h"
#include "services/vpn_credential_service.h"
#include "services/vpn_platform.h"
#include "services/vpn_session_notification_service.h"
#include "sheets/change_password_sheet.h"
#include "sheets/delete_account_sheet.h"
#include "sheets/devices_sheet.h"
#include "sheets/profile_sheet.h"
#include "sheets/security_sheet.h"
#include "sheets/two_factor_sheet.h"
#include "support/fake_clock.h"
#include "support/fake_native_channel.h"
#include "support/fake_notifications.h"
#include "support/fake_stores.h"
#include "support/navigation_policy.h"
#include "support/qcoro_test.h"
#include "widgets/qr_code.h"

#include <QCborMap>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTranslator>

namespace {
// HTTP requests go through the channel under kHttp; kToggle is the tunnel's connect or disconnect
// call and kStatus its state query.
const QString kHttp = QStringLiteral("httpRequest");
const QString kToggle = QStringLiteral("toggle");
// Answered by setResult for every query rather than a queue: disconnected from init(), connected
// after connectTunnel().
const QString kStatus = QStringLiteral("status");

// Builds a three-part token whose middle part is the compact claims JSON in unpadded base64url;
// sub carries the e-mail the profile sheet shows, and uuid u-1 reappears in the cached level key
// deletionTearsDown checks.
QString tokenFor(const QString& email)
{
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

// A compact JSON body with a single error field, the shape the refusal tables read their codes
// from.
QByteArray refusal(const char* code)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), QLatin1String(code)}})
        .toJson(QJsonDocument::Compact);
}
} // namespace

// Drives the account sheet controllers with every collaborator rebuilt in init() and installed
// where the controllers find it: the channel, both stores, the warning service, the tunnel and the
// navigation policy. cleanup() lets detached tasks finish before the tunnel they may use is
// destroyed.
class TestAccountSheets : public QObject {
    Q_OBJECT

    QTranslator english;
    // Also installed as the shared channel, so controllers that build their own clients reach it.
    std::shared_ptr<FakeNativeChannel> core;
    // Holds the token under AuthService::tokenKey and the device secret; sign-out and deletion are
    // checked by what is left here.
    std::shared_ptr<InMemorySecureStore> secure;
    // Preferences, including the cached model level; failWrites makes its removal fail.
    std::shared_ptr<InMemoryPreferenceStore> prefs;
    FakeClock clock;
    RecordingNotifications notifications;
    // Built before the tunnel, which keeps a raw pointer to it.
    std::unique_ptr<VpnSessionNotificationService> warnings;
    std::unique_ptr<TunnelController> tunnel;
    // Built over the tunnel, so cleanup() resets it before the tunnel.
    std::unique_ptr<NavigationPolicy> policy;
    // Every slot starts signed in with this token unless it replaces it.
    const QString token = tokenFor(QStringLiteral("maria.lopez@example.com"));

    // Queued results answer requests in the order pushed; unlinkWhileConnected queues the unlink
    // reply ahead of the reloaded list.
    void reply(int status, const QByteArray& body)
    {
        core->pushResult(kHttp, QCborValue(envelope(status, body)));
    }
    // HTTP calls since the channel was made or connectTunnel() cleared its records.
    int requests() const { return core->callCount(kHttp); }
    QString lastPath() const
    {
        return core->callsOf(kHttp).last().args.toMap().value(QStringLiteral("path")).toString();
    }
    // Type names of the navigation stack; last() is the top entry.
    QStringList pages() const { return Navigator::instance()->typeNames(); }
    // Answers the dialog on top of the stack.
    void answerDialog(bool confirm)
    {
        // The dialog is pushed from a detached step, so the check retries until it shows up.
        QTRY_COMPARE(pages().last(), QStringLiteral("ConfirmDialog"));
        // The confirm flag becomes the dialog's result, which the waiting step reads as the
        // answer.
        Navigator::instance()->close(Navigator::instance()->topEntryId(), confirm);
    }
    void connectTunnel()
    {
        // A credential that expires an hour after the clock's current time.
        const QJsonObject credential{
            {QStringLiteral("uuid_hex"), QStringLiteral("0123456789abcdef0123456789abcdef")},
            {QStringLiteral("expires_at"), clock.nowSeconds() + 3600}};
        core->pushResult(kHttp,
                         QCborValue(envelope(200, QJsonDocument(credential).toJson(QJsonDocument::Compact))));
        // The credential reply is queued for the HTTP fetch and this for the toggle call itself.
        core->pushResult(kToggle, QCborValue(QStringLiteral("connected")));
        awaitTask(tunnel->runToggle());
        QCOMPARE(tunnel->connectionState(), VpnConnectionState::connected);
        core->setResult(kStatus, QCborValue(QStringLiteral("connected")));
        // Records are cleared so a slot's counts cover only what happens after connecting.
        core->clearCalls();
    }

    // This device (the secret in AppState) and an iPhone, with `used` unlinks spent this month.
    QByteArray deviceList(int used)
    {
        // The id of AppState's device secret, so the second row is the one the sheet marks as
        // current.
        const QString id = DeviceService::deviceIdForSecret(QStringLiteral("device-secret"));
        // The other device comes first with linked_at 0; this device follows, linked at
        // 1700000000.
        const QJsonArray devices{
            QJsonObject{
                {QStringLiteral("device_id"), QStringLiteral("other")},
                {QStringLiteral("linked_at"), 0},
                {QStringLiteral("user_agent"), QStringLiteral("Zembrio/1.0 (ios/17.4; apple/iPhone15,2)")}},
            QJsonObject{{QStringLiteral("device_id"), id},
                        {QStringLiteral("linked_at"), 1700000000},
                        {QStringLiteral("user_agent"), QStringLiteral("Zembrio/1.0 (linux; 12)")}}};
        // Two devices of two allowed, a monthly limit of 3, and used as given.
        return QJsonDocument(QJsonObject{{QStringLiteral("devices"), devices},
                                         {QStringLiteral("count"), 2},
                                         {QStringLiteral("max_devices"), 2},
                                         {QStringLiteral("unlink_limit"), 3},
                                         {QStringLiteral("unlinks_used_this_month"), used}})
            .toJson(QJsonDocument::Compact);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failed load stops the run here, before any sentence is compared.
        QVERIFY(english.load(QStringLiteral(":/i18n/zembrio_en.qm")));
        // Installed for the whole run, so controller sentences compare as English text.
        QCoreApplication::installTranslator(&english);
    }

    void init()
    {
        core = std::make_shared<FakeNativeChannel>();
        // Status queries answer disconnected until a slot connects the tunnel.
        core->setResult(kStatus, QCborValue(QStringLiteral("disconnected")));
        NativeApiClient::setSharedChannel(core);
        secure = std::make_shared<InMemorySecureStore>();
        // The stored token equals AppState's, so clearing one but not the other shows in the
        // checks.
        secure->values.insert(AuthService::tokenKey, token);
        // The same value as AppState's deviceAuth below, so deviceList()'s id matches whichever
        // one the sheet reads.
        secure->values.insert(QStringLiteral("device_secret_v2"), QStringLiteral("device-secret"));
        SecureStore::setShared(secure);
        prefs = std::make_shared<InMemoryPreferenceStore>();
        PreferenceStore::setShared(prefs);
        AppState::instance().reset();
        AppState::instance().authToken = token;
        AppState::instance().deviceAuth = QStringLiteral("device-secret");
        // Notifications recorded in the previous slot are dropped.
        notifications = {};
        warnings = std::make_unique<VpnSessionNotificationService>(&notifications, &clock);
        // Awaited to the end before the tunnel is built on it.
        awaitTask(warnings->init([] {}));
        auto credentials = std::make_shared<VpnCredentialService>(core, &clock, 0);
        tunnel = std::make_unique<TunnelController>(std::make_shared<VpnPlatform>(core, credentials),
                                                    warnings.get(), &clock);
        // Registered as the instance the sheets reach.
        TunnelController::setInstance(tunnel.get());
        policy = navigationPolicy(tunnel.get());
        Navigator::instance()->setAttached(true);
        // Each slot starts from a stack holding only VpnHomePage, which unlinksUsedUp expects
        // still on top.
        Navigator::instance()->replaceAll(QStringLiteral("VpnHomePage"));
        // A notice left by an earlier slot could otherwise match a text check.
        Notices::instance()->dismiss();
        // Cleared so a hook set by changePassword cannot run in another slot.
        SessionManager::instance().onSessionInvalidated = nullptr;
    }

    void cleanup()
    {
        // Detached tasks finish first; they may still touch the navigator and tunnel torn down
        // below.
        QTRY_COMPARE(detachedTasksRunning(), 0);
        Navigator::instance()->replaceAll(QStringLiteral("LockScreen"));
        policy.reset();
        // Unregistered before destruction, so no lookup can reach a destroyed tunnel.
        TunnelController::setInstance(nullptr);
        tunnel.reset();
    }

    // ---- security sheet ----

    void securityStatus_data()
    {
        // The first entry answers open(); each further one answers an extra awaited load().
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QList<QByteArray>>("bodies");
        QTest::addColumn<SecuritySheetController::TwoFactorState>("state");
        QTest::addColumn<QString>("error");
        QTest::newRow("on") << QList<int>{200} << QList<QByteArray>{R"({"enabled":true})"}
                            << SecuritySheetController::On << "";
        QTest::newRow("off") << QList<int>{200} << QList<QByteArray>{"{}"} << SecuritySheetController::Off
                             << "";
        // A refusal leaves the state Unknown and shows the refusal's sentence.
        QTest::newRow("refused") << QList<int>{401} << QList<QByteArray>{refusal("missing_auth")}
                                 << SecuritySheetController::Unknown
                                 << "Your session has expired. Please sign in again.";
        // A 200 that is not JSON leaves Unknown with the sheet's own load-failure sentence, not a
        // status one.
        QTest::newRow("not json") << QList<int>{200} << QList<QByteArray>{"<html>"}
                                  << SecuritySheetController::Unknown << "Failed to load 2FA status.";
        // A failed reload keeps the last known state.
        QTest::newRow("on, then html 500")
            << QList<int>{200, 500} << QList<QByteArray>{R"({"enabled":true})", "<html>"}
            << SecuritySheetController::On << "Request failed (500).";
    }
    void securityStatus()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(QList<QByteArray>, bodies);
        QFETCH(SecuritySheetController::TwoFactorState, state);
        QFETCH(QString, error);
        SecuritySheetController sheet;
        // The sheet counts as loading from construction, before open() starts anything.
        QVERIFY(sheet.loading());
        reply(statuses[0], bodies[0]);
        // open() starts the load without waiting, so the next check retries until it ends.
        sheet.open();
        QTRY_VERIFY(!sheet.loading());
        for (qsizetype i = 1; i < statuses.size(); ++i) {
            reply(statuses[i], bodies[i]);
            awaitTask(sheet.load());
        }
        QCOMPARE(sheet.twoFactorState(), state);
        QCOMPARE(sheet.errorText(), error);
    }

    // The two-factor sheet opens with the state the security sheet knows, and the status is loaded
    // again when it closes.
    void securitySheetReloadsAfterTwoFactor()
    {
        SecuritySheetController sheet;
        reply(200, R"({"enabled":true})");
        sheet.open();
        QTRY_VERIFY(!sheet.loading());
        // Pushes the two-factor sheet with the state known so far as its twoFactorOn property.
        sheet.openTwoFactor();
        QTRY_COMPARE(pages().last(), QStringLiteral("TwoFactorSheet"));
        QCOMPARE(Navigator::instance()->entries().last().properties.value(QStringLiteral("twoFactorOn")),
                 QVariant(true));
        sheet.openTwoFactor(); // already open: nothing more
        QCOMPARE(pages().count(QStringLiteral("TwoFactorSheet")), 1);
        // Queued before closing, since the close makes the security sheet load the status again.
        reply(200, R"({"enabled":false})");
        Navigator::instance()->close(Navigator::instance()->topEntryId());
        QTRY_COMPARE(sheet.twoFactorState(), SecuritySheetController::Off);
        // Two requests: the load on open and the one after the close.
        QCOMPARE(requests(), 2);
        sheet.close();
    }

    // ---- two-factor sheet ----

    void codeField_data()
    {
        // Each row pairs what was typed with what the field keeps: digits only, at most six.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("letters") << "abc"
                                 << "";
        QTest::newRow("spaced paste") << "12 34 56"
                                      << "123456";
        // Seven digits are cut to the first six.
        QTest::newRow("too long") << "1234567"
                                  << "123456";
        // Other characters are dropped and the digits kept in order.
        QTest::newRow("mixed") << "1a2-3"
                               << "123";
    }
    void codeField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TwoFactorSheetController sheet;
        sheet.setCode(typed);
        QCOMPARE(sheet.code(), kept);
    }

    // Enrolment from start to verified, with the refusals on the way: a short code sends nothing, a
    // wrong one keeps the QR code for another try.
    void enrolment()
    {
        TwoFactorSheetController sheet;
        sheet.open();
        // The start reply carries a 20-character secret and an otpauth URI that repeats it.
        reply(200, "{\"secret\":\"JBRHI0BCWULT3DMSVBNY\",\"otpauth_uri\":\"otpauth://totp/"
                   "Zembrio:m?secret=JBRHI0BCWULT3DMSVBNY\"}");
        awaitTask(sheet.runStartEnrollment());
        QCOMPARE(sheet.stage(), TwoFactorSheetController::Enrolling);
        // Shown in groups of four split by spaces: 20 characters make five groups.
        QCOMPARE(sheet.groupedSecret(), QStringLiteral("JBSW Y3DP EHPK 3PXP JBSW"));
        const QString qr = sheet.qrSource();
        // The prefix is 15 characters, so mid(15) below leaves the id the image provider is asked
        // for.
        QVERIFY(qr.startsWith(QStringLiteral("image://qrcode/")));
        QVERIFY2(!qr.contains(QStringLiteral("JBSW")), "the secret must not travel in the image's URL");
        QrCodeImageProvider provider;
        // While the enrolment is held the provider turns that id into an image.
        QVERIFY(!provider.requestImage(qr.mid(15), nullptr, QSize(200, 200)).isNull());

        // Five digits are refused on the sheet; the request count stays at the start call alone.
        sheet.setCode(QStringLiteral("12345"));
        awaitTask(sheet.runVerify());
        QCOMPARE(sheet.errorText(), QStringLiteral("Enter the 6-digit code from your app."));
        QCOMPARE(requests(), 1);

        // A wrong code keeps the stage and the same QR source and clears busy, so another code can
        // be typed.
        sheet.setCode(QStringLiteral("000000"));
        reply(400, refusal("invalid_code"));
        awaitTask(sheet.runVerify());
        QCOMPARE(sheet.errorText(), QStringLiteral("That code is incorrect or expired. Try again."));
        QCOMPARE(sheet.stage(), TwoFactorSheetController::Enrolling);
        QCOMPARE(sheet.qrSource(), qr);
        QVERIFY(!sheet.busy());

        // Emptied first so only the copy below can fill it.
        Clipboard::setText(QString());
        sheet.copySecret();
        // The copy takes the secret without the grouping spaces.
        QCOMPARE(Clipboard::text(), QStringLiteral("JBRHI0BCWULT3DMSVBNY"));
        QCOMPARE(Notices::instance()->text(), QStringLiteral("Secret copied to clipboard."));

        sheet.setCode(QStringLiteral("123456"));
        // Success goes to the enroll-verify path, turns enabled on and clears the code, the error
        // and the Enrolling stage.
        reply(200, R"({"ok":true})");
        awaitTask(sheet.runVerify());
        QCOMPARE(lastPath(), QStringLiteral("/api/v1/auth/2fa/enroll-verify"));
        QVERIFY(sheet.enabled());
        QCOMPARE(sheet.stage(), TwoFactorSheetController::Idle);
        QCOMPARE(sheet.code(), QString());
        QCOMPARE(sheet.errorText(), QString());
        QCOMPARE(Notices::instance()->text(), QStringLiteral("Two-factor authentication enabled."));
        // The enrolment is gone from memory, the QR provider's included.
        QVERIFY(sheet.qrSource().isEmpty());
        QVERIFY(sheet.secret().isEmpty());
        // The withdrawn id now yields a 1×1 image, told apart from the QR drawn earlier by its
        // size.
        const QImage withdrawn = provider.requestImage(qr.mid(15), nullptr, QSize(200, 200));
        QCOMPARE(withdrawn.size(), QSize(1, 1));
    }

    void enrolmentStartFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("already enrolled")
            << 409 << refusal("already_enrolled") << "Two-factor is already enabled.";
        QTest::newRow("html 500") << 500 << QByteArray("<html>") << "Request failed (500).";
        // A 200 that cannot be decoded shows the sheet's own start-failure sentence.
        QTest::newRow("success not json") << 200 << QByteArray("<html>") << "Failed to start enrollment.";
    }
    void enrolmentStartFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        TwoFactorSheetController sheet;
        sheet.open();
        reply(status, body);
        awaitTask(sheet.runStartEnrollment());
        QCOMPARE(sheet.errorText(), error);
        // Each failure leaves the sheet idle, not busy and without a QR code.
        QCOMPARE(sheet.stage(), TwoFactorSheetController::Idle);
        QVERIFY(!sheet.busy());
        QVERIFY(sheet.qrSource().isEmpty());
    }

    // The first press of Turn off only shows the removal panel; the second sends the code.
    void removal()
    {
        TwoFactorSheetController sheet;
        sheet.setEnabled(true);
        sheet.open();
        // Digits typed before the panel opens are cleared by the first step.
        sheet.setCode(QStringLiteral("99"));
        sheet.removalStep();
        QCOMPARE(sheet.stage(), TwoFactorSheetController::Confirming);
        QCOMPARE(sheet.code(), QString());
        QCOMPARE(requests(), 0);

        // The second step with no code stops on the six-digit check, still without a request.
        sheet.removalStep();
        QCOMPARE(sheet.errorText(), QStringLiteral("Enter the 6-digit code from your app."));
        QCOMPARE(requests(), 0);

        sheet.setCode(QStringLiteral("111111"));
        // A refused code keeps Confirming so another can be tried.
        reply(400, refusal("invalid_code"));
        awaitTask(sheet.runRemoval());
        QCOMPARE(sheet.errorText(), QStringLiteral("That code is incorrect or expired. Try again."));
        QCOMPARE(sheet.stage(), TwoFactorSheetController::Confirming);

        // A channel error rather than an HTTP reply gives the sheet's own Disable failed sentence
        // and leaves two-factor on.
        core->pushError(kHttp, NativeChannelError(NativeChannelError::Kind::MissingImplementation,
                                                  QStringLiteral("x"), QStringLiteral("no core")));
        awaitTask(sheet.runRemoval());
        QCOMPARE(sheet.errorText(), QStringLiteral("Disable failed."));
        QVERIFY(sheet.enabled());

        // Success turns enabled off, returns to Idle and posts a notice.
        reply(200, R"({"ok":true})");
        awaitTask(sheet.runRemoval());
        QCOMPARE(lastPath(), QStringLiteral("/api/v1/auth/2fa/disable"));
        QVERIFY(!sheet.enabled());
        QCOMPARE(sheet.stage(), TwoFactorSheetController::Idle);
        QCOMPARE(Notices::instance()->text(), QStringLiteral("Two-factor authentication disabled."));
    }

    // A result arriving after the sheet closed touches nothing.
    void closedMeanwhile()
    {
        TwoFactorSheetController sheet;
        sheet.open();
        // The next HTTP call waits until releaseHangs answers it.
        core->pushHang(kHttp);
        // Unlike runStartEnrollment, this starts the call without waiting for it.
        sheet.startEnrollment();
        QVERIFY(sheet.busy());
        sheet.close();
        // The late success holds a secret and URI that would fill the QR code if applied.
        core->releaseHangs(QCborValue(envelope(200, "{\"secret\":\"S\",\"otpauth_uri\":\"otpauth://x\"}")));
        QTRY_COMPARE(detachedTasksRunning(), 0);
        // Nothing of the late reply reached the sheet.
        QCOMPARE(sheet.stage(), TwoFactorSheetController::Idle);
        QVERIFY(sheet.qrSource().isEmpty());
    }

    // ---- change password ----

    void passwordChecks_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("currentError");
        QTest::addColumn<QString>("newError");
        QTest::addColumn<QString>("confirmError");
        // All empty: current is required and new too short; confirm equals new, both empty, so it
        // shows no error.
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "Required"
                                   << "At least 8 characters"
                                   << "";
        // Seven characters is one short of the minimum of eight.
        QTest::newRow("short") << "old"
                               << "1234567"
                               << "1234567"
                               << ""
                               << "At least 8 characters"
                               << "";
        // A new password equal to the current one is refused.
        QTest::newRow("same as current") << "password1"
                                         << "password1"
                                         << "password1"
                                         << ""
                                         << "Must differ from current password"
                                         << "";
        // The comparison with the current password is case-sensitive.
        QTest::newRow("case differs") << "Password1"
                                      << "password1"
                                      << "password1"
                                      << ""
                                      << ""
                                      << "";
        // A confirmation one character short flags only the confirm field.
        QTest::newRow("mismatch") << "old"
                                  << "new-password"
                                  << "new-passwor"
                                  << ""
                                  << ""
                                  << "Passwords do not match";
        // Spaces count toward the eight and are not trimmed.
        QTest::newRow("spaces count") << "old"
                                      << "        "
                                      << "        "
                                      << ""
                                      << ""
                                      << "";
        // Eight UTF-16 units: four characters outside the basic plane.
        QTest::newRow("utf-16 units") << "old"
                                      << "\U0001F600\U0001F600\U0001F600\U0001F600"
                                      << "\U0001F600\U0001F600\U0001F600\U0001F600"
                                      << ""
                                      << ""
                                      << "";
    }
    void passwordChecks()
    {
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, confirm);
        QFETCH(QString, currentError);
        QFETCH(QString, newError);
        QFETCH(QString, confirmError);
        ChangePasswordSheetController sheet;
        sheet.setFields(current, fresh, confirm);
        // validate() passes exactly when no field expects an error.
        QCOMPARE(sheet.validate(), currentError.isEmpty() && newError.isEmpty() && confirmError.isEmpty());
        QCOMPARE(sheet.currentError(), currentError);
        QCOMPARE(sheet.newError(), newError);
        QCOMPARE(sheet.confirmError(), confirmError);
    }

    void changePassword()
    {
        QString invalidatedToken;
        // Records the token handed over when the session ends; the hook is cleared again at the
        // slot's end and in init().
        SessionManager::instance().onSessionInvalidated = [&](QString cleared) -> QCoro::Task<> {
            invalidatedToken = cleared;
            co_return;
        };
        // The sheet's own entry, which a successful change must close.
        const int entry =
            Navigator::instance()->push(QStringLiteral("ChangePasswordSheet"), {}, Navigator::Kind::Sheet);
        ChangePasswordSheetController sheet;
        sheet.setEntryId(entry);
        sheet.open();
        sheet.setFields(QStringLiteral("wrong-old"), QStringLiteral("new-password"),
                        QStringLiteral("new-password"));
        // A wrong old password keeps the sheet open with the sentence and the token untouched.
        reply(400, refusal("old password is incorrect"));
        awaitTask(sheet.runSubmit());
        QCOMPARE(sheet.errorText(), QStringLiteral("Old password is incorrect."));
        QVERIFY(!sheet.busy());
        QCOMPARE(AppState::instance().authToken, std::optional<QString>(token));

        // A non-JSON 502 shows the status sentence.
        reply(502, "<html>Bad gateway</html>");
        awaitTask(sheet.runSubmit());
        QCOMPARE(sheet.errorText(), QStringLiteral("Request failed (502)."));

        // Replaced fields, so this attempt sends the right old password.
        sheet.setFields(QStringLiteral("right-old"), QStringLiteral("new-password"),
                        QStringLiteral("new-password"));
        reply(200, R"({"ok":true})");
        awaitTask(sheet.runSubmit());
        QCOMPARE(lastPath(), QStringLiteral("/api/v1/auth/change-password"));
        // Success closes the entry and ends the session: the token is gone and the hook got the
        // old one.
        QVERIFY(!Navigator::instance()->contains(entry));
        QVERIFY(!AppState::instance().authToken);
        QCOMPARE(invalidatedToken, token);
        SessionManager::instance().onSessionInvalidated = nullptr;
    }

    // ---- account deletion ----

    void deletionAsksFirst()
    {
        const int entry =
            Navigator::instance()->push(QStringLiteral("DeleteAccountSheet"), {}, Navigator::Kind::Sheet);
        Q_UNUSED(entry);
        DeleteAccountSheetController sheet;
        sheet.open();
        // With no password the submit stops on the sheet and pushes no dialog.
        sheet.submit();
        QCOMPARE(sheet.errorText(), QStringLiteral("Enter your password to confirm."));
        QCOMPARE(pages().last(), QStringLiteral("DeleteAccountSheet"));

        // Spaces pass the empty check, so this submit opens the confirmation dialog.
        sheet.setPassword(QStringLiteral("   "));
        sheet.submit();
        QCOMPARE(Navigator::instance()->entries().last().properties.value(QStringLiteral("title")).toString(),
                 QStringLiteral("Delete account?"));
        sheet.submit(); // while the dialog is up: nothing more
        QCOMPARE(pages().count(QStringLiteral("ConfirmDialog")), 1);
        // Cancelling sends nothing and leaves the earlier error text as it was.
        answerDialog(false);
        QTRY_COMPARE(detachedTasksRunning(), 0);
        QCOMPARE(requests(), 0);
        QCOMPARE(sheet.errorText(), QStringLiteral("Enter your password to confirm."));

        // Sent as typed, spaces and all; the backend decides.
        reply(400, refusal("invalid_password"));
        // Confirmed this time; the sentence arrives when the detached request ends.
        sheet.submit();
        answerDialog(true);
        QTRY_COMPARE(sheet.errorText(), QStringLiteral("Password is incorrect."));
        QCOMPARE(core->callsOf(kHttp).last().args.toMap().value(QStringLiteral("body")).toByteArray(),
                 QByteArray(R"({"password":"   "})"));
        QVERIFY(!sheet.busy());
        // A refused deletion keeps the token both in memory and in the store.
        QCOMPARE(AppState::instance().authToken, std::optional<QString>(token));
        QVERIFY(secure->values.contains(AuthService::tokenKey));
    }

    // Teardown order: the cached model level (its failure ignored), then the session with the tunnel.
    void deletionTearsDown_data()
    {
        // True makes preference writes fail, so the level cannot be removed.
        QTest::addColumn<bool>("levelRemovalFails");
        QTest::newRow("level removed") << false;
        QTest::newRow("level removal fails") << true;
    }
    void deletionTearsDown()
    {
        QFETCH(bool, levelRemovalFails);
        connectTunnel();
        // Stored under the uuid from the token's claims, u-1.
        prefs->values.insert(QStringLiteral("ai_model_level:u-1"), QStringLiteral("advanced"));
        // An unrelated preference the deletion must leave alone.
        prefs->values.insert(QStringLiteral("app_locale"), QStringLiteral("fa"));
        prefs->failWrites = levelRemovalFails;
        // Two sheets over the home page; success must replace the whole stack.
        Navigator::instance()->push(QStringLiteral("ProfileSheet"), {}, Navigator::Kind::Sheet);
        Navigator::instance()->push(QStringLiteral("DeleteAccountSheet"), {}, Navigator::Kind::Sheet);
        QStringList order;
        // Notes whether the token was still present when the hook ran, then clears the cached
        // level.
        auto levelThenToken = [&] {
            order << (AppState::instance().authToken ? QStringLiteral("level, signed in")
                                                     : QStringLiteral("level"));
            AiModelService().clearCachedLevel();
        };
        DeleteAccountSheetController sheet(std::make_shared<SecurityService>(), levelThenToken);
        sheet.open();
        sheet.setPassword(QStringLiteral("right password"));
        reply(200, R"({"ok":true})");
        // The toggle's answer for the disconnect the deletion triggers.
        core->pushResult(kToggle, QCborValue(QStringLiteral("disconnected")));
        sheet.submit();
        answerDialog(true);
        QTRY_COMPARE(pages(), QStringList{QStringLiteral("AuthPage")});
        // The hook ran once and while still signed in, so the level went before the session ended.
        QCOMPARE(order, QStringList{QStringLiteral("level, signed in")});
        // The level survives only when its removal failed, and the deletion carried on regardless.
        QCOMPARE(prefs->values.contains(QStringLiteral("ai_model_level:u-1")), levelRemovalFails);
        QCOMPARE(prefs->values.value(QStringLiteral("app_locale")).toString(), QStringLiteral("fa"));
        QVERIFY(!secure->values.contains(AuthService::tokenKey));
        // The device secret outlives the deletion; only the token leaves the store.
        QVERIFY(secure->values.contains(QStringLiteral("device_secret_v2")));
        QVERIFY(!AppState::instance().authToken);
        QTRY_COMPARE(tunnel->connectionState(), VpnConnectionState::disconnected);
        // One toggle, the disconnect, since connectTunnel() cleared the earlier records.
        QCOMPARE(core->callCount(kToggle), 1);
    }

    // ---- devices ----

    void presence_data()
    {
        QTest::addColumn<QString>("secret"); // "-" for none
        QTest::addColumn<int>("presence");
        // The list built below holds the id for mine, not for other.
        QTest::newRow("listed") << "mine" << int(DevicesSheetController::Presence::yes);
        QTest::newRow("not listed") << "other" << int(DevicesSheetController::Presence::no);
        // An empty secret gives unknown, the same as no secret at all.
        QTest::newRow("empty secret") << "" << int(DevicesSheetController::Presence::unknown);
        QTest::newRow("no secret") << "-" << int(DevicesSheetController::Presence::unknown);
    }
    void presence()
    {
        QFETCH(QString, secret);
        QFETCH(int, presence);
        const QList<DeviceInfo> list{{QStringLiteral("x"), 0, {}},
                                     {DeviceService::deviceIdForSecret(QStringLiteral("mine")), 0, {}}};
        const std::optional<QString> s =
            secret == QLatin1String("-") ? std::nullopt : std::optional<QString>(secret);
        QCOMPARE(int(DevicesSheetController::presenceOf(list, s)), presence);
    }

    void linkedDate()
    {
        // 23:59 local time still formats as that day, so the date is read in local time.
        const QDateTime local(QDate(2024, 3, 7), QTime(23, 59));
        QCOMPARE(DevicesSheetController::linkedDate(local.toSecsSinceEpoch()), QStringLiteral("2024-03-07"));
        // A three-digit year is printed without padding.
        const QDateTime early(QDate(987, 11, 30), QTime(12, 0));
        QCOMPARE(DevicesSheetController::linkedDate(early.toSecsSinceEpoch()), QStringLiteral("987-11-30"));
    }

    void devicesList()
    {
        DevicesSheetController sheet;
        // One unlink used this month.
        reply(200, deviceList(1));
        sheet.open();
        QTRY_VERIFY(!sheet.loading());
        QCOMPARE(sheet.loadError(), QString());
        const QVariantList rows = sheet.devices();
        QCOMPARE(rows.size(), 2);
        // Rows keep the backend's order; the first is the other device.
        QCOMPARE(rows[0].toMap().value(QStringLiteral("label")).toString(),
                 QStringLiteral("Apple iPhone15,2"));
        QCOMPARE(rows[0].toMap().value(QStringLiteral("osLine")).toString(), QStringLiteral("iOS 17.4"));
        // linked_at 0 shows no date.
        QCOMPARE(rows[0].toMap().value(QStringLiteral("linkedDate")).toString(), QString());
        QCOMPARE(rows[0].toMap().value(QStringLiteral("current")).toBool(), false);
        QCOMPARE(rows[1].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Linux"));
        QCOMPARE(rows[1].toMap().value(QStringLiteral("current")).toBool(), true);
        QCOMPARE(rows[1].toMap().value(QStringLiteral("linkedDate")).toString(),
                 DevicesSheetController::linkedDate(1700000000));
        QVERIFY(sheet.showUnlinkSection());
        // Limit 3 less 1 used leaves 2.
        QCOMPARE(sheet.unlinksRemaining(), 2);
        QVERIFY(sheet.canUnlink());
        sheet.close();
    }

    void devicesLoadFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // The backend's code reads as a sentence, never as it came.
        QTest::newRow("invalid_auth")
            << 401 << refusal("invalid_auth") << "Your session has expired. Please sign in again.";
        // A non-JSON 500 gives the generic sentence here, not the status one the security sheet
        // shows.
        QTest::newRow("html 500") << 500 << QByteArray("<html>") << "Something went wrong. Please try again.";
        // A 200 with wrong types gives the sheet's own load-failure sentence.
        QTest::newRow("wrong types") << 200 << QByteArray(R"({"devices":"none"})")
                                     << "Failed to load devices.";
        // A negative status marks this row: the token is cleared instead of a reply being queued.
        QTest::newRow("signed out") << -1 << QByteArray() << "Please sign in first.";
    }
    void devicesLoadFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        DevicesSheetController sheet;
        if (status < 0)
            AppState::instance().authToken.reset();
        else
            reply(status, body);
        sheet.open();
        QTRY_VERIFY(!sheet.loading());
        QCOMPARE(sheet.loadError(), error);
        // Any load failure hides the unlink section.
        QVERIFY(!sheet.showUnlinkSection());
        sheet.close();
    }

    // Unlinking while connected: the tunnel stops, the device is marked unlinked for this sign-in,
    // and the user stays signed in.
    void unlinkWhileConnected()
    {
        connectTunnel();
        // The devices sheet's entry, so the dialog goes on top of it.
        Navigator::instance()->push(QStringLiteral("DevicesSheet"), {}, Navigator::Kind::Sheet);
        DevicesSheetController sheet;
        reply(200, deviceList(0));
        sheet.open();
        QTRY_VERIFY(!sheet.loading());
        QVERIFY(sheet.canUnlink());

        // Answers in order: the unlink reply, the toggle's disconnect, then the list reloaded
        // after unlinking, which is empty.
        reply(200, R"({"unlinked":true,"already_unlinked":false,"limit":3,"remaining":2})");
        core->pushResult(kToggle, QCborValue(QStringLiteral("disconnected")));
        reply(200, R"({"devices":[],"unlink_limit":3,"unlinks_used_this_month":1})");
        sheet.askToUnlink();
        // The text names the 2 slots from max_devices and 3 unlinks left, 3 less 0 used.
        QCOMPARE(
            Navigator::instance()->entries().last().properties.value(QStringLiteral("text")).toString(),
            QStringLiteral("This frees one of your 2 device slots and disconnects the VPN on this device. "
                           "You'll stay signed in, and connecting again will re-link it. You have 3 "
                           "unlinks left this month."));
        answerDialog(true);
        // The unlink runs detached after the dialog closes, so the check retries.
        QTRY_VERIFY(sheet.unlinked());
        QTRY_COMPARE(detachedTasksRunning(), 0);
        QCOMPARE(tunnel->connectionState(), VpnConnectionState::disconnected);
        QCOMPARE(core->callCount(kToggle), 1);
        QVERIFY(AppState::instance().currentDeviceUnlinked());
        QCOMPARE(AppState::instance().authToken, std::optional<QString>(token));
        QCOMPARE(Notices::instance()->text(), QStringLiteral("This device was unlinked."));
        // Reloaded: this device is gone from the list, the section stays for the confirmation.
        QCOMPARE(sheet.devices().size(), 0);
        QVERIFY(sheet.showUnlinkSection());
        // Once unlinked no second unlink is offered.
        QVERIFY(!sheet.canUnlink());
        sheet.close();
    }

    void unlinkRefused_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // A 429 reads as the monthly-limit sentence.
        QTest::newRow("limit")
            << 429 << refusal("unlink_limit_reached")
            << "You've reached the device-unlink limit for this month. Please try again next month.";
        // A non-JSON 500 gives the generic unlink sentence.
        QTest::newRow("html 500") << 500 << QByteArray("<html>")
                                  << "Couldn't unlink this device. Please try again.";
    }
    void unlinkRefused()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        connectTunnel();
        DevicesSheetController sheet;
        reply(200, deviceList(0));
        sheet.open();
        QTRY_VERIFY(!sheet.loading());
        reply(status, body);
        // Awaited directly, without the dialog.
        awaitTask(sheet.unlink());
        QCOMPARE(sheet.errorText(), error);
        QVERIFY(!sheet.busy());
        // Still allowed to unlink, and nothing marks the device unlinked.
        QVERIFY(sheet.canUnlink());
        QVERIFY(!sheet.unlinked());
        QVERIFY(!AppState::instance().currentDeviceUnlinked());
        // Nothing changed: the tunnel stays up and the list as it was.
        QCOMPARE(tunnel->connectionState(), VpnConnectionState::connected);
        QCOMPARE(sheet.devices().size(), 2);
        sheet.close();
    }

    void unlinksUsedUp()
    {
        DevicesSheetController sheet;
        // Five used of a limit of 3.
        reply(200, deviceList(5));
        sheet.open();
        QTRY_VERIFY(!sheet.loading());
        // Held at 0 rather than going negative.
        QCOMPARE(sheet.unlinksRemaining(), 0);
        QVERIFY(sheet.showUnlinkSection());
        QVERIFY(!sheet.canUnlink());
        // With none left no dialog is pushed, so the home page stays on top.
        sheet.askToUnlink();
        QCOMPARE(pages().last(), QStringLiteral("VpnHomePage"));
        sheet.close();
    }

    // ---- profile ----

    void profileIdentity_data()
    {
        QTest::addColumn<QString>("email"); // empty: a token without one
        QTest::addColumn<QString>("name");
        // The name is the e-mail's local part with its first letter upper-cased and the rest as
        // written.
        QTest::newRow("maria") << "maria.lopez@example.com"
                               << "Maria.lopez";
        // A token from which no e-mail is read gives the name Account and an empty address.
        QTest::newRow("no e-mail") << ""
                                   << "Account";
    }
    void profileIdentity()
    {
        QFETCH(QString, email);
        QFETCH(QString, name);
        AppState::instance().authToken = email.isEmpty() ? QStringLiteral("a.b.c") : tokenFor(email);
        // The constructor takes the loader for the account record; this one returns an empty
        // record.
        ProfileSheetController sheet([]() -> QCoro::Task<AccountInfo> { co_return AccountInfo{}; });
        QCOMPARE(sheet.displayName(), name);
        QCOMPARE(sheet.email(), email);
    }

    void profileTweaksRow_data()
    {
        QTest::addColumn<int>("answer"); // 1 test user, 0 not, -1 failure
        QTest::addColumn<bool>("shown");
        QTest::newRow("test user") << 1 << true;
        QTest::newRow("plain user") << 0 << false;
        QTest::newRow("failed") << -1 << false;
    }
    void profileTweaksRow()
    {
        QFETCH(int, answer);
        QFETCH(bool, shown);
        ProfileSheetController sheet([answer]() -> QCoro::Task<AccountInfo> {
            if (answer < 0)
                throw AccountException(QStringLiteral("account_fetch_failed"));
            // AccountInfo's first field is the test-user flag.
            co_return AccountInfo{answer == 1};
        });
        // Nothing is loaded before open(), so the row starts hidden.
        QVERIFY(!sheet.isTestUser());
        sheet.open();
        // open() loads the account detached; a count of zero means the load has ended.
        QTRY_COMPARE(detachedTasksRunning(), 0);
        QCOMPARE(sheet.isTestUser(), shown);
        // The row acts only when shown.
        sheet.openRow(QStringLiteral("tweaks"));
        // Whether this build has a view for the tweaks sheet at all.
        const bool tweaksBuilt = !Navigator::sourceFor(QStringLiteral("TweaksSheet")).isEmpty();
        QCOMPARE(pages().last() == QStringLiteral("TweaksSheet"), shown && tweaksBuilt);
        sheet.close();
    }

    void profileRows_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("kind");
        QTest::newRow("devices") << "devices"
                                 << "DevicesSheet" << int(Navigator::Kind::Sheet);
        QTest::newRow("security") << "security"
                                  << "SecuritySheet" << int(Navigator::Kind::Sheet);
        QTest::newRow("notifications") << "notifications"
                                       << "NotificationSettingsSheet" << int(Navigator::Kind::Sheet);
        QTest::newRow("language") << "language"
                                  << "LanguageSheet" << int(Navigator::Kind::Sheet);
        // Help and support opens as a page; every other row opens a sheet.
        QTest::newRow("help") << "helpSupport"
                              << "HelpSupportPage" << int(Navigator::Kind::Page);
        QTest::newRow("about") << "about"
                               << "AboutSheet" << int(Navigator::Kind::Sheet);
    }
    void profileRows()
    {
        QFETCH(QString, action);
        QFETCH(QString, view);
        QFETCH(int, kind);
        bool asPage = false;
        // viewFor returns the view name and reports through asPage whether it opens as a page.
        QCOMPARE(ProfileSheetController::viewFor(action, &asPage), view);
        QCOMPARE(asPage, kind == int(Navigator::Kind::Page));
        ProfileSheetController sheet([]() -> QCoro::Task<AccountInfo> { co_return AccountInfo{}; });
        sheet.open();
        // Depth before opening the row, to show when nothing was pushed.
        const int depth = Navigator::instance()->depth();
        sheet.openRow(action);
        // A view this build lacks opens nothing.
        if (Navigator::sourceFor(view).isEmpty()) {
            QCOMPARE(Navigator::instance()->depth(), depth);
        } else {
            QCOMPARE(pages().last(), view);
            QCOMPARE(int(Navigator::instance()->entries().last().kind), kind);
        }
        sheet.close();
    }

    // Sign-out: no backend call, the token gone from memory and store, the tunnel stopped, and the
    // sign-in screen alone.
    void signOut()
    {
        connectTunnel();
        const int entry =
            Navigator::instance()->push(QStringLiteral("ProfileSheet"), {}, Navigator::Kind::Sheet);
        ProfileSheetController sheet([]() -> QCoro::Task<AccountInfo> { co_return AccountInfo{}; });
        sheet.setEntryId(entry);
        sheet.open();
        QTRY_COMPARE(detachedTasksRunning(), 0);
        // The toggle's answer for the disconnect that sign-out triggers.
        core->pushResult(kToggle, QCborValue(QStringLiteral("disconnected")));
        sheet.signOut();
        // A second sign-out while the first runs adds nothing: one toggle and one sign-in page.
        sheet.signOut();
        QTRY_COMPARE(pages(), QStringList{QStringLiteral("AuthPage")});
        QTRY_COMPARE(detachedTasksRunning(), 0);
        // Signing out makes no HTTP request.
        QCOMPARE(requests(), 0);
        QVERIFY(!AppState::instance().authToken);
        QVERIFY(!secure->values.contains(AuthService::tokenKey));
        QCOMPARE(tunnel->connectionState(), VpnConnectionState::disconnected);
        QCOMPARE(core->callCount(kToggle), 1);
    }
};

// QTEST_MAIN creates a QApplication or QGuiApplication when the matching module is linked, rather
// than a core-only application.
QTEST_MAIN(TestAccountSheets)
#include "tst_account_sheets.moc"
