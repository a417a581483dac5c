// The backend misbehaving on the calls made before there is a session: signing in, registering,
// confirming the address and resetting the password (an HTML error page, truncated JSON, a server
// error, a dropped connection, no answer at all). The screen the call was made from stays with a
// message, nothing is stored, and the step works once the backend answers again.

#include "fault_fixture.h"

using namespace e2e;

namespace {
const QString loginPath = QStringLiteral("/api/v1/auth/login");
const QString registerPath = QStringLiteral("/api/v1/auth/register");

// A call made before there is a session, from the screen `page`: `error` shows its failure, `next` is
// the screen a success leads to (showing `done`, where given).
struct SignedOutCall {
    QString path{};
    QString page{};
    QString error{};
    QString next{};
    QString done{};
    bool readsBody = true; // false: a success status is the whole answer
    bool signsIn = false;
};

const QMap<QString, SignedOutCall>& signedOutCalls()
{
    const QString authPage = QStringLiteral("AuthPage");
    const QString codePage = QStringLiteral("EmailVerifyPage");
    static const QMap<QString, SignedOutCall> calls{
        {QStringLiteral("sign-in"),
         {.path = loginPath,
          .page = authPage,
          .error = QStringLiteral("authErrorText"),
          .next = QStringLiteral("VpnHomePage"),
          .signsIn = true}},
        {QStringLiteral("registration"),
         {.path = registerPath,
          .page = authPage,
          .error = QStringLiteral("authErrorText"),
          .next = codePage,
          .readsBody = false}},
        {QStringLiteral("code resend"),
         {.path = QStringLiteral("/api/v1/auth/resend-code"),
          .page = codePage,
          .error = QStringLiteral("verifyErrorText"),
          .next = codePage,
          .done = QStringLiteral("verifyResendCountdown"),
          .readsBody = false}},
        {QStringLiteral("email confirmation"),
         {.path = QStringLiteral("/api/v1/auth/verify-email"),
          .page = codePage,
          .error = QStringLiteral("verifyErrorText"),
          .next = QStringLiteral("VpnHomePage"),
          .signsIn = true}},
        {QStringLiteral("reset code"),
         {.path = QStringLiteral("/api/v1/auth/verify-reset-code"),
          .page = codePage,
          .error = QStringLiteral("verifyErrorText"),
          .next = QStringLiteral("ResetPasswordPage"),
          .readsBody = false}},
        {QStringLiteral("new password"),
         {.path = QStringLiteral("/api/v1/auth/reset-password"),
          .page = QStringLiteral("ResetPasswordPage"),
          .error = QStringLiteral("resetErrorText"),
          .next = authPage,
          .readsBody = false}},
    };
    return calls;
}

} // namespace

class TestE2eFaultsSignedOut : public FaultFixture {
    Q_OBJECT

    // Brings the app to the screen that makes `call`, with what it needs typed in (a code: in `code`).
    bool reachSignedOutStep(const QString& call, QString* code)
    {
        const bool resetting = call == QLatin1String("reset code") || call == QLatin1String("new password");
        const bool signingIn = call == QLatin1String("sign-in");
        if (signingIn || resetting) {
            if (backend->registerVerified(email, password).isEmpty())
                return false;
        }
        if (call == QLatin1String("code resend")) {
            // Signing in before confirming the address opens the code screen, which sends a code at
            // once. That send is refused, so the screen offers to resend without the minute's wait.
            QJsonObject refused =
                faultBody(QStringLiteral("500"), QStringLiteral("/api/v1/auth/resend-code"));
            refused.insert(QStringLiteral("times"), 1);
            return backend->registerUnverified(email, password) == 200 &&
                   backend->call("POST", QStringLiteral("/dev/fault"), refused).status == 200 &&
                   reachAuthPage(app()) && submitSignIn(app(), email, password) &&
                   topPageIs(app(), QStringLiteral("EmailVerifyPage")) && InspectorClient::waitFor([&] {
                       return app().isVisible(QStringLiteral("verifyResendLink"));
                   });
        }
        if (!reachAuthPage(app()))
            return false;
        if (!resetting) {
            if (signingIn)
                return true;
            if (!ok(app().click(QStringLiteral("authModeLink"))) || !InspectorClient::waitFor([&] {
                    return app().isVisible(QStringLiteral("auth_confirm_password_field"));
                }) ||
                !ok(app().type(QStringLiteral("auth_confirm_password_field"), password)))
                return false;
            if (call == QLatin1String("registration"))
                return true;
            // Email confirmation: registered through the app, on the code screen.
            if (!submitSignIn(app(), email, password) || !topPageIs(app(), QStringLiteral("EmailVerifyPage")))
                return false;
            *code = backend->lastMail(email).first;
            return code->size() == 6;
        }
        // A reset: its code is mailed after the registration's (a later send time tells them apart).
        const double registered = backend->lastMail(email).second;
        if (backend->call("POST", QStringLiteral("/dev/clock"), {{"advance_seconds", 5}}).status != 200 ||
            !ok(app().type(QStringLiteral("auth_email_field"), email)) ||
            !ok(app().click(QStringLiteral("authForgotPasswordLink"))) ||
            !topPageIs(app(), QStringLiteral("EmailVerifyPage")))
            return false;
        std::pair<QString, double> mail;
        if (!InspectorClient::waitFor([&] {
                mail = backend->lastMail(email);
                return mail.second > registered;
            }))
            return false;
        *code = mail.first;
        if (call == QLatin1String("reset code"))
            return true;
        return typeCode(app(), *code) && topPageIs(app(), QStringLiteral("ResetPasswordPage")) &&
               ok(app().type(QStringLiteral("resetPasswordField"), QStringLiteral("renewed-Fault-Pass-9"))) &&
               ok(app().type(QStringLiteral("resetConfirmField"), QStringLiteral("renewed-Fault-Pass-9")));
    }

    // Makes the call as the user would from its screen.
    bool makeSignedOutCall(const QString& call, const QString& code)
    {
        if (call == QLatin1String("sign-in") || call == QLatin1String("registration"))
            return submitSignIn(app(), email, password);
        if (call == QLatin1String("new password"))
            return ok(app().click(QStringLiteral("resetSubmitButton")));
        if (call == QLatin1String("code resend"))
            return ok(app().click(QStringLiteral("verifyResendLink")));
        return typeCode(app(), code);
    }

private Q_SLOTS:
    void init() { startStack(); }
    void cleanup() { stopStack(); }

    // Each call of signing in, registering, confirming and resetting misbehaving: the screen the call
    // was made from stays with a message and what was typed, no session is stored, and the same step
    // works once the backend answers again. A call that reads nothing from a success goes on even
    // when a truncated body comes with it.
    void signedOutFaults_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("kind");
        for (auto it = signedOutCalls().cbegin(); it != signedOutCalls().cend(); ++it)
            for (const QString& kind : faultKinds)
                if (kind != QLatin1String("invalid_auth"))
                    QTest::addRow("%s: %s", qPrintable(it.key()), qPrintable(kind)) << it.key() << kind;
    }
    void signedOutFaults()
    {
        QFETCH(QString, call);
        QFETCH(QString, kind);
        const SignedOutCall& step = signedOutCalls()[call];
        QString code;
        QVERIFY(reachSignedOutStep(call, &code));
        QCOMPARE(app().topPage(), step.page);
        injectFault(kind, step.path);
        QVERIFY(makeSignedOutCall(call, code));
        const bool succeeds = kind == QLatin1String("truncated") && !step.readsBody;
        if (!succeeds) {
            QVERIFY(InspectorClient::waitFor([&] {
                return app().topPage() == step.page && app().isVisible(step.error) &&
                       !textOf(app(), step.error).isEmpty();
            }));
            if (step.page == QLatin1String("AuthPage"))
                QCOMPARE(textOf(app(), QStringLiteral("auth_email_field")), email);
            QVERIFY(stack->appRunning());
            QVERIFY(storedToken().isEmpty());
            clearFaults();
            QVERIFY(makeSignedOutCall(call, code));
        }
        QVERIFY(topPageIs(app(), step.next));
        if (!step.done.isEmpty())
            QVERIFY(InspectorClient::waitFor([&] { return app().isVisible(step.done); }));
        QCOMPARE(storedToken().isEmpty(), !step.signsIn);
    }
};

QTEST_GUILESS_MAIN(TestE2eFaultsSignedOut)
#include "tst_e2e_faults_signed_out.moc"
