// The backend misbehaving on the calls the sign-in, connecting and the signed-in screens make (an
// HTML error page, truncated JSON, a server error, a dropped connection, no answer at all, a refused
// session), and the core dying mid-session. The app stays up, shows the state it should, keeps what it
// has stored (the session, unless the backend ended it), and works again once the backend or the core
// does.

#include "e2e_flows.h"

#include <QCborMap>
#include <QTest>

using namespace e2e;

namespace {
const QString password = QStringLiteral("fault-Table-Pass-8");
const QString connectedTitle = QStringLiteral("CONNECTION SECURED");
const QString disconnectedTitle = QStringLiteral("SECURE YOUR CONNECTION");
const QString credentialPath = QStringLiteral("/api/v1/vpn-auth/credential");
const QString loginPath = QStringLiteral("/api/v1/auth/login");
const QString registerPath = QStringLiteral("/api/v1/auth/register");

// The /dev/fault body of each kind of misbehaviour.
QJsonObject fault(const QString& kind, const QString& path)
{
    QJsonObject f{{QStringLiteral("path"), path}};
    if (kind == QLatin1String("html")) {
        f.insert(QStringLiteral("status"), 502);
        f.insert(QStringLiteral("html"), true);
    } else if (kind == QLatin1String("truncated")) {
        f.insert(QStringLiteral("status"), 200);
        f.insert(QStringLiteral("body"), QStringLiteral("{\"uuid_hex\":\"0123456789ab"));
    } else if (kind == QLatin1String("500")) {
        f.insert(QStringLiteral("status"), 500);
        f.insert(QStringLiteral("body"), QJsonObject{{QStringLiteral("error"), QStringLiteral("internal")}});
    } else if (kind == QLatin1String("drop")) {
        f.insert(QStringLiteral("drop"), true);
    } else if (kind == QLatin1String("timeout")) {
        // Held far beyond the core's time-out for a backend exchange, then dropped.
        f.insert(QStringLiteral("drop"), true);
        f.insert(QStringLiteral("delay_ms"), 120000);
    } else if (kind == QLatin1String("invalid_auth")) {
        f.insert(QStringLiteral("status"), 401);
        f.insert(QStringLiteral("body"),
                 QJsonObject{{QStringLiteral("error"), QStringLiteral("invalid_auth")}});
    }
    return f;
}

const QStringList allKinds{QStringLiteral("html"),    QStringLiteral("truncated"),
                           QStringLiteral("500"),     QStringLiteral("drop"),
                           QStringLiteral("timeout"), QStringLiteral("invalid_auth")};

// A signed-in view that calls one endpoint when it opens (or on one press), and the items that show
// how that went: `failed` holds the message; `done` is shown and enabled once a call succeeded.
struct ViewCall {
    QString path;
    QString view;
    QString kind;                              // page or sheet
    QList<std::pair<QString, QString>> fields; // filled in before the press
    QString press;                             // empty: the call is made on opening
    QString failed;
    QString done;
    // False where a success status is the whole answer: a truncated body under it still succeeds.
    bool readsBody = true;
};

const QMap<QString, ViewCall>& viewCalls()
{
    static const QMap<QString, ViewCall> calls{
        {QStringLiteral("devices list"),
         {QStringLiteral("/api/v1/devices"),
          QStringLiteral("DevicesSheet"),
          QStringLiteral("sheet"),
          {},
          {},
          QStringLiteral("devices_load_error"),
          QStringLiteral("devices_empty")}},
        {QStringLiteral("two-factor status"),
         {QStringLiteral("/api/v1/auth/2fa/status"),
          QStringLiteral("SecuritySheet"),
          QStringLiteral("sheet"),
          {},
          {},
          QStringLiteral("security_error"),
          QStringLiteral("security_two_factor_row")}},
        {QStringLiteral("two-factor enrolment"),
         {QStringLiteral("/api/v1/auth/2fa/enroll-start"),
          QStringLiteral("TwoFactorSheet"),
          QStringLiteral("sheet"),
          {},
          QStringLiteral("two_factor_setup"),
          QStringLiteral("two_factor_idle_error"),
          QStringLiteral("two_factor_secret")}},
        {QStringLiteral("support request"),
         {QStringLiteral("/api/v1/support"),
          QStringLiteral("HelpSupportPage"),
          QStringLiteral("page"),
          {{QStringLiteral("helpSupportDescriptionField"), QStringLiteral("The tunnel drops.")},
           {QStringLiteral("helpSupportEmailField"), QStringLiteral("reply@example.test")}},
          QStringLiteral("helpSupportSendButton"),
          QStringLiteral("helpSupportErrorText"),
          QStringLiteral("helpSupportSentBanner"),
          false}},
    };
    return calls;
}

} // namespace

class TestE2eFaultTable : public QObject {
    Q_OBJECT

    std::unique_ptr<E2eStack> stack;
    std::unique_ptr<BackendClient> backend;
    QString email;

    InspectorClient& app() { return stack->inspector(); }
    QString storedToken() const { return storedSecret(stack->channelPrefix(), QStringLiteral("auth_token")); }

    bool statusBecomes(const QString& title)
    {
        return InspectorClient::waitFor(
            [&] { return textOf(app(), QStringLiteral("home_status_label")) == title; }, stepDeadlineMs);
    }

    // For a backend that does not answer, the core gives up after 1.5 s instead of 30; only then, so
    // that a slow machine's honest answers are not cut off.
    void setCoreBackendTimeout(int ms)
    {
        const QString error = stack->controlCore(QCborMap{{QStringLiteral("backendTimeoutMs"), ms}});
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void injectFault(const QString& kind, const QString& path)
    {
        if (kind == QLatin1String("timeout"))
            setCoreBackendTimeout(1'500);
        QCOMPARE(backend->call("POST", QStringLiteral("/dev/fault"), fault(kind, path)).status, 200);
    }
    bool shows(const QString& name)
    {
        const QJsonObject item = app().find(name);
        return item.value(QStringLiteral("visible")).toBool() &&
               item.value(QStringLiteral("enabled")).toBool();
    }

    // Opens the view and makes its call; the view is on top afterwards.
    bool openAndCall(const ViewCall& call)
    {
        if (!ok(app().request({{QStringLiteral("cmd"), QStringLiteral("push")},
                               {QStringLiteral("type"), call.view},
                               {QStringLiteral("kind"), call.kind}})) ||
            !topPageIs(app(), call.view))
            return false;
        if (call.press.isEmpty())
            return true;
        for (const auto& [field, text] : call.fields)
            if (!ok(app().type(field, text)))
                return false;
        return InspectorClient::waitFor([&] { return shows(call.press); }) && ok(app().click(call.press));
    }

    // Back to the home screen alone, as the user would leave the view.
    bool backHome()
    {
        return InspectorClient::waitFor(
            [&] {
                if (app().pages() == QStringList{QStringLiteral("VpnHomePage")})
                    return true;
                app().request({{QStringLiteral("cmd"), QStringLiteral("key")},
                               {QStringLiteral("key"), QStringLiteral("Escape")}});
                return false;
            },
            stepDeadlineMs);
    }

    void clearFaults()
    {
        setCoreBackendTimeout(30'000);
        QCOMPARE(backend->call("POST", QStringLiteral("/dev/faults/clear")).status, 200);
    }

private Q_SLOTS:
    void init()
    {
        stack = std::make_unique<E2eStack>();
        E2eStack::Options options;
        options.coreArgs = QStringList{QStringLiteral("--transition-ms"), QStringLiteral("50")};
        const QString error = stack->start(options);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        backend = std::make_unique<BackendClient>(stack->backendUrl());
        email = uniqueEmail("faults");
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            qWarning("pages: %s\n%s", qPrintable(app().pages().join(QLatin1Char(','))),
                     qPrintable(stack->diagnostics()));
        backend.reset();
        stack.reset();
    }

    // The core dies while the tunnel is up (with it, the tunnel): the screen says disconnected, the
    // session stays; a new core comes up and connecting works again, over a fresh channel.
    void coreKilledMidSessionAndRestarted()
    {
        QVERIFY(!signUpAndReachHome(app(), *backend, email, password).isEmpty());
        const QString token = storedToken();
        QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
        QVERIFY(statusBecomes(connectedTitle));

        stack->killCore();
        QVERIFY(statusBecomes(disconnectedTitle));
        QVERIFY(stack->appRunning());
        QCOMPARE(storedToken(), token);

        const QString error = stack->startCore();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(InspectorClient::waitFor(
            [&] {
                if (textOf(app(), QStringLiteral("home_status_label")) == connectedTitle)
                    return true;
                if (textOf(app(), QStringLiteral("home_status_label")) == disconnectedTitle &&
                    app()
                        .find(QStringLiteral("home_connect_button"))
                        .value(QStringLiteral("enabled"))
                        .toBool())
                    app().click(QStringLiteral("home_connect_button"));
                return false;
            },
            stepDeadlineMs));
    }

    // Connecting while the credential call misbehaves: still on the home screen, not connected, the
    // session kept; connecting works once the backend answers again. A refused sign-in ends the
    // session instead: back to sign-in, the stored token gone.
    void credentialFaults_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : allKinds)
            QTest::newRow(qPrintable(kind)) << kind;
    }
    void credentialFaults()
    {
        QFETCH(QString, kind);
        QVERIFY(!signUpAndReachHome(app(), *backend, email, password).isEmpty());
        const QString token = storedToken();
        QVERIFY(!token.isEmpty());
        injectFault(kind, credentialPath);
        QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));

        if (kind == QLatin1String("invalid_auth")) {
            QVERIFY(onlyPage(app(), QStringLiteral("AuthPage")));
            QVERIFY(InspectorClient::waitFor([&] { return storedToken().isEmpty(); }));
            return;
        }
        QVERIFY(InspectorClient::waitFor([&] {
            return app().pages().value(0) == QLatin1String("VpnHomePage") &&
                   textOf(app(), QStringLiteral("home_status_label")) == disconnectedTitle &&
                   app()
                       .find(QStringLiteral("home_connect_button"))
                       .value(QStringLiteral("enabled"))
                       .toBool();
        }));
        QVERIFY(stack->appRunning());
        QCOMPARE(storedToken(), token);

        clearFaults();
        QVERIFY(InspectorClient::waitFor(
            [&] {
                if (textOf(app(), QStringLiteral("home_status_label")) == connectedTitle)
                    return true;
                if (app().topPage() == QLatin1String("VpnHomePage") &&
                    textOf(app(), QStringLiteral("home_status_label")) == disconnectedTitle)
                    app().click(QStringLiteral("home_connect_button"));
                return false;
            },
            2 * stepDeadlineMs));
    }

    // Each view's call misbehaving in every way, one after the other in one session: the view stays
    // with its message, the session is kept, and the view works once the backend answers again. A
    // refused session, last, ends it whichever call meets it.
    void viewCallFaults_data()
    {
        QTest::addColumn<QString>("call");
        for (auto it = viewCalls().cbegin(); it != viewCalls().cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key();
    }
    void viewCallFaults()
    {
        QFETCH(QString, call);
        const ViewCall& view = viewCalls()[call];
        QVERIFY(!signUpAndReachHome(app(), *backend, email, password).isEmpty());
        const QString token = storedToken();
        QVERIFY(!token.isEmpty());

        for (const QString& kind : allKinds) {
            const QByteArray what = kind.toUtf8();
            injectFault(kind, view.path);
            QVERIFY2(openAndCall(view), what);
            if (kind == QLatin1String("invalid_auth")) {
                QVERIFY2(onlyPage(app(), QStringLiteral("AuthPage")), what);
                QVERIFY2(InspectorClient::waitFor([&] { return storedToken().isEmpty(); }), what);
                break;
            }
            if (kind == QLatin1String("truncated") && !view.readsBody) {
                QVERIFY2(InspectorClient::waitFor([&] { return shows(view.done); }), what);
                clearFaults();
                QVERIFY2(backHome(), what);
                continue;
            }
            QVERIFY2(InspectorClient::waitFor([&] { return app().isVisible(view.failed); }), what);
            QVERIFY2(!textOf(app(), view.failed).isEmpty(), what);
            QCOMPARE(app().topPage(), view.view);
            QVERIFY2(stack->appRunning(), what);
            QCOMPARE(storedToken(), token);

            clearFaults();
            QVERIFY2(backHome(), what);
            QVERIFY2(openAndCall(view), what);
            QVERIFY2(
                InspectorClient::waitFor([&] { return shows(view.done) && !app().isVisible(view.failed); }),
                what);
            QVERIFY2(backHome(), what);
        }
    }

    // Signing in or registering while that call misbehaves: the sign-in screen stays with a message
    // and the address kept, no session; it works once the backend answers again. Registering reads
    // nothing from a success, so a truncated body under one goes on to the code.
    void signedOutFaults_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QString>("kind");
        for (const bool registering : {false, true})
            for (const char* kind : {"html", "truncated", "500", "drop", "timeout"})
                QTest::addRow("%s: %s", registering ? "registration" : "sign-in", kind)
                    << registering << QString::fromLatin1(kind);
    }
    void signedOutFaults()
    {
        QFETCH(bool, registering);
        QFETCH(QString, kind);
        if (!registering)
            QVERIFY(!backend->registerVerified(email, password).isEmpty());
        QVERIFY(reachAuthPage(app()));
        if (registering) {
            QVERIFY(ok(app().click(QStringLiteral("authModeLink"))));
            QVERIFY(InspectorClient::waitFor(
                [&] { return app().isVisible(QStringLiteral("auth_confirm_password_field")); }));
            QVERIFY(ok(app().type(QStringLiteral("auth_confirm_password_field"), password)));
        }
        injectFault(kind, registering ? registerPath : loginPath);
        QVERIFY(submitSignIn(app(), email, password));
        const QString next = registering ? QStringLiteral("EmailVerifyPage") : QStringLiteral("VpnHomePage");
        if (registering && kind == QLatin1String("truncated")) {
            QVERIFY(topPageIs(app(), next));
            return;
        }
        QVERIFY(InspectorClient::waitFor([&] {
            return app().pages() == QStringList{QStringLiteral("AuthPage")} &&
                   app().isVisible(QStringLiteral("auth_submit_button")) &&
                   !textOf(app(), QStringLiteral("authErrorText")).isEmpty();
        }));
        QCOMPARE(textOf(app(), QStringLiteral("auth_email_field")), email);
        QVERIFY(storedToken().isEmpty());

        clearFaults();
        QVERIFY(ok(app().click(QStringLiteral("auth_submit_button"))));
        QVERIFY(topPageIs(app(), next));
        QCOMPARE(storedToken().isEmpty(), registering);
    }
};

QTEST_GUILESS_MAIN(TestE2eFaultTable)
#include "tst_e2e_fault_table.moc"
