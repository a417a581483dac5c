// Support and developer tweaks end to end: a test user's Tweaks panel bringing back a first start, a
// support request sent and one refused, and the diagnostics export holding none of the run's secrets.

#include "e2e_flows.h"
#include "e2e_stack.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

using namespace e2e;

namespace {
// The profile sheet's Tweaks row, shown to test users only.
const QString kTweaksRow = QStringLiteral("profile_tweaks_row");
const QString kPassword = QStringLiteral("correct horse 42");
} // namespace

class TestE2eAccountSupport : public QObject {
    Q_OBJECT

    std::unique_ptr<E2eStack> stack;
    std::unique_ptr<BackendClient> backend;

    InspectorClient& app() { return stack->inspector(); }

    void startStack()
    {
        stack = std::make_unique<E2eStack>();
        E2eStack::Options options;
        // The home folder is the stack's own, so the paths the app writes lie under it.
        options.appEnv.insert(QStringLiteral("HOME"), stack->folder());
        options.startApp = false;
        const QString error = stack->start(options);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        backend = std::make_unique<BackendClient>(stack->backendUrl());
    }

    void startApp()
    {
        const QString error = stack->startApp();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    QJsonArray supportRequests(const QString& email)
    {
        return backend
            ->call("GET", QStringLiteral("/dev/support?email=%1")
                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(email))))
            .body.value(QStringLiteral("requests"))
            .toArray();
    }

    bool waitVisible(const QString& name, int deadlineMs = stepDeadlineMs)
    {
        return InspectorClient::waitFor([&] { return app().isVisible(name); }, deadlineMs);
    }

    bool waitText(const QString& name, const QString& text)
    {
        return InspectorClient::waitFor([&] { return textOf(app(), name) == text; });
    }

private Q_SLOTS:
    void cleanup() { reportAndStop(stack, backend); }

    void testUserResetsToAFirstStart()
    {
        startStack();
        const QString email = uniqueEmail("tweaks");
        QVERIFY(!backend->registerVerified(email, kPassword).isEmpty());
        QCOMPARE(backend
                     ->call("POST", QStringLiteral("/dev/account"),
                            {{QStringLiteral("email"), email}, {QStringLiteral("is_test_user"), true}})
                     .status,
                 200);
        startApp();
        QVERIFY(reachAuthPage(app()));
        QVERIFY(submitSignIn(app(), email, kPassword));
        QVERIFY(onlyPage(app(), QStringLiteral("VpnHomePage")));

        QVERIFY(ok(app().click(QStringLiteral("homeProfileButton"))));
        QVERIFY(topPageIs(app(), QStringLiteral("ProfileSheet")));
        QVERIFY2(waitVisible(kTweaksRow), "a test user sees Tweaks");
        QVERIFY(ok(app().click(kTweaksRow)));
        QVERIFY(topPageIs(app(), QStringLiteral("TweaksSheet")));

        QVERIFY(ok(app().click(QStringLiteral("tweak_first_time_use"))));
        QVERIFY(waitVisible(QStringLiteral("tweaksResetAppStateDialogConfirm")));
        QVERIFY(ok(app().click(QStringLiteral("tweaksResetAppStateDialogConfirm"))));
        // Nothing is left to sign in with: the start-up check fetches a new device secret and stops at
        // the sign-in screen.
        QVERIFY(onlyPage(app(), QStringLiteral("AuthPage"), startDeadlineMs));

        // The next start is a fresh installation: the introduction again, then the sign-in screen.
        stack->stopApp();
        startApp();
        QVERIFY(topPageIs(app(), QStringLiteral("IntroPage"), startDeadlineMs));
        QVERIFY(reachAuthPage(app()));
    }

    void supportRequestsAndTheDiagnosticsExport()
    {
        startStack();
        startApp();
        const QString email = uniqueEmail("support");
        const QString token = signUpAndReachHome(app(), *backend, email, kPassword);
        QVERIFY(!token.isEmpty());
        QVERIFY(ok(app().request({{QStringLiteral("cmd"), QStringLiteral("push")},
                                  {QStringLiteral("type"), QStringLiteral("HelpSupportPage")}})));
        QVERIFY(topPageIs(app(), QStringLiteral("HelpSupportPage")));
        QVERIFY(textOf(app(), QStringLiteral("helpSupportSignedIn")).contains(email));

        // Sent: the backend holds the trimmed texts and the fields are empty again.
        QVERIFY(ok(app().type(QStringLiteral("helpSupportDescriptionField"),
                              QStringLiteral("  The VPN drops hourly.  "))));
        QVERIFY(
            ok(app().type(QStringLiteral("helpSupportEmailField"), QStringLiteral(" reply@example.test "))));
        QVERIFY(ok(app().click(QStringLiteral("helpSupportSendButton"))));
        QVERIFY(waitVisible(QStringLiteral("helpSupportSentBanner")));
        QJsonArray requests = supportRequests(email);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].toObject().value(QStringLiteral("description")).toString(),
                 QStringLiteral("The VPN drops hourly."));
        QCOMPARE(requests[0].toObject().value(QStringLiteral("alternative_email")).toString(),
                 QStringLiteral("reply@example.test"));
        QVERIFY(textOf(app(), QStringLiteral("helpSupportEmailField")).isEmpty());

        // An address longer than any mail system delivers to stops at the field, which says so.
        QVERIFY(
            ok(app().type(QStringLiteral("helpSupportEmailField"), QString(251, QLatin1Char('a')) + "@b.c")));
        QCOMPARE(textOf(app(), QStringLiteral("helpSupportEmailField")).size(), 254);
        QVERIFY(waitVisible(QStringLiteral("helpSupportEmailLimit")));

        // Refused on the page: too long, not an address; nothing sent.
        QVERIFY(
            ok(app().type(QStringLiteral("helpSupportDescriptionField"), QString(4001, QLatin1Char('x')))));
        QVERIFY(ok(app().type(QStringLiteral("helpSupportEmailField"), QStringLiteral("not an address"))));
        QVERIFY(ok(app().click(QStringLiteral("helpSupportSendButton"))));
        QVERIFY(waitVisible(QStringLiteral("helpSupportDescriptionError")));
        QVERIFY(waitVisible(QStringLiteral("helpSupportEmailError")));

        // Refused by the backend, then an HTML error page: the message, the texts kept, nothing stored.
        QCOMPARE(
            backend
                ->call("POST", QStringLiteral("/dev/fault"),
                       {{QStringLiteral("path"), QStringLiteral("/api/v1/support")},
                        {QStringLiteral("status"), 400},
                        {QStringLiteral("body"),
                         QJsonObject{{QStringLiteral("error"), QStringLiteral("invalid_alternative_email")}}},
                        {QStringLiteral("times"), 1}})
                .status,
            200);
        QVERIFY(ok(app().type(QStringLiteral("helpSupportDescriptionField"), QStringLiteral("Second try"))));
        QVERIFY(
            ok(app().type(QStringLiteral("helpSupportEmailField"), QStringLiteral("reply@example.test"))));
        QVERIFY(ok(app().click(QStringLiteral("helpSupportSendButton"))));
        QVERIFY(waitText(QStringLiteral("helpSupportErrorText"),
                         QStringLiteral("Enter a valid alternative email address.")));
        QVERIFY(!app().isVisible(QStringLiteral("helpSupportSentBanner")));
        QCOMPARE(textOf(app(), QStringLiteral("helpSupportDescriptionField")), QStringLiteral("Second try"));
        backend->call("POST", QStringLiteral("/dev/fault"),
                      {{QStringLiteral("path"), QStringLiteral("/api/v1/support")},
                       {QStringLiteral("status"), 502},
                       {QStringLiteral("html"), true},
                       {QStringLiteral("times"), 1}});
        QVERIFY(ok(app().click(QStringLiteral("helpSupportSendButton"))));
        QVERIFY(waitText(QStringLiteral("helpSupportErrorText"), QStringLiteral("Request failed (502).")));
        QCOMPARE(supportRequests(email).size(), 1);

        // The diagnostics export: written where the user chose, with none of this run's secrets.
        const QString target = QDir(stack->folder()).filePath(QStringLiteral("diagnostics.txt"));
        QVERIFY(ok(app().request(
            {{QStringLiteral("cmd"), QStringLiteral("saveAs")}, {QStringLiteral("path"), target}})));
        QVERIFY(ok(app().click(QStringLiteral("helpSupportExportButton"))));
        QVERIFY(waitVisible(QStringLiteral("helpSupportExportResult")));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("[api]")), "the export holds the log");
        for (const QString& secret :
             {token, kPassword, email, QStringLiteral("reply@example.test"), stack->folder()})
            QVERIFY2(!text.contains(secret), qPrintable(secret.left(12)));
        // The app's own sign-in token and device secret are not known here: no text of their shapes is left.
        static const QRegularExpression tokenShape(QStringLiteral(R"(eyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.)"));
        QVERIFY2(!text.contains(tokenShape), qPrintable(tokenShape.match(text).captured()));
        static const QRegularExpression deviceSecretShape(
            QStringLiteral(R"([A-Za-z0-9_-]{20,}\.[A-Za-z0-9_-]{20,})"));
        QVERIFY2(!text.contains(deviceSecretShape), qPrintable(deviceSecretShape.match(text).captured()));
    }
};

QTEST_GUILESS_MAIN(TestE2eAccountSupport)
#include "tst_e2e_account_support.moc"
