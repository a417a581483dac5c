// The backend misbehaving on the calls a signed-in start, the sign-in and connecting make (an HTML
// error page, truncated JSON, a server error, a dropped connection, no answer at all, a refused
// sign-in), and the core dying mid-session. The app stays up, shows the state it should, keeps what it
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

void addKinds(bool withInvalidAuth)
{
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"html", "truncated", "500", "drop", "timeout"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
    if (withInvalidAuth)
        QTest::newRow("invalid_auth") << QStringLiteral("invalid_auth");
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
    void credentialFaults_data() { addKinds(true); }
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

    // Signing in while the sign-in call misbehaves: the sign-in screen stays with a message and the
    // address kept; signing in works once the backend answers again.
    void signInFaults_data() { addKinds(false); }
    void signInFaults()
    {
        QFETCH(QString, kind);
        QVERIFY(!backend->registerVerified(email, password).isEmpty());
        QVERIFY(reachAuthPage(app()));
        injectFault(kind, loginPath);
        QVERIFY(submitSignIn(app(), email, password));
        QVERIFY(InspectorClient::waitFor([&] {
            return app().pages() == QStringList{QStringLiteral("AuthPage")} &&
                   app().isVisible(QStringLiteral("auth_submit_button")) &&
                   !textOf(app(), QStringLiteral("authErrorText")).isEmpty();
        }));
        QCOMPARE(textOf(app(), QStringLiteral("auth_email_field")), email);
        QVERIFY(storedToken().isEmpty());

        clearFaults();
        QVERIFY(ok(app().click(QStringLiteral("auth_submit_button"))));
        QVERIFY(onlyPage(app(), QStringLiteral("VpnHomePage")));
        QVERIFY(!storedToken().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestE2eFaultTable)
#include "tst_e2e_fault_table.moc"
