/*
 * Drives the sign-in page controller against a fake native channel, in-memory stores and a
 * recording URL opener. It checks what the form shows, which requests go out and where navigation
 * leads. initTestCase installs the English catalogue and hands the fakes to the process-wide
 * accessors once. Before each test, init resets app state, the device secret, the stores, the
 * recorded calls and the notices. After each test, cleanup waits until no detached task is
 * running. Each test builds a fresh controller through page() and queues canned channel replies
 * before submitting. It then reads the controller's properties, the recorded requests and the
 * navigator's stack.
 */
#include "base/async.h"
#include "base/build_settings.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "pages/auth_page.h"
#include "platform/url_opener.h"
#include "services/api_clients.h"
#include "services/app_state.h"
#include "services/auth_service.h"
#include "support/fake_native_channel.h"
#include "support/fake_stores.h"
#include "support/jwt_token.h"
#include "support/navigation_policy.h"
#include "support/qcoro_test.h"

#include <QCborMap>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>
#include <QTranslator>

namespace {
// Stands in for the shared opener. It keeps every URL it is asked to open, in order, and reports
// success as the succeeds flag says. The legal-link tests use it to check both the address and the
// failure notice.
class RecordingUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override
    {
        opened << url;
        return succeeds;
    }
    QList<QUrl> opened;
    // init sets this back to true before each test; legalLinks sets it to false to make opening
    // fail.
    bool succeeds = true;
};
} // namespace

// Owns the fakes for every test. The same instances are handed to the shared accessors once, so
// each test clears their contents instead of replacing them.
class TestAuthPage : public QObject {
    Q_OBJECT

    // Where a sign-in or the end of a session leads, as the application root installs it.
    const std::unique_ptr<NavigationPolicy> policy = navigationPolicy();

    // Lets error ids read as the English sentences that the rows compare against.
    // refusalReadsInTheUsersLanguage swaps it out for the length of that test.
    QTranslator english;
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<InMemoryPreferenceStore> prefs = std::make_shared<InMemoryPreferenceStore>();
    // Records every native call and answers it from queued results, hangs, errors or a handler.
    // Both the shared channel and the client built in page() lead here.
    std::shared_ptr<FakeNativeChannel> core = std::make_shared<FakeNativeChannel>();
    std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
    // Navigator entry id of the current controller, set anew by each page() call.
    int signInEntry = 0;

    // Resets the navigator stack to a single sign-in entry and binds a new controller to that
    // entry's id. Each test therefore starts from one screen, and any push lands above it. The
    // service the controller gets talks to the fake channel and keeps tokens in the in-memory
    // store.
    std::unique_ptr<AuthPageController> page()
    {
        signInEntry = Navigator::instance()->replaceAll(QStringLiteral("AuthPage"));
        auto ctl = std::make_unique<AuthPageController>(
            std::make_shared<AuthService>(HTTPClient(core, 1), store.get()));
        ctl->setEntryId(signInEntry);
        return ctl;
    }

    // Collects, in call order, the JSON body of each recorded httpRequest whose path matches
    // exactly. A body that is not a JSON object yields an empty object, so the list size still
    // counts requests.
    QList<QJsonObject> bodiesSentTo(const QString& path) const
    {
        QList<QJsonObject> bodies;
        for (const auto& call : core->callsOf(QStringLiteral("httpRequest"))) {
            const QCborMap record = call.args.toMap();
            if (record.value(QStringLiteral("path")).toString() == path)
                bodies
                    << QJsonDocument::fromJson(record.value(QStringLiteral("body")).toByteArray()).object();
        }
        return bodies;
    }

    // Sets all three fields. The confirmation defaults to empty: login rows expect no confirm
    // error for it, and registration rows report it as missing.
    static void fill(AuthPageController& ctl, const QString& email, const QString& password,
                     const QString& confirm = {})
    {
        ctl.setEmail(email);
        ctl.setPassword(password);
        ctl.setConfirmPassword(confirm);
    }

private Q_SLOTS:
    // Runs once. Loading the catalogue must succeed, otherwise every text comparison would see raw
    // ids. The fakes are shared only here, which is why init clears them instead of making new
    // ones.
    void initTestCase()
    {
        QVERIFY(english.load(QStringLiteral(":/i18n/zembrio_en.qm")));
        QCoreApplication::installTranslator(&english);
        SecureStore::setShared(store);
        PreferenceStore::setShared(prefs);
        NativeApiClient::setSharedChannel(core);
        UrlOpener::setShared(opener);
    }

    // Waits, within QTRY's timeout, until no detached task is still running. This keeps a request
    // started by one test, such as forgotPassword's, from recording calls or navigating during the
    // next.
    void cleanup() { QTRY_COMPARE(detachedTasksRunning(), 0); }

    // Restores a signed-out state that has a device secret. The handler is cleared so that queued
    // results, not a leftover handler, answer requests. The opener succeeds again by default, and
    // any notice left by the last test is dismissed.
    void init()
    {
        AppState::instance().reset();
        AppState::instance().deviceAuth = QStringLiteral("device-secret");
        store->values.clear();
        core->clearCalls();
        core->setHandler({});
        opener->opened.clear();
        opener->succeeds = true;
        Notices::instance()->dismiss();
    }

    // Field rules, checked on submit only; nothing is sent while a field is invalid.
    void validation_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<QString>("confirmError");

        // An empty expected error means that field shows no error after submitting.
        QTest::newRow("login, all empty") << false << ""
                                          << ""
                                          << ""
                                          << "Email is required"
                                          << "Password is required"
                                          << "";
        // An email of blanks only counts as empty, so it is trimmed before the required check. A
        // one-character password fails the length rule, not the required rule.
        QTest::newRow("login, blanks only") << false << "   "
                                            << "x"
                                            << ""
                                            << "Email is required"
                                            << "Minimum 8 characters"
                                            << "";
        QTest::newRow("login, no at sign") << false << "ann.example.com"
                                           << "12345678"
                                           << ""
                                           << "Enter a valid email"
                                           << ""
                                           << "";
        // A short address that contains an at sign passes the email rule; only the password fails
        // here.
        QTest::newRow("login, seven characters") << false << "a@b"
                                                 << "1234567"
                                                 << ""
                                                 << ""
                                                 << "Minimum 8 characters"
                                                 << "";
        // In register mode the length rule still applies. A confirmation that matches the short
        // password gives no confirm error.
        QTest::newRow("register, seven characters") << true << "a@b"
                                                    << "1234567"
                                                    << "1234567"
                                                    << ""
                                                    << "Minimum 8 characters"
                                                    << "";
        QTest::newRow("register, no confirmation") << true << "a@b"
                                                   << "12345678"
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << "Please confirm your password";
        QTest::newRow("register, mismatch") << true << "a@b"
                                            << "12345678"
                                            << "12345679"
                                            << ""
                                            << ""
                                            << "Passwords do not match";
        // The password is not trimmed. A leading blank plus seven digits makes eight characters,
        // so the length rule passes, but the value differs from the confirmation.
        QTest::newRow("register, blanks count in the password") << true << "a@b"
                                                                << " 1234567"
                                                                << "1234567"
                                                                << ""
                                                                << ""
                                                                << "Passwords do not match";
    }
    void validation()
    {
        QFETCH(bool, registering);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, emailError);
        QFETCH(QString, passwordError);
        QFETCH(QString, confirmError);

        auto ctl = page();
        if (registering)
            ctl->toggleMode();
        fill(*ctl, email, password, confirm);
        // Typing alone shows nothing.
        QVERIFY(ctl->emailError().isEmpty() && ctl->passwordError().isEmpty());

        // Awaited so that validation, and any request it might start, is finished before the
        // errors are read.
        awaitTask(ctl->runSubmit());
        // Errors are held as catalogue ids. qtTrId turns each id into the installed English text,
        // and an empty id stays empty so that "no error" matches an empty column.
        const auto text = [](const QString& key) { return key.isEmpty() ? QString() : qtTrId(key.toUtf8()); };
        QCOMPARE(text(ctl->emailError()), emailError);
        QCOMPARE(text(ctl->passwordError()), passwordError);
        QCOMPARE(text(ctl->confirmError()), confirmError);
        // No native call of any kind was recorded, not just no HTTP call.
        QCOMPARE(core->calls().size(), 0);
        QVERIFY(!ctl->busy());
    }

    // What a refused or failed submission shows; the form stays usable with the typed values.
    void failures_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::addColumn<int>("status"); // 0: no reply from the core
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");

        // Both device codes read as the same sentence, whether they arrive on login or
        // registration and with 403 or 400.
        QTest::newRow("invalid_device") << false << 403 << QByteArray(R"({"error":"invalid_device"})")
                                        << "Device authentication failed. Restart the app.";
        QTest::newRow("missing_device") << true << 400 << QByteArray(R"({"error":"missing_device"})")
                                        << "Device authentication failed. Restart the app.";
        // The backend's own words go through the catalogue; what it has no text for reads as the
        // generic sentence, never as it came.
        QTest::newRow("wrong password")
            << false << 401 << QByteArray(R"({"error":"invalid email or password"})")
            << "Incorrect email or password.";
        QTest::newRow("address taken") << true << 409 << QByteArray(R"({"error":"email_already_registered"})")
                                       << "An account with this email already exists.";
        // This wording differs from the known "invalid email or password" text, so it falls
        // through to the generic sentence.
        QTest::newRow("unknown code") << false << 401 << QByteArray(R"({"error":"invalid credentials"})")
                                      << "Something went wrong. Please try again.";
        QTest::newRow("html 500") << false << 500 << QByteArray("<html>oops</html>")
                                  << "Something went wrong. Please try again.";
        QTest::newRow("no reply")
            << false << 0 << QByteArray()
            << "Network connection issue. Please check your connection and try again later.";
        // A 200 status is not enough on its own: a body that is not JSON still reads as the
        // generic failure.
        QTest::newRow("2xx without JSON")
            << false << 200 << QByteArray("not json") << "Something went wrong. Please try again.";
    }
    void failures()
    {
        QFETCH(bool, registering);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);

        // For status 0 a missing reply is queued instead of an envelope; the row expects the
        // network sentence for it.
        if (status == 0)
            core->pushMissing(QStringLiteral("httpRequest"));
        else
            core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(status, body)));
        // The reply is queued before the page exists, so the first request the page sends receives
        // it.
        auto ctl = page();
        if (registering)
            ctl->toggleMode();
        fill(*ctl, QStringLiteral("ann@example.com"), QStringLiteral("password1"),
             QStringLiteral("password1"));
        awaitTask(ctl->runSubmit());

        QCOMPARE(ctl->errorText(), error);
        QVERIFY(!ctl->busy());
        QCOMPARE(ctl->email(), QStringLiteral("ann@example.com"));
        QCOMPARE(ctl->password(), QStringLiteral("password1"));
        // The stack still holds only the sign-in entry: a failure neither navigates nor replaces
        // the page.
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("AuthPage")});
    }

    // A Persian user who types a wrong password reads Persian, not the backend's English.
    void refusalReadsInTheUsersLanguage()
    {
        // Fails at once if the Persian catalogue is not in the resources.
        QTranslator persian;
        QVERIFY(persian.load(QStringLiteral(":/i18n/zembrio_fa.qm")));
        // English is removed first so that no id can fall back to English text.
        QCoreApplication::removeTranslator(&english);
        QCoreApplication::installTranslator(&persian);
        // The guard puts English back even when a check returns early, so later tests still
        // compare English sentences.
        const auto restore = qScopeGuard([&] {
            QCoreApplication::removeTranslator(&persian);
            QCoreApplication::installTranslator(&english);
        });
        core->pushResult(QStringLiteral("httpRequest"),
                         QCborValue(envelope(401, R"({"error":"invalid email or password"})")));
        auto ctl = page();
        fill(*ctl, QStringLiteral("ann@example.com"), QStringLiteral("password1"));
        awaitTask(ctl->runSubmit());

        // The expected text is read from the Persian catalogue by id. The empty check proves the
        // id exists there, so the comparison cannot pass on two empty strings.
        const QString expected = persian.translate(nullptr, "errorInvalidCredentials");
        QVERIFY(!expected.isEmpty());
        QCOMPARE(ctl->errorText(), expected);
    }

    void noDeviceSecretSendsNothing()
    {
        // Without a device secret the page stops before any native call and shows its own
        // sentence.
        AppState::instance().deviceAuth.reset();
        auto ctl = page();
        fill(*ctl, QStringLiteral("ann@example.com"), QStringLiteral("password1"));
        awaitTask(ctl->runSubmit());
        QCOMPARE(ctl->errorText(), QStringLiteral("Device not ready. Restart the app and try again."));
        QCOMPARE(core->calls().size(), 0);
    }

    // The email is trimmed of its spaces and tab before sending, while the password keeps its
    // blanks. The single login request carries no totp_code, and the returned token lands in app
    // state.
    void signInEntersHomeWithTrimmedEmail()
    {
        core->pushResult(QStringLiteral("httpRequest"),
                         QCborValue(envelope(200, tokenReply(sessionToken()))));
        auto ctl = page();
        fill(*ctl, QStringLiteral("  ann@example.com \t"), QStringLiteral(" pass word "));
        awaitTask(ctl->runSubmit());

        const auto sent = bodiesSentTo(QStringLiteral("/api/v1/auth/login"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].value("email").toString(), QStringLiteral("ann@example.com"));
        QCOMPARE(sent[0].value("password").toString(), QStringLiteral(" pass word "));
        QVERIFY(!sent[0].contains("totp_code"));
        QCOMPARE(AppState::instance().authToken, sessionToken());
        // The home page replaces the stack instead of being pushed, so it is the only entry left.
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("VpnHomePage")});
    }

    void refusalsThatOpenAnotherScreen_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("props");

        const QString email = QStringLiteral("ann@example.com");
        // A 201 reply to registration opens the verify screen without asking it to send another
        // code.
        QTest::newRow("registered: code already sent")
            << true << 201 << QByteArray("{}") << "EmailVerifyPage"
            << QVariantMap{{"email", email}, {"purpose", "register"}, {"sendCodeOnOpen", false}};
        // A login refused as unverified opens the same screen with purpose register, and this time
        // it sends a fresh code on open.
        QTest::newRow("unverified: fresh code on open")
            << false << 403 << QByteArray(R"({"error":"email_not_verified"})") << "EmailVerifyPage"
            << QVariantMap{{"email", email}, {"purpose", "register"}, {"sendCodeOnOpen", true}};
        // The two-factor screen receives both the email and the typed password as properties.
        QTest::newRow("two-factor account")
            << false << 401 << QByteArray(R"({"error":"totp_required"})") << "TwoFactorLoginPage"
            << QVariantMap{{"email", email}, {"password", "password1"}};
    }
    void refusalsThatOpenAnotherScreen()
    {
        QFETCH(bool, registering);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, screen);
        QFETCH(QVariantMap, props);

        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(status, body)));
        auto ctl = page();
        if (registering)
            ctl->toggleMode();
        fill(*ctl, QStringLiteral("ann@example.com"), QStringLiteral("password1"),
             QStringLiteral("password1"));
        awaitTask(ctl->runSubmit());

        // The new screen is pushed above the sign-in entry; it does not replace it.
        QCOMPARE(Navigator::instance()->typeNames(), (QStringList{QStringLiteral("AuthPage"), screen}));
        QCOMPARE(Navigator::instance()->entries().last().properties, props);
        // Pushed over this page: coming back finds it not busy, the fields filled.
        QVERIFY(!ctl->busy());
        QVERIFY(ctl->errorText().isEmpty());
        QCOMPARE(ctl->password(), QStringLiteral("password1"));
    }

    void busyIgnoresASecondSubmit()
    {
        // The hang keeps the first request pending, so the page stays busy until releaseHangs
        // answers it.
        core->pushHang(QStringLiteral("httpRequest"));
        auto ctl = page();
        fill(*ctl, QStringLiteral("ann@example.com"), QStringLiteral("password1"));
        // submit is not awaited, unlike runSubmit; busy is already set when it returns.
        ctl->submit();
        QVERIFY(ctl->busy());
        ctl->submit();
        // The second submit, made while busy, sent nothing.
        QCOMPARE(core->callCount(QStringLiteral("httpRequest")), 1);
        // Released with a 400 whose code has no catalogue text, so the page ends on the generic
        // sentence.
        core->releaseHangs(QCborValue(envelope(400, R"({"error":"nope"})")));
        QTRY_VERIFY(!ctl->busy());
        QCOMPARE(ctl->errorText(), QStringLiteral("Something went wrong. Please try again."));
    }

    void toggleKeepsEmailAndPassword()
    {
        auto ctl = page();
        ctl->forgotPassword(); // puts a message in the error box
        QVERIFY(!ctl->errorText().isEmpty());
        ctl->toggleMode();
        fill(*ctl, QStringLiteral("ann@example.com"), QStringLiteral("password1"), QStringLiteral("other"));
        awaitTask(ctl->runSubmit());
        // The confirm error is kept as its catalogue id, compared here without translating.
        QCOMPARE(ctl->confirmError(), QStringLiteral("authPasswordsMismatch"));

        // Switching back to login clears the confirmation, its error and the message box; the
        // email and password stay.
        ctl->toggleMode();
        QVERIFY(!ctl->registerMode());
        QCOMPARE(ctl->email(), QStringLiteral("ann@example.com"));
        QCOMPARE(ctl->password(), QStringLiteral("password1"));
        QVERIFY(ctl->confirmPassword().isEmpty());
        QVERIFY(ctl->confirmError().isEmpty());
        QVERIFY(ctl->errorText().isEmpty());
        // Back in register mode the confirmation is still empty; the earlier value is not
        // restored.
        ctl->toggleMode();
        QVERIFY(ctl->registerMode());
        QVERIFY(ctl->confirmPassword().isEmpty());
    }

    void forgotPassword_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("sentEmail"); // empty: the code screen does not open

        // A blank-only email counts as empty: the page asks for it, sends nothing and stays put.
        QTest::newRow("empty") << "  "
                               << "Enter your email first."
                               << "";
        // The value is trimmed, and it is sent without any email format check.
        QTest::newRow("no at sign still opens") << " ann "
                                                << ""
                                                << "ann";
        QTest::newRow("address") << "ann@example.com"
                                 << ""
                                 << "ann@example.com";
    }
    void forgotPassword()
    {
        QFETCH(QString, email);
        QFETCH(QString, error);
        QFETCH(QString, sentEmail);

        // The request fails; the code screen opens regardless.
        core->setHandler([](QString, QCborValue) -> QCoro::Task<QCborValue> {
            // Answers every call with a 500, however many are made, so each row sees the request
            // fail.
            co_return QCborValue(envelope(500, "{}"));
        });
        auto ctl = page();
        ctl->setEmail(email);
        // Not awaited. The screen opens at once, and the request only shows up later, hence the
        // QTRY below.
        ctl->forgotPassword();
        QCOMPARE(ctl->errorText(), error);
        if (sentEmail.isEmpty()) {
            QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("AuthPage")});
            QCOMPARE(core->calls().size(), 0);
            return;
        }
        QCOMPARE(Navigator::instance()->typeNames(),
                 (QStringList{QStringLiteral("AuthPage"), QStringLiteral("EmailVerifyPage")}));
        // The page sends the reset request itself, so the verify screen is told not to send
        // another on open.
        QCOMPARE(Navigator::instance()->entries().last().properties,
                 (QVariantMap{{"email", sentEmail}, {"purpose", "reset"}, {"sendCodeOnOpen", false}}));
        QTRY_COMPARE(bodiesSentTo(QStringLiteral("/api/v1/auth/forgot-password")).size(), 1);
        QCOMPARE(bodiesSentTo(QStringLiteral("/api/v1/auth/forgot-password"))[0].value("email").toString(),
                 sentEmail);
    }

    void legalLinks_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("terms");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("notice");

        QTest::newRow("terms") << "https://api.example.com" << true << true
                               << "https://api.example.com/terms.html"
                               << "";
        // A trailing slash on the base does not double the slash in the link.
        QTest::newRow("privacy, trailing slash")
            << "https://api.example.com/" << false << true << "https://api.example.com/privacy.html"
            << "";
        // When the opener refuses, the address is still tried and a notice names what could not
        // open.
        QTest::newRow("terms cannot open")
            << "https://api.example.com" << true << false << "https://api.example.com/terms.html"
            << "Unable to open terms of use.";
        QTest::newRow("privacy cannot open")
            << "https://api.example.com" << false << false << "https://api.example.com/privacy.html"
            << "Unable to open privacy policy.";
    }
    void legalLinks()
    {
        QFETCH(QString, base);
        QFETCH(bool, terms);
        QFETCH(bool, opens);
        QFETCH(QString, url);
        QFETCH(QString, notice);

        // Starts from the compiled settings and changes only the backend base before making it
        // current.
        BuildSettings settings = BuildSettings::compiled();
        settings.backendBaseUrl = base;
        BuildSettings::setCurrent(settings);
        opener->succeeds = opens;
        auto ctl = page();
        // Exactly one URL is opened per row, whether or not opening succeeds; the notice stays
        // empty on success.
        terms ? ctl->openTerms() : ctl->openPrivacy();
        QCOMPARE(opener->opened, QList<QUrl>{QUrl(url)});
        QCOMPARE(Notices::instance()->text(), notice);
    }
};

// Runs without a GUI application; each private slot runs in declaration order, with init before it
// and cleanup after it.
QTEST_GUILESS_MAIN(TestAuthPage)
#include "tst_auth_page.moc"
