/*
 * Drives the sign-in QML screens in a real window and checks both what a user sees and what
 * reaches the native channel. Shared in-memory preference and secure stores and a fake native
 * channel are installed once, before the window opens, and every test reads and writes through
 * them. Before each test, app state is reset, recorded calls are cleared and every request is
 * answered with a 400 error. Tests move between screens with the Navigator singleton, type or
 * paste through key events sent to the window, and read items back by object name. Submitted
 * verification codes are recovered from the recorded httpRequest calls rather than from the
 * screen.
 */
#include "app/zembrio_app.h"
#include "l10n/app_locale_controller.h"
#include "navigation/navigator.h"
#include "services/api_clients.h"
#include "services/app_state.h"
#include "services/device_secret_service.h"
#include "support/app_window.h"
#include "support/fake_native_channel.h"
#include "support/fake_stores.h"
#include "support/quick_helpers.h"

#include <QCborMap>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Links the statically built QML module into the test binary so its types resolve when the window
// loads its pages.
Q_IMPORT_QML_PLUGIN(ZembrioPlugin)

namespace {
// QTest::keyClicks takes widgets only.
void typeText(QQuickWindow* window, const QString& text)
{
    // Each character is sent as its own key click through its Latin-1 value, so it goes to
    // whichever item has active focus; only Latin-1 text can be typed this way.
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}
} // namespace

// The fields are shared by every test function: the stores and the channel live for the whole run,
// and window and locales are filled once in initTestCase.
class TestSignInUi : public QObject {
    Q_OBJECT

    std::shared_ptr<InMemoryPreferenceStore> prefs = std::make_shared<InMemoryPreferenceStore>();
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<FakeNativeChannel> core = std::make_shared<FakeNativeChannel>();
    AppLocaleController* locales = nullptr;
    QQuickWindow* window = nullptr;

    QQuickItem* waitFor(const QString& name) { return waitForItem(window, name); }
    bool shown(const QString& name) { return findItem(window->contentItem(), name) != nullptr; }
    QString textOf(const QString& name)
    {
        QQuickItem* item = findItem(window->contentItem(), name, false);
        // A missing item yields a marker string instead of an empty one, so a comparison fails
        // visibly and can never pass against an expected empty text.
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }
    // Reads the six digit boxes in order and puts ? where a box or its text item is missing; with
    // 123 typed and the other boxes blank, it returns 123.
    QString boxes()
    {
        QString digits;
        for (int i = 0; i < 6; ++i) {
            QQuickItem* box = findItem(window->contentItem(), QStringLiteral("verifyDigit%1").arg(i));
            QQuickItem* text = box ? findItem(box, QStringLiteral("digitText"), false) : nullptr;
            digits += text ? text->property("text").toString() : QStringLiteral("?");
        }
        return digits;
    }
    QStringList codesSent() const
    {
        QStringList codes;
        // Keeps only the recorded httpRequest calls to the verify-email path and takes the code
        // field from each JSON body, in call order, so a test can check both which code was sent
        // and how often.
        for (const auto& call : core->callsOf(QStringLiteral("httpRequest"))) {
            const QCborMap record = call.args.toMap();
            if (record.value(QStringLiteral("path")).toString() == QLatin1String("/api/v1/auth/verify-email"))
                codes << QJsonDocument::fromJson(record.value(QStringLiteral("body")).toByteArray())
                             .object()
                             .value("code")
                             .toString();
        }
        return codes;
    }
    void typeInto(const QString& field, const QString& text)
    {
        // QVERIFY returns from this helper only, so a missing field fails the test while the
        // caller goes on running.
        QQuickItem* item = waitFor(field);
        QVERIFY(item);
        // Focus is forced first because the key clicks go to whichever item holds active focus in
        // the window.
        item->forceActiveFocus();
        typeText(window, text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The stores and the channel are installed before open(), so they are in place from the
        // first screen onward.
        PreferenceStore::setShared(prefs);
        SecureStore::setShared(store);
        NativeApiClient::setSharedChannel(core);
        // AppWindow is a local that ends with this function; only its window and locale pointers
        // are kept.
        AppWindow app;
        QVERIFY(app.open(this, prefs.get()));
        locales = app.locales;
        window = app.window;
    }

    void init()
    {
        // Runs before each test so that state and recorded calls from the previous test don't
        // carry over; deviceAuth gets a fixed value.
        AppState::instance().reset();
        AppState::instance().deviceAuth = QStringLiteral("device-secret");
        core->clearCalls();
        // Every code is refused, so the screens stay where they are.
        core->setHandler([](QString, QCborValue) -> QCoro::Task<QCborValue> {
            co_return QCborValue(envelope(400, R"({"error":"invalid or expired code"})"));
        });
    }

    // Typing 1a2-3 leaves only the digits 123 in the field and the boxes, and nothing is sent.
    // Three more digits make six and trigger exactly one submit of 123456. Once that code is
    // refused, the boxes empty and focus returns to the field for a new try.
    void codeBoxesFillFromTypingAndSubmitAtSix()
    {
        // Starting from AuthPage puts a screen under the verify page on the stack.
        Navigator::instance()->replaceAll(QStringLiteral("AuthPage"));
        Navigator::instance()->push(
            QStringLiteral("EmailVerifyPage"),
            {{"email", "ann@example.com"}, {"purpose", "register"}, {"sendCodeOnOpen", false}});
        QQuickItem* field = waitFor(QStringLiteral("verifyCodeField"));
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus()); // focused on opening
        QCOMPARE(textOf(QStringLiteral("verifySubtitle")),
                 QStringLiteral("Enter the 6-digit code we sent to ann@example.com."));
        QCOMPARE(textOf(QStringLiteral("verifyResendCountdown")), QStringLiteral("Resend code in 60s"));

        typeText(window, QStringLiteral("1a2-3"));
        QTRY_COMPARE(boxes(), QStringLiteral("123"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("123"));
        // At three digits nothing has been submitted yet.
        QVERIFY(codesSent().isEmpty());

        typeText(window, QStringLiteral("456"));
        // QTRY_COMPARE retries until the handler's response has been delivered through the event
        // loop.
        QTRY_COMPARE(codesSent(), QStringList{QStringLiteral("123456")});
        QTRY_COMPARE(textOf(QStringLiteral("verifyErrorText")),
                     QStringLiteral("That code is invalid or has expired."));
        QTRY_COMPARE(boxes(), QString());
        QTRY_VERIFY(field->hasActiveFocus());
    }

    // The clipboard text 98-76 54 contains separators; the field keeps only its six digits,
    // 987654, and that paste alone is enough to submit.
    void pastedCodeKeepsItsDigitsAndSubmits()
    {
        Navigator::instance()->replaceAll(QStringLiteral("AuthPage"));
        Navigator::instance()->push(
            QStringLiteral("EmailVerifyPage"),
            {{"email", "ann@example.com"}, {"purpose", "register"}, {"sendCodeOnOpen", false}});
        QQuickItem* field = waitFor(QStringLiteral("verifyCodeField"));
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QGuiApplication::clipboard()->setText(QStringLiteral("98-76 54"));
        QTest::keySequence(window, QKeySequence::Paste);
        QTRY_COMPARE(codesSent(), QStringList{QStringLiteral("987654")});
    }

    // A paste longer than the backend takes stops at the field's limit, with a sentence under it (a
    // 10 KB new password used to be sent, and came back as a raw code).
    void longPasteStopsAtTheLimit_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("limit");
        const QVariantMap reset{{"email", "ann@example.com"}, {"code", "123456"}};
        // The limits are 254 for the sign-in address and 1024 for both password fields.
        QTest::newRow("sign-in address") << "AuthPage" << QVariantMap() << "auth_email_field" << 254;
        QTest::newRow("sign-in password") << "AuthPage" << QVariantMap() << "auth_password_field" << 1024;
        QTest::newRow("new password") << "ResetPasswordPage" << reset << "resetPasswordField" << 1024;
    }
    // The notice item is named after the field plus _limit. It must be absent before the paste,
    // appear once the 10240-character paste is cut to the row's limit, and disappear again after
    // one backspace takes the text below the limit.
    void longPasteStopsAtTheLimit()
    {
        QFETCH(QString, page);
        QFETCH(QVariantMap, properties);
        QFETCH(QString, field);
        QFETCH(int, limit);
        Navigator::instance()->replaceAll(page, properties);
        QQuickItem* input = waitFor(field);
        QVERIFY(input);
        input->forceActiveFocus();
        QVERIFY(!shown(field + QStringLiteral("_limit")));

        // 10 * 1024 gives 10240 copies of k, far more than either limit.
        QGuiApplication::clipboard()->setText(QString(10 * 1024, u'k'));
        QTest::keySequence(window, QKeySequence::Paste);
        QTRY_COMPARE(input->property("text").toString().size(), limit);
        QVERIFY(waitFor(field + QStringLiteral("_limit")));
        QCOMPARE(textOf(field + QStringLiteral("_limit")),
                 QStringLiteral("You have reached the maximum length for this field."));

        QTest::keyClick(window, Qt::Key_Backspace);
        QTRY_VERIFY(!shown(field + QStringLiteral("_limit")));
    }

    // Messages appear only on submit: an incomplete address with an empty password gives both
    // errors, and no call reaches the channel.
    void formShowsItsMessagesOnSubmitOnly()
    {
        Navigator::instance()->replaceAll(QStringLiteral("AuthPage"));
        typeInto(QStringLiteral("auth_email_field"), QStringLiteral("ann"));
        QVERIFY(!shown(QStringLiteral("authEmailError")));
        QVERIFY(!shown(QStringLiteral("authPasswordError")));

        click(window, waitFor(QStringLiteral("auth_submit_button")));
        QTRY_VERIFY(shown(QStringLiteral("authEmailError")));
        QCOMPARE(textOf(QStringLiteral("authEmailError")), QStringLiteral("Enter a valid email"));
        QCOMPARE(textOf(QStringLiteral("authPasswordError")), QStringLiteral("Password is required"));
        QCOMPARE(core->calls().size(), 0);

        // Typing does not validate again: the message stays until the next submit.
        typeInto(QStringLiteral("auth_email_field"), QStringLiteral("@example.com"));
        QCOMPARE(textOf(QStringLiteral("authEmailError")), QStringLiteral("Enter a valid email"));
        // Seven characters is one short of the minimum of 8, so after the second submit only the
        // password error remains.
        typeInto(QStringLiteral("auth_password_field"), QStringLiteral("1234567"));
        click(window, waitFor(QStringLiteral("auth_submit_button")));
        QTRY_VERIFY(!shown(QStringLiteral("authEmailError")));
        QCOMPARE(textOf(QStringLiteral("authPasswordError")), QStringLiteral("Minimum 8 characters"));
    }

    // Switching to the register mode and back keeps the address and password, while the confirm
    // text typed earlier is gone after a round trip.
    void modeToggleKeepsEmailAndPassword()
    {
        Navigator::instance()->replaceAll(QStringLiteral("AuthPage"));
        typeInto(QStringLiteral("auth_email_field"), QStringLiteral("ann@example.com"));
        typeInto(QStringLiteral("auth_password_field"), QStringLiteral("password1"));
        QVERIFY(!shown(QStringLiteral("auth_confirm_password_field")));
        QCOMPARE(textOf(QStringLiteral("authHeading")), QStringLiteral("Welcome!"));

        // The toggle also swaps the heading and the links: the terms link is shown and the
        // forgot-password link is hidden.
        click(window, waitFor(QStringLiteral("authModeToggle")));
        QTRY_VERIFY(shown(QStringLiteral("auth_confirm_password_field")));
        QCOMPARE(textOf(QStringLiteral("authHeading")), QStringLiteral("Join us!"));
        QVERIFY(shown(QStringLiteral("authTermsLink")));
        QVERIFY(!shown(QStringLiteral("authForgotPasswordLink")));
        typeInto(QStringLiteral("auth_confirm_password_field"), QStringLiteral("password1"));

        click(window, waitFor(QStringLiteral("authModeToggle")));
        QTRY_VERIFY(!shown(QStringLiteral("auth_confirm_password_field")));
        click(window, waitFor(QStringLiteral("authModeToggle")));
        QTRY_VERIFY(shown(QStringLiteral("auth_confirm_password_field")));
        QCOMPARE(textOf(QStringLiteral("auth_email_field")), QStringLiteral("ann@example.com"));
        QCOMPARE(textOf(QStringLiteral("auth_password_field")), QStringLiteral("password1"));
        QCOMPARE(textOf(QStringLiteral("auth_confirm_password_field")), QString());
    }

    // Three clicks move from the first slide to the fourth; each step waits for the next dot to
    // widen to 24. Skip is visible before every click and gone on the last slide, where the button
    // reads Get started.
    void introPagesWithTheButtonAndHidesSkipOnTheLastSlide()
    {
        Navigator::instance()->replaceAll(QStringLiteral("IntroPage"));
        QQuickItem* next = waitFor(QStringLiteral("introNextButton"));
        QVERIFY(next);
        QCOMPARE(next->property("text").toString(), QStringLiteral("Next"));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(shown(QStringLiteral("introSkipButton")));
            click(window, next);
            QTRY_COMPARE(findItem(window->contentItem(), QStringLiteral("introDot%1").arg(i + 1))->width(),
                         24.0);
        }
        QVERIFY(!shown(QStringLiteral("introSkipButton")));
        QCOMPARE(next->property("text").toString(), QStringLiteral("Get started"));
    }

    // Marks the current device-secret key as unreadable in the fake secure store, so the lock
    // screen ends on its error and retry state with no spinner and no connection page.
    void lockScreenShowsItsOutcome()
    {
        store->values.clear();
        store->unreadable = QStringList{DeviceSecretService::currentKey};
        Navigator::instance()->replaceAll(QStringLiteral("LockScreen"));
        QTRY_COMPARE(textOf(QStringLiteral("lockError")),
                     QStringLiteral("Biometric authentication failed. Please try again."));
        QVERIFY(waitFor(QStringLiteral("lockRetryButton")));
        QVERIFY(!shown(QStringLiteral("lockSpinner")));
        QVERIFY(!shown(QStringLiteral("badConnectionPage")));
        // Cleared so later tests can read the key again; the values wiped at the start are not
        // restored.
        store->unreadable.clear();
    }

    // Submitting the two-factor and reset forms while they are empty shows their required-field
    // messages; each page also puts the address into its fixed text.
    void recoveryScreensShowTheirFixedTexts()
    {
        Navigator::instance()->replaceAll(QStringLiteral("AuthPage"));
        Navigator::instance()->push(QStringLiteral("TwoFactorLoginPage"),
                                    {{"email", "ann@example.com"}, {"password", "password1"}});
        QVERIFY(waitFor(QStringLiteral("twoFactorCodeField")));
        QCOMPARE(textOf(QStringLiteral("twoFactorText")),
                 QStringLiteral("Enter the 6-digit code from your authenticator app to finish signing in as "
                                "ann@example.com."));
        click(window, waitFor(QStringLiteral("twoFactorSubmit")));
        QTRY_COMPARE(textOf(QStringLiteral("twoFactorError")),
                     QStringLiteral("Enter the 6-digit code from your app."));

        Navigator::instance()->replaceAll(QStringLiteral("ResetPasswordPage"),
                                          {{"email", "ann@example.com"}, {"code", "123456"}});
        QVERIFY(waitFor(QStringLiteral("resetPasswordField")));
        QCOMPARE(textOf(QStringLiteral("resetText")),
                 QStringLiteral("Choose a strong password for ann@example.com."));
        click(window, waitFor(QStringLiteral("resetSubmitButton")));
        QTRY_COMPARE(textOf(QStringLiteral("resetPasswordError")), QStringLiteral("Password is required"));
        QCOMPARE(textOf(QStringLiteral("resetConfirmError")), QStringLiteral("Please confirm your password"));
    }
};

// QTEST_MAIN creates the application object that the window and the clipboard need.
QTEST_MAIN(TestSignInUi)
#include "tst_signin_ui.moc"
