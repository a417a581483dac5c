// The two-factor sign-in screen and the password reset screen.
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "pages/reset_password_page.h"
#include "pages/two_factor_login_page.h"
#include "services/api_clients.h"
#include "services/app_state.h"
#include "services/auth_service.h"
#include "support/fake_native_channel.h"
#include "support/fake_stores.h"
#include "support/jwt_token.h"
#include "support/navigation_policy.h"
#include "support/qcoro_test.h"

#include <QCborMap>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>
#include <QTranslator>

// Drives the two-factor and reset-password page controllers against a fake native channel. Each
// test queues the reply to the next httpRequest, runs the controller's submit to completion, and
// then checks the error shown, the request body sent and the navigator's stack.
class TestRecoveryPages : public QObject {
    Q_OBJECT

    // Where a sign-in or the end of a session leads, as the application root installs it.
    const std::unique_ptr<NavigationPolicy> policy = navigationPolicy();

    // The fakes are created once and installed as shared instances in initTestCase, so they live
    // for the whole run; init clears the recorded calls so each test counts only its own.
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<InMemoryPreferenceStore> prefs = std::make_shared<InMemoryPreferenceStore>();
    std::shared_ptr<FakeNativeChannel> core = std::make_shared<FakeNativeChannel>();
    // Kept as a member because QCoreApplication only holds a pointer to an installed translator,
    // so the translator must outlive every test that reads English sentences.
    QTranslator english;

    // Builds a fresh AuthService per controller over an HTTPClient on the fake channel and the
    // shared secure store, so no session state is carried from one controller to the next.
    std::shared_ptr<AuthService> auth()
    {
        return std::make_shared<AuthService>(HTTPClient(core, 1), store.get());
    }

    // `type` pushed over the sign-in screen.
    int pushOverSignIn(const QString& type)
    {
        // Resets the stack to a single sign-in entry first. A pushed page then makes a stack of
        // exactly two, and tests read a size of 2 afterwards as "the page did not navigate away".
        Navigator::instance()->replaceAll(QStringLiteral("AuthPage"));
        // The returned entry id is handed to the controller through setEntryId, which ties the
        // controller to that stack entry.
        return Navigator::instance()->push(type);
    }

    // Scans every recorded httpRequest call in order and overwrites the result on each path match,
    // so the last request to that path wins.
    QJsonObject lastBodySentTo(const QString& path) const
    {
        // If nothing matched, or the body is not a JSON object, the result is an empty object and
        // the callers' value() lookups read as empty strings.
        QJsonObject body;
        for (const auto& call : core->callsOf(QStringLiteral("httpRequest"))) {
            const QCborMap record = call.args.toMap();
            if (record.value(QStringLiteral("path")).toString() == path)
                body = QJsonDocument::fromJson(record.value(QStringLiteral("body")).toByteArray()).object();
        }
        return body;
    }

    void answerNext(int status, const QByteArray& body)
    {
        // A status of 0 stands for "no reply": the next httpRequest call is told the method is
        // missing instead of receiving an envelope.
        if (status == 0)
            core->pushMissing(QStringLiteral("httpRequest"));
        else
            core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(status, body)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The shared stores and channel are set before any controller or service is built, so
        // everything the pages reach goes to these fakes.
        SecureStore::setShared(store);
        PreferenceStore::setShared(prefs);
        NativeApiClient::setSharedChannel(core);
        // QVERIFY stops the whole case if the English catalogue resource is absent, since every
        // expected error text is an English sentence from it.
        QVERIFY(english.load(QStringLiteral(":/i18n/zembrio_en.qm")));
        QCoreApplication::installTranslator(&english);
    }

    void init()
    {
        AppState::instance().reset();
        // Each test starts with app state cleared and a device credential present, so a device
        // problem never decides the outcome unless a test sets one up.
        AppState::instance().deviceAuth = QStringLiteral("device-secret");
        core->clearCalls();
        // Any native call the test did not queue a reply for is answered with a 404 envelope, so
        // an unexpected request finishes with an error instead of waiting forever.
        core->setHandler([](QString, QCborValue) -> QCoro::Task<QCborValue> {
            co_return QCborValue(envelope(404, "{}"));
        });
        // Clears any notice left by an earlier test, so resetLeavesOnlyAFreshSignIn reads only the
        // notice its own reset produced.
        Notices::instance()->dismiss();
    }

    void twoFactor_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status"); // -1: nothing may be sent; 0: no reply
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");

        // Both short codes are refused before any request: status -1 means no reply is queued, and
        // the test then asserts that the channel saw no call at all.
        QTest::newRow("five digits refused locally")
            << "12345" << -1 << QByteArray() << "Enter the 6-digit code from your app.";
        QTest::newRow("empty refused locally")
            << "" << -1 << QByteArray() << "Enter the 6-digit code from your app.";
        QTest::newRow("totp_invalid") << "123456" << 401 << QByteArray(R"({"error":"totp_invalid"})")
                                      << "Invalid or expired code. Try again.";
        QTest::newRow("totp_required") << "123456" << 401 << QByteArray(R"({"error":"totp_required"})")
                                       << "Enter the 6-digit code from your authenticator app.";
        // A message the page has no sentence for, here on a 423 reply, falls back to the generic
        // sentence, and so does a missing reply.
        QTest::newRow("other message") << "123456" << 423 << QByteArray(R"({"error":"account locked"})")
                                       << "Something went wrong. Please try again.";
        QTest::newRow("no reply") << "123456" << 0 << QByteArray()
                                  << "Something went wrong. Please try again.";
    }
    void twoFactor()
    {
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);

        // A reply is queued only for rows that are expected to reach the backend.
        if (status >= 0)
            answerNext(status, body);
        TwoFactorLoginPageController ctl(auth());
        ctl.setEntryId(pushOverSignIn(QStringLiteral("TwoFactorLoginPage")));
        ctl.setEmail(QStringLiteral("ann@example.com"));
        ctl.setPassword(QStringLiteral("password1"));
        ctl.setCode(code);
        // awaitTask runs the submit coroutine to the end, so busy() and errorText() are final when
        // they are read.
        awaitTask(ctl.runSubmit());

        QCOMPARE(ctl.errorText(), error);
        QVERIFY(!ctl.busy());
        QCOMPARE(ctl.code(), code); // the typed code stays
        if (status < 0)
            QCOMPARE(core->calls().size(), 0);
        // Every failure leaves sign-in plus two-factor on the stack: nothing is pushed or popped
        // on error.
        QCOMPARE(Navigator::instance()->typeNames().size(), 2);
    }

    void twoFactorSignInLeavesOnlyHome()
    {
        answerNext(200, tokenReply(sessionToken()));
        TwoFactorLoginPageController ctl(auth());
        ctl.setEntryId(pushOverSignIn(QStringLiteral("TwoFactorLoginPage")));
        ctl.setEmail(QStringLiteral("ann@example.com"));
        ctl.setPassword(QStringLiteral("password1"));
        // The setter strips the spaces, so "12 34 56" already reads back as "123456" before
        // submit, and that cleaned form is what goes out as totp_code.
        ctl.setCode(QStringLiteral("12 34 56"));
        QCOMPARE(ctl.code(), QStringLiteral("123456"));
        awaitTask(ctl.runSubmit());

        const QJsonObject sent = lastBodySentTo(QStringLiteral("/api/v1/auth/login"));
        QCOMPARE(sent.value("totp_code").toString(), QStringLiteral("123456"));
        QCOMPARE(sent.value("password").toString(), QStringLiteral("password1"));
        // A successful sign-in stores the returned token and replaces the whole stack with the
        // home page, dropping both the sign-in and two-factor entries.
        QCOMPARE(AppState::instance().authToken, sessionToken());
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("VpnHomePage")});
    }

    void resetValidation_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        // These columns hold catalogue keys rather than sentences, because passwordError() and
        // confirmError() return keys; an empty string means that field passed.
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<QString>("confirmError");
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "authPasswordRequired"
                                    << "authConfirmRequired";
        // Seven characters passes the "required" check but fails the minimum, while the
        // eight-character password in the mismatch row passes it; the confirm field is then
        // checked only for a match.
        QTest::newRow("seven characters") << "1234567"
                                          << "1234567"
                                          << "authPasswordMinimum"
                                          << "";
        QTest::newRow("mismatch") << "12345678"
                                  << "12345670"
                                  << ""
                                  << "authPasswordsMismatch";
    }
    void resetValidation()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, passwordError);
        QFETCH(QString, confirmError);

        ResetPasswordPageController ctl(auth());
        ctl.setEntryId(pushOverSignIn(QStringLiteral("ResetPasswordPage")));
        ctl.setPassword(password);
        ctl.setConfirmPassword(confirm);
        awaitTask(ctl.runSubmit());
        QCOMPARE(ctl.passwordError(), passwordError);
        QCOMPARE(ctl.confirmError(), confirmError);
        // A submit that fails local validation never reaches the native channel.
        QCOMPARE(core->calls().size(), 0);
    }

    void resetRefused_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // Each backend error string maps to its own sentence; both device errors share one
        // sentence, and the unknown "weak password" gets the generic one.
        QTest::newRow("code expired") << 400 << QByteArray(R"({"error":"invalid or expired code"})")
                                      << "That code is no longer valid. Request a new one.";
        QTest::newRow("too short for the backend")
            << 400 << QByteArray(R"({"error":"password must be at least 8 characters"})")
            << "Password must be at least 8 characters.";
        QTest::newRow("device_not_initialized") << 400 << QByteArray(R"({"error":"device_not_initialized"})")
                                                << "Device not ready. Restart the app and try again.";
        QTest::newRow("invalid_device") << 403 << QByteArray(R"({"error":"invalid_device"})")
                                        << "Device authentication failed. Restart the app.";
        QTest::newRow("missing_device") << 403 << QByteArray(R"({"error":"missing_device"})")
                                        << "Device authentication failed. Restart the app.";
        QTest::newRow("too long for the backend")
            << 400 << QByteArray(R"({"error":"password_too_long"})") << "Password is too long.";
        QTest::newRow("other") << 400 << QByteArray(R"({"error":"weak password"})")
                               << "Something went wrong. Please try again.";
        QTest::newRow("no reply") << 0 << QByteArray() << "Something went wrong. Please try again.";
    }
    void resetRefused()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);

        answerNext(status, body);
        ResetPasswordPageController ctl(auth());
        ctl.setEntryId(pushOverSignIn(QStringLiteral("ResetPasswordPage")));
        // Matching twelve-character passwords pass local validation, so every row reaches the
        // queued reply.
        ctl.setPassword(QStringLiteral("new-password"));
        ctl.setConfirmPassword(QStringLiteral("new-password"));
        awaitTask(ctl.runSubmit());
        QCOMPARE(ctl.errorText(), error);
        QVERIFY(!ctl.busy());
        // A refused reset keeps the user on the reset page above sign-in.
        QCOMPARE(Navigator::instance()->typeNames().size(), 2);
    }

    void resetLeavesOnlyAFreshSignIn()
    {
        answerNext(200, "{}");
        ResetPasswordPageController ctl(auth());
        // The old sign-in entry's id is kept so the test can later prove that the stack now holds
        // a different sign-in entry.
        const int signIn = Navigator::instance()->replaceAll(QStringLiteral("AuthPage"));
        ctl.setEntryId(Navigator::instance()->push(QStringLiteral("ResetPasswordPage")));
        ctl.setEmail(QStringLiteral("ann@example.com"));
        ctl.setCode(QStringLiteral("246810"));
        ctl.setPassword(QStringLiteral("new-password"));
        ctl.setConfirmPassword(QStringLiteral("new-password"));
        awaitTask(ctl.runSubmit());

        // The body must carry the email, the code and the new password under these exact keys.
        const QJsonObject sent = lastBodySentTo(QStringLiteral("/api/v1/auth/reset-password"));
        QCOMPARE(sent.value("email").toString(), QStringLiteral("ann@example.com"));
        QCOMPARE(sent.value("code").toString(), QStringLiteral("246810"));
        QCOMPARE(sent.value("new_password").toString(), QStringLiteral("new-password"));
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("AuthPage")});
        QVERIFY(!Navigator::instance()->contains(signIn)); // a new one, not the old
        // The success notice is shown while the user is back on sign-in.
        QCOMPARE(Notices::instance()->text(), QStringLiteral("Password updated. Please sign in."));
        // A reset does not sign the user in: no token is stored.
        QVERIFY(!AppState::instance().authToken);
    }

    // The screens' messages come from the catalogue: in Persian they read in Persian, while a text the
    // backend sent is shown as it came.
    void messagesFollowTheLanguage()
    {
        QTranslator persian;
        QVERIFY(persian.load(QStringLiteral(":/i18n/zembrio_fa.qm")));
        // The Persian translator is installed after the English one, and Qt searches the most
        // recently installed translator first, so its sentences win.
        QCoreApplication::installTranslator(&persian);
        // The guard removes the Persian translator even when a QCOMPARE returns early, so later
        // tests see English again.
        const auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&persian); });

        answerNext(401, R"({"error":"totp_invalid"})");
        TwoFactorLoginPageController twoFactor(auth());
        twoFactor.setEntryId(pushOverSignIn(QStringLiteral("TwoFactorLoginPage")));
        twoFactor.setCode(QStringLiteral("123456"));
        awaitTask(twoFactor.runSubmit());
        // errorKey() names the catalogue entry regardless of language; only errorText() changes
        // with the installed translator.
        QCOMPARE(twoFactor.errorKey(), QStringLiteral("twoFactorLoginInvalidCode"));
        QCOMPARE(twoFactor.errorText(),
                 QString::fromUtf8("کد نامعتبر است یا منقضی شده است. دوباره تلاش کنید."));

        answerNext(400, R"({"error":"weak password"})");
        ResetPasswordPageController reset(auth());
        reset.setEntryId(pushOverSignIn(QStringLiteral("ResetPasswordPage")));
        reset.setPassword(QStringLiteral("new-password"));
        reset.setConfirmPassword(QStringLiteral("new-password"));
        awaitTask(reset.runSubmit());
        // The backend's own words, unknown to the catalogue, read as the generic sentence in Persian.
        QCOMPARE(reset.errorKey(), QStringLiteral("authGenericError"));
        QCOMPARE(reset.errorText(), QString::fromUtf8("مشکلی پیش آمد. لطفاً دوباره تلاش کنید."));
    }
};

// Runs with a QCoreApplication only, which is enough because the controllers are driven directly,
// not through a GUI.
QTEST_GUILESS_MAIN(TestRecoveryPages)
#include "tst_recovery_pages.moc"
