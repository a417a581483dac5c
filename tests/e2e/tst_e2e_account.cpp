// The account sheets on the real program against the stand-ins: two-factor turned on from the code
// the sheet shows (its QR code read back by an independent reader), a sign-in with it, and turned
// off; a password change and a sign-in with the new one; the devices sheet and unlinking while
// connected; and deleting the account, with a wrong password first.

#include "e2e_flows.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <QUrlQuery>

using namespace e2e;

namespace {
// The home status label's title in each tunnel state; statusBecomes() waits for one of them.
const QString connectedTitle = QStringLiteral("CONNECTION SECURED");
const QString disconnectedTitle = QStringLiteral("SECURE YOUR CONNECTION");

// What an independent QR reader finds in a picture; empty when nothing.
QString decodeQr(const QString& png)
{
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), png});
    // If zbarimg does not finish within the step deadline, or finds no code, the result is empty.
    // The screenshot loop in twoFactorOnSignInOff treats that as not yet readable and tries again.
    if (!zbar.waitForFinished(stepDeadlineMs))
        return {};
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

// Whether the session keyring holds an entry for `key` (the app shares the test's bus session).
// Whether this stack's app holds `key` in the keyring. The keyring is shared by the tests running
// at the same time; each stack's app files its secrets under the stack's own service name.
bool keyringHolds(const E2eStack& stack, const QString& key)
{
    QProcess tool;
    // The search matches the stack's channel prefix as the server attribute and the key as the
    // user attribute together, so an entry filed by another stack's app does not count.
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"),
                stack.channelPrefix(), QStringLiteral("user"), key});
    tool.waitForFinished(stepDeadlineMs);
    // Both output streams are searched, so the match does not depend on which stream the attribute
    // line is printed to.
    const QString out = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    return out.contains(QStringLiteral("attribute.user = ") + key);
}
} // namespace

// Each test gets a fresh stack on the real core (default Options) and a fresh account already
// signed up and on the home page. init() and cleanup() bracket every test, so no test depends on
// another's state.
class TestE2eAccount : public QObject {
    Q_OBJECT

    std::unique_ptr<E2eStack> stack;
    std::unique_ptr<BackendClient> backend;
    QString email;
    // The password used at sign-up in init(). changePasswordThenSignInWithTheNewOne never updates
    // it, so it still holds the old password when the sign-in is expected to fail.
    QString password = QStringLiteral("account-Password-1");

    InspectorClient& app() { return stack->inspector(); }
    bool visible(const char* name) { return app().isVisible(QLatin1String(name)); }
    bool waitVisible(const char* name, int deadlineMs = stepDeadlineMs)
    {
        return InspectorClient::waitFor([&] { return visible(name); }, deadlineMs);
    }
    // Waits for the control to become visible before clicking; false if it never appears within
    // the step deadline or the click reply is not ok.
    bool press(const char* name) { return waitVisible(name) && ok(app().click(QLatin1String(name))); }
    bool escape()
    {
        // Escape closes the top sheet; the tests use it to step back one sheet at a time, checking
        // the page after each step.
        return ok(app().request({{QStringLiteral("cmd"), QStringLiteral("key")},
                                 {QStringLiteral("key"), QStringLiteral("Escape")}}));
    }
    QString status() { return textOf(app(), QStringLiteral("home_status_label")); }
    bool statusBecomes(const QString& title)
    {
        return InspectorClient::waitFor([&] { return status() == title; });
    }
    // Moves the backend's clock forward and returns its new time. Each later code is computed from
    // that time, so every code typed belongs to a later 30-second TOTP step than the one already
    // used.
    qint64 advanceServerClock(int seconds)
    {
        return serverNow(backend->call("POST", QStringLiteral("/dev/clock"), {{"advance_seconds", seconds}}));
    }

    bool openProfileRow(const char* row, const QString& sheet)
    {
        return press("homeProfileButton") && topPageIs(app(), QStringLiteral("ProfileSheet")) && press(row) &&
               topPageIs(app(), sheet);
    }
    bool openTwoFactorSheet()
    {
        // The row is pressed only once the find reply reports it enabled, because press() waits
        // for visibility alone.
        return openProfileRow("profile_security_row", QStringLiteral("SecuritySheet")) &&
               InspectorClient::waitFor([&] {
                   return app()
                       .find(QStringLiteral("security_two_factor_row"))
                       .value(QStringLiteral("enabled"))
                       .toBool();
               }) &&
               press("security_two_factor_row") && topPageIs(app(), QStringLiteral("TwoFactorSheet"));
    }

private Q_SLOTS:
    void init()
    {
        E2eStack::Options options;
        const QString error = bringUpStack(stack, backend, options);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        email = uniqueEmail("account");
        QVERIFY(!signUpAndReachHome(app(), *backend, email, password).isEmpty());
    }

    void cleanup() { reportAndStop(stack, backend); }

    void twoFactorOnSignInOff()
    {
        QVERIFY(openTwoFactorSheet());
        QVERIFY(press("two_factor_setup"));
        QVERIFY(waitVisible("two_factor_secret"));
        // The sheet shows the secret in groups separated by spaces; removing them gives the base32
        // text that the QR code must carry. 16 base32 characters hold at least 80 bits.
        const QString secret = textOf(app(), QStringLiteral("two_factor_secret")).remove(QLatin1Char(' '));
        QVERIFY(secret.size() >= 16);

        // The QR code on the screen reads back as the enrolment address of that very secret.
        const QString shot = stack->folder() + QStringLiteral("/tmp/two-factor.png");
        // The screenshot is taken again until the reader finds a code in it, so a QR code not yet
        // drawn on an early frame does not fail the test.
        QVERIFY(InspectorClient::waitFor([&] {
            return ok(app().request({{QStringLiteral("cmd"), QStringLiteral("screenshot")},
                                     {QStringLiteral("path"), shot}})) &&
                   !decodeQr(shot).isEmpty();
        }));
        const QUrl uri(decodeQr(shot));
        QCOMPARE(uri.scheme(), QStringLiteral("otpauth"));
        // The otpauth address must carry exactly the secret shown on screen as its secret query
        // item, and the account email in its label path.
        QCOMPARE(QUrlQuery(uri).queryItemValue(QStringLiteral("secret")), secret);
        QVERIFY(uri.path().contains(email));
        QFile::remove(shot);

        // A wrong code is refused on the sheet; the one the authenticator would show is taken.
        const QByteArray key = base32Decode(secret);
        // Codes are computed from the backend's clock, not the machine's, because that clock is
        // the one /dev/clock moves.
        qint64 now = serverNow(backend->call("GET", QStringLiteral("/dev/clock")));
        const QString good = totp(key, now);
        // The wrong code is 000000 unless that happens to be the right one, in which case it is
        // 111111; the refusal therefore never depends on chance.
        QVERIFY(ok(app().type(QStringLiteral("two_factor_code_field"), good == QLatin1String("000000")
                                                                           ? QStringLiteral("111111")
                                                                           : QStringLiteral("000000"))));
        QVERIFY(press("two_factor_verify"));
        QVERIFY(InspectorClient::waitFor([&] {
            return textOf(app(), QStringLiteral("two_factor_error")) ==
                   QStringLiteral("That code is incorrect or expired. Try again.");
        }));
        // After the refusal the QR code is still shown, so setup is still open; after the right
        // code the turn-off button appears and the QR code is gone.
        QVERIFY(visible("two_factor_qr"));
        QVERIFY(ok(app().type(QStringLiteral("two_factor_code_field"), good)));
        QVERIFY(press("two_factor_verify"));
        QVERIFY(waitVisible("two_factor_turn_off"));
        QVERIFY(!visible("two_factor_qr"));

        // Back on the security sheet, the row says it is on.
        QVERIFY(escape());
        QVERIFY(topPageIs(app(), QStringLiteral("SecuritySheet")));
        QVERIFY(InspectorClient::waitFor([&] {
            return textOf(app(), QStringLiteral("security_two_factor_row_value")) == QStringLiteral("On");
        }));
        QVERIFY(escape());
        QVERIFY(topPageIs(app(), QStringLiteral("ProfileSheet")));

        // Sign out, then in again with the next code.
        QVERIFY(press("profile_sign_out"));
        QVERIFY(onlyPage(app(), QStringLiteral("AuthPage")));
        QVERIFY(waitVisible("auth_submit_button"));
        QVERIFY(submitSignIn(app(), email, password));
        QVERIFY(topPageIs(app(), QStringLiteral("TwoFactorLoginPage")));
        // Same key, clock 30 s later: the next step's code, not the one just spent turning
        // two-factor on.
        now = advanceServerClock(30);
        QVERIFY(ok(app().type(QStringLiteral("twoFactorCodeField"), totp(key, now))));
        QVERIFY(press("twoFactorSubmit"));
        QVERIFY(onlyPage(app(), QStringLiteral("VpnHomePage")));

        // Turn it off: the first press only asks for a code.
        QVERIFY(openTwoFactorSheet());
        QVERIFY(press("two_factor_turn_off"));
        QVERIFY(waitVisible("two_factor_disable_code_field"));
        now = advanceServerClock(30);
        // Another 30 s, so this code differs from the one used to sign in.
        QVERIFY(ok(app().type(QStringLiteral("two_factor_disable_code_field"), totp(key, now))));
        QVERIFY(press("two_factor_disable_submit"));
        QVERIFY(waitVisible("two_factor_setup"));
        QVERIFY(escape());
        QVERIFY(InspectorClient::waitFor([&] {
            return textOf(app(), QStringLiteral("security_two_factor_row_subtitle"))
                .startsWith(QStringLiteral("Off"));
        }));
    }

    void changePasswordThenSignInWithTheNewOne()
    {
        const QString fresh = QStringLiteral("changed-Password-2");
        QVERIFY(openProfileRow("profile_security_row", QStringLiteral("SecuritySheet")));
        QVERIFY(press("security_change_password_row"));
        QVERIFY(topPageIs(app(), QStringLiteral("ChangePasswordSheet")));
        // A wrong current password: the message, and the sheet stays.
        QVERIFY(
            ok(app().type(QStringLiteral("change_password_current"), QStringLiteral("not-the-Password"))));
        QVERIFY(ok(app().type(QStringLiteral("change_password_new"), fresh)));
        QVERIFY(ok(app().type(QStringLiteral("change_password_confirm"), fresh)));
        QVERIFY(press("change_password_submit"));
        QVERIFY(InspectorClient::waitFor([&] {
            return textOf(app(), QStringLiteral("change_password_error_text")) ==
                   QStringLiteral("Old password is incorrect.");
        }));
        QCOMPARE(app().topPage(), QStringLiteral("ChangePasswordSheet"));

        // Only the current-password field is typed again; the new and confirm fields keep the
        // fresh password from the first try.
        QVERIFY(ok(app().type(QStringLiteral("change_password_current"), password)));
        QVERIFY(press("change_password_submit"));
        // A successful change signs the app out. The old password must then fail, and the new one,
        // typed into the same form, must get in.
        QVERIFY(onlyPage(app(), QStringLiteral("AuthPage")));
        QVERIFY(waitVisible("auth_submit_button"));
        QVERIFY(submitSignIn(app(), email, password));
        QVERIFY(InspectorClient::waitFor([&] { return visible("authErrorText"); }));
        QVERIFY(ok(app().type(QStringLiteral("auth_password_field"), fresh)));
        QVERIFY(press("auth_submit_button"));
        QVERIFY(onlyPage(app(), QStringLiteral("VpnHomePage")));
    }

    // Unlinking this device while connected ends the tunnel: after both sheets close, the status
    // returns to disconnected and only the home page is left.
    void devicesListThisDeviceAndUnlinkWhileConnected()
    {
        QVERIFY(statusBecomes(disconnectedTitle));
        QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
        QVERIFY(statusBecomes(connectedTitle));

        QVERIFY(openProfileRow("profile_devices_row", QStringLiteral("DevicesSheet")));
        QVERIFY(waitVisible("devices_this_device"));
        // A new account starts with this one Linux device listed and 3 unlinks for the month; one
        // unlink takes the counter to 2.
        QVERIFY(textOf(app(), QStringLiteral("devices_subtitle")).startsWith(QStringLiteral("1 of 2")));
        QCOMPARE(textOf(app(), QStringLiteral("devices_row_label_0")), QStringLiteral("Linux"));
        QCOMPARE(textOf(app(), QStringLiteral("devices_unlinks_left")),
                 QStringLiteral("3 unlinks left this month"));

        QVERIFY(press("devices_unlink_button"));
        QVERIFY(press("devices_unlink_confirm"));
        QVERIFY(waitVisible("devices_unlinked"));
        QVERIFY(waitVisible("devices_empty"));
        QCOMPARE(textOf(app(), QStringLiteral("devices_unlinks_left")),
                 QStringLiteral("2 unlinks left this month"));
        QVERIFY(escape());
        QVERIFY(escape());
        QVERIFY(statusBecomes(disconnectedTitle));
        QCOMPARE(app().pages(), QStringList{QStringLiteral("VpnHomePage")});

        // Connecting again links the device again.
        QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
        QVERIFY(statusBecomes(connectedTitle));
    }

    void unlinkLimitIsShown()
    {
        QVERIFY(statusBecomes(disconnectedTitle));
        QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
        QVERIFY(statusBecomes(connectedTitle));
        // unlinks_used is set to 2 before the sheet opens, so the sheet loads with one unlink
        // left. Raising it to 3 afterwards makes the refusal come from the backend rather than
        // from the sheet's own count.
        QCOMPARE(
            backend->call("POST", QStringLiteral("/dev/account"), {{"email", email}, {"unlinks_used", 2}})
                .status,
            200);
        QVERIFY(openProfileRow("profile_devices_row", QStringLiteral("DevicesSheet")));
        QVERIFY(waitVisible("devices_this_device"));
        // The last unlink of the month is spent elsewhere meanwhile: the backend refuses.
        QCOMPARE(
            backend->call("POST", QStringLiteral("/dev/account"), {{"email", email}, {"unlinks_used", 3}})
                .status,
            200);
        QVERIFY(press("devices_unlink_button"));
        QVERIFY(press("devices_unlink_confirm"));
        QVERIFY(InspectorClient::waitFor([&] {
            return textOf(app(), QStringLiteral("devices_unlink_error_text")) ==
                   QStringLiteral(
                       "You've reached the device-unlink limit for this month. Please try again next month.");
        }));
        // After the refusal the device stays listed, and once the sheets close the tunnel is still
        // up.
        QVERIFY(visible("devices_this_device"));
        QVERIFY(escape());
        QVERIFY(escape());
        QCOMPARE(status(), connectedTitle);
    }

    void deleteWithWrongThenRightPassword()
    {
        // The token must be in the keyring first, so that its later absence shows the deletion
        // removed it.
        QVERIFY(keyringHolds(*stack, QStringLiteral("auth_token")));
        QVERIFY(press("homeProfileButton"));
        QVERIFY(topPageIs(app(), QStringLiteral("ProfileSheet")));
        QVERIFY(press("profile_delete_account"));
        QVERIFY(topPageIs(app(), QStringLiteral("DeleteAccountSheet")));
        QVERIFY(visible("delete_warning"));

        QVERIFY(ok(app().type(QStringLiteral("delete_password_field"), QStringLiteral("wrong-Password-9"))));
        QVERIFY(press("delete_submit"));
        // Each submit is followed by a confirmation step before the request is made.
        QVERIFY(press("delete_confirm_confirm"));
        QVERIFY(InspectorClient::waitFor([&] {
            return textOf(app(), QStringLiteral("delete_error")) == QStringLiteral("Password is incorrect.");
        }));
        QCOMPARE(app().topPage(), QStringLiteral("DeleteAccountSheet"));

        QVERIFY(ok(app().type(QStringLiteral("delete_password_field"), password)));
        QVERIFY(press("delete_submit"));
        QVERIFY(press("delete_confirm_confirm"));
        QVERIFY(onlyPage(app(), QStringLiteral("AuthPage")));
        // Polled rather than checked once, since the page may change before the keyring entry is
        // gone.
        QVERIFY(
            InspectorClient::waitFor([&] { return !keyringHolds(*stack, QStringLiteral("auth_token")); }));
        // The account is gone at the backend too.
        QVERIFY(submitSignIn(app(), email, password));
        QVERIFY(InspectorClient::waitFor([&] { return visible("authErrorText"); }));
        // A later start begins signed out.
        stack->stopApp();
        // The app restarts with every store of the stack kept, so starting on the sign-in page
        // shows that no session survived on disk. startDeadlineMs allows a full start rather than
        // a single step.
        QVERIFY2(stack->startApp().isEmpty(), "the app did not start again");
        QVERIFY(onlyPage(app(), QStringLiteral("AuthPage"), startDeadlineMs));
    }
};

// The test process itself needs only an event loop; the app it drives is a separate process.
QTEST_GUILESS_MAIN(TestE2eAccount)
#include "tst_e2e_account.moc"
