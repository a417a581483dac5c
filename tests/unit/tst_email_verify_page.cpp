#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "pages/email_verify_page.h"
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
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

namespace {
constexpr int tickMs = 2; // one countdown second in these tests
} // namespace

class TestEmailVerifyPage : public QObject {
    Q_OBJECT

    // Where a sign-in or the end of a session leads, as the application root installs it.
    const std::unique_ptr<NavigationPolicy> policy = navigationPolicy();

    QTranslator english;
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<InMemoryPreferenceStore> prefs = std::make_shared<InMemoryPreferenceStore>();
    std::shared_ptr<FakeNativeChannel> core = std::make_shared<FakeNativeChannel>();

    // The code screen pushed over the sign-in screen, as the sign-in screen opens it.
    std::unique_ptr<EmailVerifyPageController> page(const QString& purpose, bool sendCodeOnOpen)
    {
        Navigator::instance()->replaceAll(QStringLiteral("AuthPage"));
        const int id = Navigator::instance()->push(QStringLiteral("EmailVerifyPage"));
        auto ctl = std::make_unique<EmailVerifyPageController>(
            std::make_shared<AuthService>(HTTPClient(core, 1), store.get()), tickMs);
        ctl->setEntryId(id);
        ctl->setEmail(QStringLiteral("ann@example.com"));
        ctl->setPurpose(purpose);
        ctl->setSendCodeOnOpen(sendCodeOnOpen);
        return ctl;
    }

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

    void answerNext(int status, const QByteArray& body)
    {
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(status, body)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(english.load(QStringLiteral(":/i18n/zembrio_en.qm")));
        QCoreApplication::installTranslator(&english);
        SecureStore::setShared(store);
        PreferenceStore::setShared(prefs);
        NativeApiClient::setSharedChannel(core);
    }

    void init()
    {
        AppState::instance().reset();
        AppState::instance().deviceAuth = QStringLiteral("device-secret");
        core->clearCalls();
        // Anything not queued by a test (the dynamic-config refresh) is refused.
        core->setHandler([](QString, QCborValue) -> QCoro::Task<QCborValue> {
            co_return QCborValue(envelope(404, "{}"));
        });
        Notices::instance()->dismiss();
    }

    void codeKeepsDigitsOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::newRow("digits") << "12345"
                                << "12345";
        QTest::newRow("dash and blank") << "123-45 6"
                                        << "123456";
        QTest::newRow("letters dropped") << "1a2b"
                                         << "12";
        QTest::newRow("more than six") << "1234567890"
                                       << "123456";
        QTest::newRow("other scripts' digits dropped") << "١٢٣"
                                                       << "";
    }
    void codeKeepsDigitsOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QCOMPARE(EmailVerifyPageController::digitsOf(typed), code);
    }

    void pastedCodeWithSeparatorsSubmitsAtOnce()
    {
        answerNext(200, tokenReply(sessionToken()));
        auto ctl = page(QStringLiteral("register"), false);
        QSignalSpy codeChanges(ctl.get(), &EmailVerifyPageController::codeChanged);
        ctl->setCode(QStringLiteral("123-456"));
        QVERIFY(codeChanges.count() >= 1);
        QTRY_COMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("VpnHomePage")});
        const auto sent = bodiesSentTo(QStringLiteral("/api/v1/auth/verify-email"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].value("code").toString(), QStringLiteral("123456"));
        QCOMPARE(sent[0].value("email").toString(), QStringLiteral("ann@example.com"));
        QCOMPARE(AppState::instance().authToken, sessionToken());
    }

    void fiveDigitsDoNotSubmit()
    {
        auto ctl = page(QStringLiteral("register"), false);
        ctl->setCode(QStringLiteral("12345x"));
        QCOMPARE(ctl->code(), QStringLiteral("12345"));
        // A submission goes out at once, within the same call, when the sixth digit arrives.
        QCOMPARE(core->calls().size(), 0);
        ctl->setCode(QStringLiteral("123456"));
        QCOMPARE(core->calls().size(), 1);
    }

    // A refused code: the message, empty boxes, the focus back in the input, not busy.
    void refusedCode_data()
    {
        QTest::addColumn<int>("status"); // 0: no reply
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong code") << 400 << QByteArray(R"({"error":"invalid or expired code"})")
                                    << "That code is invalid or has expired.";
        QTest::newRow("already verified") << 409 << QByteArray(R"({"error":"already_verified"})")
                                          << "This account is already verified — please sign in.";
        QTest::newRow("device_not_initialized") << 400 << QByteArray(R"({"error":"device_not_initialized"})")
                                                << "Device not ready. Restart the app and try again.";
        QTest::newRow("invalid_device") << 403 << QByteArray(R"({"error":"invalid_device"})")
                                        << "Device authentication failed. Restart the app.";
        QTest::newRow("missing_device") << 403 << QByteArray(R"({"error":"missing_device"})")
                                        << "Device authentication failed. Restart the app.";
        QTest::newRow("other message")
            << 429 << QByteArray(R"({"error":"slow down"})") << "Something went wrong. Please try again.";
        QTest::newRow("no reply") << 0 << QByteArray() << "Something went wrong. Please try again.";
    }
    void refusedCode()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);

        if (status == 0)
            core->pushMissing(QStringLiteral("httpRequest"));
        else
            answerNext(status, body);
        auto ctl = page(QStringLiteral("register"), false);
        QSignalSpy focus(ctl.get(), &EmailVerifyPageController::focusRequested);
        ctl->setCode(QStringLiteral("654321"));
        QTRY_VERIFY(!ctl->busy());
        QCOMPARE(ctl->errorText(), error);
        QVERIFY(ctl->code().isEmpty());
        QCOMPARE(focus.count(), 1);
        QCOMPARE(Navigator::instance()->typeNames(),
                 (QStringList{QStringLiteral("AuthPage"), QStringLiteral("EmailVerifyPage")}));
        QVERIFY(!AppState::instance().authToken);
    }

    void acceptedResetCodeReplacesTheCodeScreen()
    {
        answerNext(200, "{}");
        auto ctl = page(QStringLiteral("reset"), false);
        ctl->setCode(QStringLiteral("000111"));
        QTRY_COMPARE(Navigator::instance()->typeNames(),
                     (QStringList{QStringLiteral("AuthPage"), QStringLiteral("ResetPasswordPage")}));
        QCOMPARE(Navigator::instance()->entries().last().properties,
                 (QVariantMap{{"email", "ann@example.com"}, {"code", "000111"}}));
        QCOMPARE(bodiesSentTo(QStringLiteral("/api/v1/auth/verify-reset-code")).size(), 1);
        QVERIFY(!AppState::instance().authToken);
    }

    void countdownRunsFromSixtyToZeroThenStops()
    {
        auto ctl = page(QStringLiteral("register"), false);
        QSignalSpy focus(ctl.get(), &EmailVerifyPageController::focusRequested);
        QList<int> seen;
        connect(ctl.get(), &EmailVerifyPageController::resendSecondsChanged, this,
                [&] { seen << ctl->resendSeconds(); });
        ctl->open();
        QCOMPARE(focus.count(), 1);
        QCOMPARE(ctl->resendSeconds(), 60);
        QTRY_VERIFY(!ctl->countdownRunning());
        QCOMPARE(ctl->resendSeconds(), 0);
        QCOMPARE(seen.first(), 59);
        QCOMPARE(seen.last(), 0);
        QCOMPARE(seen.size(), 60);

        // A resend while the countdown runs does nothing; at 0 it sends, tells, and restarts.
        answerNext(200, "{}");
        awaitTask(ctl->runResend(false));
        QCOMPARE(ctl->resendSeconds(), 60);
        QCOMPARE(Notices::instance()->text(), QStringLiteral("Code resent to ann@example.com"));
        const auto sent = bodiesSentTo(QStringLiteral("/api/v1/auth/resend-code"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].value("purpose").toString(), QStringLiteral("register"));
        awaitTask(ctl->runResend(false));
        QCOMPARE(bodiesSentTo(QStringLiteral("/api/v1/auth/resend-code")).size(), 1);
    }

    void countdownStopsWhenTheScreenIsGone()
    {
        auto ctl = page(QStringLiteral("register"), false);
        ctl->open();
        QVERIFY(ctl->countdownRunning());
        Navigator::instance()->close(ctl->entryId());
        QTRY_VERIFY(!ctl->countdownRunning());
        QVERIFY(ctl->resendSeconds() > 0);
    }

    void sendOnOpen_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("error");
        QTest::newRow("sent: countdown, no notice") << 200 << QByteArray("{}") << 60 << "";
        QTest::newRow("refused: link at once") << 400 << QByteArray(R"({"error":"already_verified"})") << 0
                                               << "This account is already verified — please sign in.";
        QTest::newRow("failed: link at once")
            << 500 << QByteArray("<html>") << 0 << "Something went wrong. Please try again.";
    }
    void sendOnOpen()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, seconds);
        QFETCH(QString, error);

        core->pushHang(QStringLiteral("httpRequest"));
        auto ctl = page(QStringLiteral("register"), true);
        ctl->open();
        QCOMPARE(ctl->resendSeconds(), 0);
        // While the first code is on its way the link is hidden, and a tap sends no second one.
        QVERIFY(ctl->resending());
        ctl->resend();
        QCOMPARE(bodiesSentTo(QStringLiteral("/api/v1/auth/resend-code")).size(), 1);
        core->releaseHangs(QCborValue(envelope(status, body)));
        QTRY_VERIFY(!ctl->resending());
        QCOMPARE(ctl->resendSeconds(), seconds);
        QCOMPARE(ctl->errorText(), error);
        QVERIFY(Notices::instance()->text().isEmpty());
    }

    void resendNotReachingTheBackendShowsTheResendError()
    {
        auto ctl = page(QStringLiteral("reset"), true);
        core->pushMissing(QStringLiteral("httpRequest"));
        ctl->open();
        QTRY_COMPARE(ctl->errorText(), QStringLiteral("Could not resend code. Try again later."));
        QCOMPARE(ctl->resendSeconds(), 0); // the link stays available
        QCOMPARE(bodiesSentTo(QStringLiteral("/api/v1/auth/resend-code"))[0].value("purpose").toString(),
                 QStringLiteral("reset"));
    }
};

QTEST_GUILESS_MAIN(TestEmailVerifyPage)
#include "tst_email_verify_page.moc"
