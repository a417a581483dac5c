// The backend misbehaving on the calls connecting and the signed-in screens make (an HTML error page,
// truncated JSON, a server error, a dropped connection, no answer at all, a refused session), and the
// core dying mid-session. The app stays up, shows the state it should, keeps the session unless the
// backend ended it, and works again once the backend or the core does.

#include "fault_fixture.h"

#include <functional>

using namespace e2e;

namespace {
const QString connectedTitle = QStringLiteral("CONNECTION SECURED");
const QString disconnectedTitle = QStringLiteral("SECURE YOUR CONNECTION");
const QString credentialPath = QStringLiteral("/api/v1/vpn-auth/credential");

// A signed-in view that calls one endpoint when it opens (or on its presses), and what shows how that
// went: `failed` holds the message; `done` is shown and enabled once a call succeeded, or the app is
// left on the one page `doneView`.
struct ViewCall {
    QString path{};
    QString view{};
    QString kind = QStringLiteral("sheet");      // or page
    QList<std::pair<QString, QString>> fields{}; // filled in before the presses
    QStringList presses{};                       // none: the call is made on opening
    QString failed{};
    QString done{};
    QString doneView{};
    bool readsBody = true;       // see Probe
    bool successIsFinal = false; // see Probe
    bool connected = false;      // made with the tunnel up
};

const QMap<QString, ViewCall>& viewCalls()
{
    const QString newPassword = QStringLiteral("changed-Fault-Pass-9");
    static const QMap<QString, ViewCall> calls{
        {QStringLiteral("devices list"),
         {.path = QStringLiteral("/api/v1/devices"),
          .view = QStringLiteral("DevicesSheet"),
          .failed = QStringLiteral("devices_load_error"),
          .done = QStringLiteral("devices_empty")}},
        {QStringLiteral("unlinking this device"),
         {.path = QStringLiteral("/api/v1/devices/unlink"),
          .view = QStringLiteral("DevicesSheet"),
          .presses = {QStringLiteral("devices_unlink_button"), QStringLiteral("devices_unlink_confirm")},
          .failed = QStringLiteral("devices_unlink_error"),
          .done = QStringLiteral("devices_unlinked"),
          .successIsFinal = true,
          .connected = true}},
        {QStringLiteral("two-factor status"),
         {.path = QStringLiteral("/api/v1/auth/2fa/status"),
          .view = QStringLiteral("SecuritySheet"),
          .failed = QStringLiteral("security_error"),
          .done = QStringLiteral("security_two_factor_row")}},
        {QStringLiteral("two-factor enrolment"),
         {.path = QStringLiteral("/api/v1/auth/2fa/enroll-start"),
          .view = QStringLiteral("TwoFactorSheet"),
          .presses = {QStringLiteral("two_factor_setup")},
          .failed = QStringLiteral("two_factor_idle_error"),
          .done = QStringLiteral("two_factor_secret")}},
        {QStringLiteral("password change"),
         {.path = QStringLiteral("/api/v1/auth/change-password"),
          .view = QStringLiteral("ChangePasswordSheet"),
          .fields = {{QStringLiteral("change_password_current"), FaultFixture::password},
                     {QStringLiteral("change_password_new"), newPassword},
                     {QStringLiteral("change_password_confirm"), newPassword}},
          .presses = {QStringLiteral("change_password_submit")},
          .failed = QStringLiteral("change_password_error"),
          .doneView = QStringLiteral("AuthPage"),
          .readsBody = false,
          .successIsFinal = true}},
        {QStringLiteral("account deletion"),
         {.path = QStringLiteral("/api/v1/auth/delete-account"),
          .view = QStringLiteral("DeleteAccountSheet"),
          .fields = {{QStringLiteral("delete_password_field"), FaultFixture::password}},
          .presses = {QStringLiteral("delete_submit"), QStringLiteral("delete_confirm_confirm")},
          .failed = QStringLiteral("delete_error"),
          .doneView = QStringLiteral("AuthPage"),
          .readsBody = false,
          .successIsFinal = true}},
        {QStringLiteral("support request"),
         {.path = QStringLiteral("/api/v1/support"),
          .view = QStringLiteral("HelpSupportPage"),
          .kind = QStringLiteral("page"),
          .fields = {{QStringLiteral("helpSupportDescriptionField"), QStringLiteral("The tunnel drops.")},
                     {QStringLiteral("helpSupportEmailField"), QStringLiteral("reply@example.test")}},
          .presses = {QStringLiteral("helpSupportSendButton")},
          .failed = QStringLiteral("helpSupportErrorText"),
          .done = QStringLiteral("helpSupportSentBanner"),
          .readsBody = false}},
    };
    return calls;
}

} // namespace

class TestE2eFaultsSignedIn : public FaultFixture {
    Q_OBJECT

    bool statusBecomes(const QString& title)
    {
        return InspectorClient::waitFor(
            [&] { return textOf(app(), QStringLiteral("home_status_label")) == title; }, stepDeadlineMs);
    }

    bool shows(const QString& name)
    {
        const QJsonObject item = app().find(name);
        return item.value(QStringLiteral("visible")).toBool() &&
               item.value(QStringLiteral("enabled")).toBool();
    }

    // Presses connect whenever the home screen offers it, until the tunnel is up: the first presses
    // may still meet a core or a backend that is only coming back.
    bool connectsAgain(int deadlineMs)
    {
        return InspectorClient::waitFor(
            [&] {
                const QString status = textOf(app(), QStringLiteral("home_status_label"));
                if (status == connectedTitle)
                    return true;
                if (app().topPage() == QLatin1String("VpnHomePage") && status == disconnectedTitle &&
                    shows(QStringLiteral("home_connect_button")))
                    app().click(QStringLiteral("home_connect_button"));
                return false;
            },
            deadlineMs);
    }

    // A call the signed-in app makes and how the user sees it end: `make` makes it as the user would,
    // `failed` and `done` read what the view shows, `leave` goes back to where `make` starts.
    struct Probe {
        QString path;
        std::function<bool()> make;
        std::function<bool()> failed;
        std::function<bool()> done;
        std::function<bool()> leave;
        // False where a success status is the whole answer: a truncated body under it still succeeds.
        bool readsBody = true;
        // A success changes what the next try would meet (a changed password ends the session, an
        // unlinked device has nothing left to unlink): it is tried once, after every fault.
        bool successIsFinal = false;
    };

    // Every kind of fault on the probe's call in turn, in one session: the failure shows, the app
    // keeps the session and works once the backend answers again. A refused session comes last and
    // ends it.
    void everyFaultOn(const Probe& probe)
    {
        const QString token = storedToken();
        QVERIFY(!token.isEmpty());
        for (const QString& kind : faultKinds) {
            const QByteArray what = kind.toUtf8();
            const bool succeeds = kind == QLatin1String("truncated") && !probe.readsBody;
            if (probe.successIsFinal && (succeeds || kind == QLatin1String("invalid_auth")))
                continue;
            injectFault(kind, probe.path);
            if (kind == QLatin1String("invalid_auth")) {
                // The session may end before the view has settled: only where it ends counts.
                probe.make();
                QVERIFY2(onlyPage(app(), QStringLiteral("AuthPage")), what);
                QVERIFY2(InspectorClient::waitFor([&] { return storedToken().isEmpty(); }), what);
                return;
            }
            QVERIFY2(probe.make(), what);
            QVERIFY2(InspectorClient::waitFor(succeeds ? probe.done : probe.failed), what);
            QVERIFY2(stack->appRunning(), what);
            QCOMPARE(storedToken(), token);
            clearFaults();
            if (!succeeds && !probe.successIsFinal) {
                QVERIFY2(probe.leave() && probe.make(), what);
                QVERIFY2(InspectorClient::waitFor(probe.done), what);
            }
            QVERIFY2(probe.leave(), what);
        }
        if (probe.successIsFinal) {
            QVERIFY(probe.make());
            QVERIFY(InspectorClient::waitFor(probe.done));
        }
    }

    // Opens the view and makes its call; the view is on top afterwards.
    bool openAndCall(const ViewCall& call)
    {
        if (!ok(app().request({{QStringLiteral("cmd"), QStringLiteral("push")},
                               {QStringLiteral("type"), call.view},
                               {QStringLiteral("kind"), call.kind}})) ||
            !topPageIs(app(), call.view))
            return false;
        for (const auto& [field, text] : call.fields)
            if (!ok(app().type(field, text)))
                return false;
        for (const QString& press : call.presses)
            if (!InspectorClient::waitFor([&] { return shows(press); }) || !ok(app().click(press)))
                return false;
        return true;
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

private Q_SLOTS:
    void init() { startStack(); }
    void cleanup() { stopStack(); }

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
        QVERIFY(connectsAgain(stepDeadlineMs));
    }

    // Connecting while the credential call misbehaves: still on the home screen, not connected, the
    // session kept; connecting works once the backend answers again. A refused sign-in ends the
    // session instead: back to sign-in, the stored token gone.
    void credentialFaults_data() { addFaultKindRows(); }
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
        QVERIFY(connectsAgain(2 * stepDeadlineMs));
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
        if (view.connected) {
            QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
            QVERIFY(statusBecomes(connectedTitle));
        }
        everyFaultOn({view.path, [&] { return openAndCall(view); },
                      [&] {
                          return app().isVisible(view.failed) && !textOf(app(), view.failed).isEmpty() &&
                                 app().topPage() == view.view;
                      },
                      [&] {
                          return view.doneView.isEmpty() ? shows(view.done) && !app().isVisible(view.failed)
                                                         : app().pages() == QStringList{view.doneView};
                      },
                      [&] { return backHome(); }, view.readsBody, view.successIsFinal});
    }

    // Turning two-factor sign-in on, then off again, while each call misbehaves: the sheet stays with
    // its message, and once the backend answers the authenticator's code is taken. Each code is for a
    // later step of the backend's clock, so that none is refused as used before.
    void twoFactorOnAndOffFaults()
    {
        QVERIFY(!signUpAndReachHome(app(), *backend, email, password).isEmpty());
        QByteArray key;
        const auto nextCode = [&] {
            return totp(key, serverNow(backend->call("POST", QStringLiteral("/dev/clock"),
                                                     {{"advance_seconds", 30}})));
        };
        const auto press = [&](const QString& name) {
            return InspectorClient::waitFor([&] { return shows(name); }) && ok(app().click(name));
        };
        // As a user gets there: the security sheet tells the two-factor sheet whether it is on.
        const auto openSheet = [&] {
            return ok(app().request({{QStringLiteral("cmd"), QStringLiteral("push")},
                                     {QStringLiteral("type"), QStringLiteral("SecuritySheet")},
                                     {QStringLiteral("kind"), QStringLiteral("sheet")}})) &&
                   press(QStringLiteral("security_two_factor_row")) &&
                   topPageIs(app(), QStringLiteral("TwoFactorSheet"));
        };
        const auto failedWith = [&](const QString& name) {
            return app().isVisible(name) && !textOf(app(), name).isEmpty() &&
                   app().topPage() == QLatin1String("TwoFactorSheet");
        };
        const auto leave = [&] { return backHome(); };

        // Each try enrols afresh, with a new secret.
        everyFaultOn({QStringLiteral("/api/v1/auth/2fa/enroll-verify"),
                      [&] {
                          if (!openSheet() || !press(QStringLiteral("two_factor_setup")) ||
                              !InspectorClient::waitFor(
                                  [&] { return app().isVisible(QStringLiteral("two_factor_secret")); }))
                              return false;
                          key = base32Decode(textOf(app(), QStringLiteral("two_factor_secret")));
                          return ok(app().type(QStringLiteral("two_factor_code_field"), nextCode())) &&
                                 press(QStringLiteral("two_factor_verify"));
                      },
                      [&] { return failedWith(QStringLiteral("two_factor_error")); },
                      [&] { return shows(QStringLiteral("two_factor_turn_off")); }, leave, false, true});
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(leave());

        everyFaultOn(
            {QStringLiteral("/api/v1/auth/2fa/disable"),
             [&] {
                 return openSheet() && press(QStringLiteral("two_factor_turn_off")) &&
                        InspectorClient::waitFor(
                            [&] { return shows(QStringLiteral("two_factor_disable_code_field")); }) &&
                        ok(app().type(QStringLiteral("two_factor_disable_code_field"), nextCode())) &&
                        press(QStringLiteral("two_factor_disable_submit"));
             },
             [&] { return failedWith(QStringLiteral("two_factor_disable_error")); },
             [&] { return shows(QStringLiteral("two_factor_setup")); }, leave, false, true});
    }

    // The same for what the home sheet's AI and skills tabs read each time they are shown, with the
    // user's AI server ready: the tab says what it could not read and offers the way to try again.
    void homeTabFaults_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("failed");
        QTest::addColumn<QString>("done");
        QTest::newRow("AI server status")
            << QStringLiteral("/api/v1/ai/status") << QStringLiteral("home_ai_tab")
            << QStringLiteral("ai_reserve_card") << QStringLiteral("ai_assistant_tile");
        QTest::newRow("weekly usage")
            << QStringLiteral("/api/v1/ai/usage/weekly") << QStringLiteral("home_ai_tab") << QString()
            << QStringLiteral("ai_usage_cost");
        QTest::newRow("skills catalogue")
            << QStringLiteral("/api/v1/ai/skills/catalog") << QStringLiteral("home_skills_tab")
            << QStringLiteral("skills_load_error") << QStringLiteral("skills_search_field");
    }
    void homeTabFaults()
    {
        QFETCH(QString, path);
        QFETCH(QString, tab);
        QFETCH(QString, failed);
        QFETCH(QString, done);
        const QString token = signUpAndReachHome(app(), *backend, email, password);
        QVERIFY(!token.isEmpty());
        QVERIFY(backend->createReadyAiServer(token));
        QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
        QVERIFY(statusBecomes(connectedTitle));

        const QString metricsTab = QStringLiteral("home_metrics_tab");
        // A tab reads afresh each time it is shown: another tab first.
        const auto show = [&] {
            return openHomeTab(app(), metricsTab, metricsTab) && openHomeTab(app(), tab, tab);
        };
        // Usage that could not be read says so in the card's line.
        const auto hasFailed = [&] {
            return failed.isEmpty() ? textOf(app(), QStringLiteral("ai_usage_requests")) ==
                                          QLatin1String("Usage unavailable")
                                    : app().isVisible(failed);
        };
        everyFaultOn({path, show, hasFailed, [&] { return app().isVisible(done); },
                      [&] { return openHomeTab(app(), metricsTab, metricsTab); }});
    }
};

QTEST_GUILESS_MAIN(TestE2eFaultsSignedIn)
#include "tst_e2e_faults_signed_in.moc"
