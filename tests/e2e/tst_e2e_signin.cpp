// Sign-in flows on the real program against the backend stand-in: registration with the mailed code,
// an unconfirmed account confirming on sign-in, a refused password, a password reset, and no secret
// of a registration left readable in the app's files.

#include "e2e_flows.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace e2e;

class TestE2eSignIn : public QObject {
    Q_OBJECT

    std::unique_ptr<E2eStack> stack;
    std::unique_ptr<BackendClient> backend;

    InspectorClient& app() { return stack->inspector(); }

    // Registers `email` through the sign-in screen and confirms it with the mailed code; returns that code.
    QString registerThroughApp(const QString& email, const QString& password)
    {
        if (!reachAuthPage(app()))
            return {};
        if (!ok(app().click(QStringLiteral("authModeLink"))) || !InspectorClient::waitFor([&] {
                return app().isVisible(QStringLiteral("auth_confirm_password_field"));
            }))
            return {};
        if (!ok(app().type(QStringLiteral("auth_email_field"), email)) ||
            !ok(app().type(QStringLiteral("auth_password_field"), password)) ||
            !ok(app().type(QStringLiteral("auth_confirm_password_field"), password)) ||
            !ok(app().click(QStringLiteral("auth_submit_button"))))
            return {};
        if (!topPageIs(app(), QStringLiteral("EmailVerifyPage")))
            return {};
        const QString code = backend->lastMail(email).first;
        if (code.size() != 6 || !typeCode(app(), code))
            return {};
        return code;
    }

private Q_SLOTS:
    void init()
    {
        const QString error = bringUpStack(stack, backend);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void cleanup() { reportAndStop(stack, backend); }

    void registrationWithMailedCodeReachesHome()
    {
        const QString email = uniqueEmail("register");
        QVERIFY(!registerThroughApp(email, QStringLiteral("first-Password-1")).isEmpty());
        QVERIFY(onlyPage(app(), QStringLiteral("VpnHomePage")));
    }

    // Nothing of a registration that could sign someone in stays readable on disk: not the password,
    // not the mailed code, not the sign-in token (any JWT).
    void registrationLeavesNoSecretInFiles()
    {
        const QString email = uniqueEmail("secrets");
        const QString password = QStringLiteral("Unusual-Pass-5c1e9b");
        const QString code = registerThroughApp(email, password);
        QVERIFY(!code.isEmpty());
        QVERIFY(onlyPage(app(), QStringLiteral("VpnHomePage")));
        // The session is saved by now; a clean exit flushes whatever is still buffered.
        stack->stopApp();

        const QRegularExpression secrets(
            QStringLiteral("%1|(?<![0-9])%2(?![0-9])|eyJ[A-Za-z0-9_-]+\\.eyJ[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+")
                .arg(QRegularExpression::escape(password), code));
        const QDir root(stack->folder());
        // The scan must cover the app's log of this very run.
        qint64 logBytes = 0;
        QDirIterator logs(root.filePath(QStringLiteral("data")), {QStringLiteral("zembrio.log*")},
                          QDir::Files, QDirIterator::Subdirectories);
        while (logs.hasNext())
            logBytes += QFileInfo(logs.next()).size();
        QVERIFY2(logBytes > 0, "no log file in the data folder");
        QStringList hits;
        for (const char* folder : {"config", "data", "cache", "tmp"})
            for (const QString& hit : filesMatching(root.filePath(QLatin1String(folder)), secrets))
                hits << QLatin1String(folder) + QLatin1Char('/') + hit;
        // The app's own output too; the stand-ins' logs are theirs.
        for (const QString& hit : filesMatching(root.filePath(QStringLiteral("logs")), secrets))
            if (hit.startsWith(QStringLiteral("app.")))
                hits << QStringLiteral("logs/") + hit;
        QVERIFY2(hits.isEmpty(), qPrintable(hits.join(QStringLiteral(", "))));
    }

    // Signing in before confirming the address opens the code screen, which mails a fresh code.
    void unconfirmedAccountConfirmsWithFreshCode()
    {
        const QString email = uniqueEmail("unconfirmed");
        const QString password = QStringLiteral("second-Password-2");
        QCOMPARE(backend->registerUnverified(email, password), 200);
        const auto firstMail = backend->lastMail(email);
        QCOMPARE(firstMail.first.size(), 6);
        // A later send time for whatever is mailed next, so a new code is told apart even if equal digits.
        QCOMPARE(backend->call("POST", QStringLiteral("/dev/clock"), {{"advance_seconds", 5}}).status, 200);

        QVERIFY(reachAuthPage(app()));
        QVERIFY(submitSignIn(app(), email, password));
        QVERIFY(topPageIs(app(), QStringLiteral("EmailVerifyPage")));
        std::pair<QString, double> freshMail;
        QVERIFY(InspectorClient::waitFor([&] {
            freshMail = backend->lastMail(email);
            return freshMail.second > firstMail.second;
        }));
        QVERIFY(typeCode(app(), freshMail.first));
        QVERIFY(onlyPage(app(), QStringLiteral("VpnHomePage")));
    }

    void wrongPasswordShowsBackendMessageAndKeepsEmail()
    {
        const QString email = uniqueEmail("wrongpw");
        QVERIFY(!backend->registerVerified(email, QStringLiteral("right-Password-3")).isEmpty());
        QVERIFY(reachAuthPage(app()));
        QVERIFY(submitSignIn(app(), email, QStringLiteral("wrong-Password-3")));
        QVERIFY(InspectorClient::waitFor([&] { return app().isVisible(QStringLiteral("authErrorText")); }));
        QCOMPARE(textOf(app(), QStringLiteral("authErrorText")),
                 QStringLiteral("Incorrect email or password."));
        QCOMPARE(textOf(app(), QStringLiteral("auth_email_field")), email);
        QCOMPARE(app().pages(), QStringList{QStringLiteral("AuthPage")});
    }

    // Forgot password → mailed code → new password → signed in with the new one.
    void passwordResetThenSignIn()
    {
        const QString email = uniqueEmail("reset");
        const QString newPassword = QStringLiteral("renewed-Password-4");
        QVERIFY(!backend->registerVerified(email, QStringLiteral("forgotten-Password-4")).isEmpty());
        const auto registrationMail = backend->lastMail(email);
        QCOMPARE(backend->call("POST", QStringLiteral("/dev/clock"), {{"advance_seconds", 5}}).status, 200);

        QVERIFY(reachAuthPage(app()));
        QVERIFY(ok(app().type(QStringLiteral("auth_email_field"), email)));
        QVERIFY(ok(app().click(QStringLiteral("authForgotPasswordLink"))));
        QVERIFY(topPageIs(app(), QStringLiteral("EmailVerifyPage")));
        std::pair<QString, double> resetMail;
        QVERIFY(InspectorClient::waitFor([&] {
            resetMail = backend->lastMail(email);
            return resetMail.second > registrationMail.second;
        }));
        QVERIFY(typeCode(app(), resetMail.first));
        QVERIFY(topPageIs(app(), QStringLiteral("ResetPasswordPage")));
        QVERIFY(ok(app().type(QStringLiteral("resetPasswordField"), newPassword)));
        QVERIFY(ok(app().type(QStringLiteral("resetConfirmField"), newPassword)));
        QVERIFY(ok(app().click(QStringLiteral("resetSubmitButton"))));
        QVERIFY(onlyPage(app(), QStringLiteral("AuthPage")));
        QVERIFY(
            InspectorClient::waitFor([&] { return app().isVisible(QStringLiteral("auth_submit_button")); }));

        QVERIFY(submitSignIn(app(), email, newPassword));
        QVERIFY(onlyPage(app(), QStringLiteral("VpnHomePage")));
    }

    void twoFactorSignInWithComputedCode()
    {
        const QString email = uniqueEmail("totp");
        const QString password = QStringLiteral("second-Factor-5");
        const QByteArray token = backend->registerVerified(email, password).toUtf8();
        QVERIFY(!token.isEmpty());
        const QList<std::pair<QByteArray, QByteArray>> bearer{{"Authorization", "Bearer " + token}};
        const BackendClient::Reply enroll =
            backend->call("POST", QStringLiteral("/api/v1/auth/2fa/enroll-start"), {}, bearer);
        QCOMPARE(enroll.status, 200);
        const QByteArray key = base32Decode(enroll.body.value(QStringLiteral("secret")).toString());
        QVERIFY(!key.isEmpty());
        qint64 now = serverNow(backend->call("GET", QStringLiteral("/dev/clock")));
        QVERIFY(now > 0);
        QCOMPARE(backend
                     ->call("POST", QStringLiteral("/api/v1/auth/2fa/enroll-verify"),
                            {{"code", totp(key, now)}}, bearer)
                     .status,
                 200);
        // That step's code is spent: sign in one step later.
        now = serverNow(backend->call("POST", QStringLiteral("/dev/clock"), {{"advance_seconds", 30}}));
        QVERIFY(now > 0);

        QVERIFY(reachAuthPage(app()));
        QVERIFY(submitSignIn(app(), email, password));
        QVERIFY(topPageIs(app(), QStringLiteral("TwoFactorLoginPage")));
        QVERIFY(ok(app().type(QStringLiteral("twoFactorCodeField"), totp(key, now))));
        QVERIFY(ok(app().click(QStringLiteral("twoFactorSubmit"))));
        QVERIFY(onlyPage(app(), QStringLiteral("VpnHomePage")));
    }

    // A signed-in start while the backend cannot be reached by any route: the bad-connection view
    // shows; once the backend answers again, retry carries on to the home screen.
    void unreachableBackendThenRetry()
    {
        const QString email = uniqueEmail("offline");
        const QString password = QStringLiteral("offline-Password-6");
        QVERIFY(!backend->registerVerified(email, password).isEmpty());
        QVERIFY(reachAuthPage(app()));
        QVERIFY(submitSignIn(app(), email, password));
        QVERIFY(onlyPage(app(), QStringLiteral("VpnHomePage")));
        stack->stopApp();

        // Every request of the probe (through the core and directly) has its connection closed.
        for (const char* path : {"/api/v1/health", "/"})
            QCOMPARE(
                backend->call("POST", QStringLiteral("/dev/fault"), {{"path", path}, {"drop", true}}).status,
                200);
        const QString error = stack->startApp();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(InspectorClient::waitFor(
            [&] { return app().isVisible(QStringLiteral("badConnectionRetryButton")); }, startDeadlineMs));
        QCOMPARE(app().pages(), QStringList{QStringLiteral("LockScreen")});

        QCOMPARE(backend->call("POST", QStringLiteral("/dev/faults/clear"), {}).status, 200);
        QVERIFY(ok(app().click(QStringLiteral("badConnectionRetryButton"))));
        QVERIFY(onlyPage(app(), QStringLiteral("VpnHomePage")));
    }
};

QTEST_GUILESS_MAIN(TestE2eSignIn)
#include "tst_e2e_signin.moc"
