// The home screen against the core and backend stand-ins: connecting and disconnecting, the core
// losing the tunnel on its own, and a sign-in the backend no longer accepts.

#include "e2e_flows.h"

#include <QCborMap>
#include <QTest>

using namespace e2e;

namespace {
const QString connectedTitle = QStringLiteral("CONNECTION SECURED");
const QString disconnectedTitle = QStringLiteral("SECURE YOUR CONNECTION");
const QString unknownTitle = QStringLiteral("VPN STATE UNKNOWN");
} // namespace

class TestE2eVpn : public QObject {
    Q_OBJECT

    std::unique_ptr<E2eStack> stack;
    std::unique_ptr<BackendClient> backend;
    QString email;
    const QString password = QStringLiteral("home-Password-1");

    InspectorClient& app() { return stack->inspector(); }

    QString status() { return textOf(app(), QStringLiteral("home_status_label")); }

    bool statusBecomes(const QString& title, int deadlineMs = stepDeadlineMs)
    {
        const bool reached = InspectorClient::waitFor([&] { return status() == title; }, deadlineMs);
        if (!reached)
            qWarning("status: %s", qPrintable(status()));
        return reached;
    }

    bool connectFromHome()
    {
        return statusBecomes(disconnectedTitle) && ok(app().click(QStringLiteral("home_connect_button"))) &&
               statusBecomes(connectedTitle);
    }

private Q_SLOTS:
    void init()
    {
        E2eStack::Options options;
        // The stand-in: its tunnel is dropped and its replies shaped on demand.
        options.core = E2eStack::Core::Fake;
        options.coreArgs = QStringList{QStringLiteral("--transition-ms"), QStringLiteral("50")};
        const QString error = bringUpStack(stack, backend, options);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        email = uniqueEmail("home");
        QVERIFY(!signUpAndReachHome(app(), *backend, email, password).isEmpty());
    }

    void cleanup() { reportAndStop(stack, backend); }

    void connectThenDisconnect()
    {
        QVERIFY(connectFromHome());
        QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
        QVERIFY(statusBecomes(disconnectedTitle));
        QCOMPARE(app().pages(), QStringList{QStringLiteral("VpnHomePage")});
    }

    void tunnelDroppedByCoreShowsDisconnected()
    {
        QVERIFY(connectFromHome());
        const QString error =
            stack->controlCore(QCborMap{{QStringLiteral("tunnel"), QStringLiteral("drop")}});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The home screen notices within about two seconds (some slack for a busy machine).
        QVERIFY(statusBecomes(disconnectedTitle, 3'000));
    }

    // The core answers the state with something that is not a state: the screen says it does not know,
    // and a tap does not turn the live tunnel off; once the core answers again it shows connected.
    void unreadableStateIsShownAndNeverFlipped()
    {
        QVERIFY(connectFromHome());
        const auto fault = [&](const char* kind) {
            return stack->controlCore(QCborMap{{QStringLiteral("method"), QStringLiteral("status")},
                                               {QStringLiteral("fault"), QLatin1String(kind)}});
        };
        QString error = fault("null");
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(statusBecomes(unknownTitle, 3'000));
        QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
        QVERIFY(InspectorClient::waitFor([&] {
            return app().texts().contains(
                QStringLiteral("Could not read the VPN state. Nothing was changed; please try again."));
        }));
        QCOMPARE(status(), unknownTitle);

        error = fault("clear");
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(statusBecomes(connectedTitle, 3'000));
    }

    // With "Connect on start" on, the next start of a signed-in user connects once the session is
    // verified; after the user switched the VPN off, the next start leaves it off.
    void connectOnStartFollowsTheLastSwitch()
    {
        // The settings tab shows once connected (the sheet slides open with the tunnel).
        QVERIFY(connectFromHome());
        QVERIFY(openHomeTab(app(), QStringLiteral("home_settings_tab"),
                            QStringLiteral("settings_connect_on_start_switch")));
        QVERIFY(ok(app().click(QStringLiteral("settings_connect_on_start_switch"))));
        QVERIFY(InspectorClient::waitFor([&] {
            return app()
                .request({{QStringLiteral("cmd"), QStringLiteral("property")},
                          {QStringLiteral("name"), QStringLiteral("settings_connect_on_start_switch")},
                          {QStringLiteral("property"), QStringLiteral("checked")}})
                .value(QStringLiteral("value"))
                .toBool();
        }));
        // The tunnel goes down without the user: their last switch was on.
        const QString error =
            stack->controlCore(QCborMap{{QStringLiteral("tunnel"), QStringLiteral("drop")}});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(statusBecomes(disconnectedTitle, 3'000));

        const auto restart = [&] {
            stack->stopApp();
            return stack->startApp().isEmpty() &&
                   onlyPage(app(), QStringLiteral("VpnHomePage"), startDeadlineMs);
        };
        QVERIFY(restart());
        QVERIFY(statusBecomes(connectedTitle));
        QVERIFY(hasLogged(app(), QStringLiteral("[connect-on-start] Connect")));

        QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
        QVERIFY(statusBecomes(disconnectedTitle));
        QVERIFY(restart());
        QVERIFY(InspectorClient::waitFor(
            [&] { return hasLogged(app(), QStringLiteral("[connect-on-start] UserSwitchedOff")); }));
        QCOMPARE(status(), disconnectedTitle);
    }

    // The backend ends every session (a password change elsewhere); the next call that needs the
    // sign-in finds it refused, and the app goes back through the lock screen to sign-in.
    void refusedSignInReturnsToSignIn()
    {
        const BackendClient::Reply login = backend->deviceCall(QStringLiteral("/api/v1/auth/login"),
                                                               {{"email", email}, {"password", password}});
        const QByteArray token = login.body.value(QStringLiteral("token")).toString().toUtf8();
        QVERIFY(!token.isEmpty());
        const BackendClient::Reply changed = backend->call(
            "POST", QStringLiteral("/api/v1/auth/change-password"),
            {{"old_password", password}, {"new_password", QStringLiteral("changed-Password-2")}},
            {{"Authorization", "Bearer " + token}, {"X-Device-Auth", backend->deviceSecret()}});
        QCOMPARE(changed.status, 200);

        // Connecting needs a tunnel credential from the backend, which now refuses the app's sign-in.
        QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
        QStringList seen;
        QVERIFY(InspectorClient::waitFor([&] {
            const QStringList pages = app().pages();
            if (!pages.isEmpty() && (seen.isEmpty() || seen.last() != pages.join(QLatin1Char(','))))
                seen << pages.join(QLatin1Char(','));
            return pages == QStringList{QStringLiteral("AuthPage")};
        }));
        qInfo("pages seen: %s", qPrintable(seen.join(QStringLiteral(" -> "))));
    }
};

QTEST_GUILESS_MAIN(TestE2eVpn)
#include "tst_e2e_vpn.moc"
