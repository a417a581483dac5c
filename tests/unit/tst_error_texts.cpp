// The one table from error codes to what a user reads: known codes, a screen's own sentence, the
// generic sentence for anything else (with the code in the log, never on screen), in the language in
// effect.

#include "l10n/error_texts.h"
#include "services/api_clients.h"
#include "services/auth_service.h"
#include "services/error_code.h"
#include "services/security_service.h"
#include "services/vpn_credential_service.h"
#include "support/english_catalogue.h"

#include <QRegularExpression>
#include <QTest>
#include <QTranslator>

class TestErrorTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(installEnglishCatalogue()); }

    void ids_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("id");
        QTest::newRow("backend code") << "invalid_code"
                                      << "errorInvalidCode";
        QTest::newRow("backend sentence") << "invalid email or password"
                                          << "errorInvalidCredentials";
        QTest::newRow("two codes, one text") << "missing_auth"
                                             << "errorSessionExpired";
        QTest::newRow("service's own code") << "not_signed_in"
                                            << "errorSignInFirst";
        QTest::newRow("credential without a session") << "state_not_initialized"
                                                      << "authDeviceNotReady";
        QTest::newRow("unknown") << "rate_limited"
                                 << "authGenericError";
        QTest::newRow("case matters") << "INVALID_CODE"
                                      << "authGenericError";
    }
    void ids()
    {
        QFETCH(QString, code);
        QFETCH(QString, id);
        if (!ErrorTexts::isKnown(code))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(code)));
        QCOMPARE(ErrorTexts::idFor(code), id);
    }

    // The log names the code, harmlessly: a backend could send anything.
    void unknownCodeIsLoggedEscaped()
    {
        const QString logged = QStringLiteral("\"odd\\x1b[2Jcode\"");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(logged)));
        QCOMPARE(ErrorTexts::textFor(QStringLiteral("odd\x1b[2Jcode")),
                 QStringLiteral("Something went wrong. Please try again."));
    }

    void noCodeGivesTheGenericSentenceQuietly()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QCOMPARE(ErrorTexts::idFor(QString()), QStringLiteral("authGenericError"));
    }

    void screenOverrideComesFirst()
    {
        const QString code = QStringLiteral("invalid or expired code");
        QCOMPARE(ErrorTexts::idFor(code), QStringLiteral("verifyInvalidCode"));
        QCOMPARE(ErrorTexts::idFor(code, {{"invalid or expired code", "resetCodeExpired"}}),
                 QStringLiteral("resetCodeExpired"));
        QCOMPARE(ErrorTexts::idFor(QStringLiteral("invalid_device"),
                                   {{"invalid or expired code", "resetCodeExpired"}}),
                 QStringLiteral("authDeviceFailed"));
    }

    void textFollowsTheLanguage()
    {
        QTranslator russian;
        QVERIFY(russian.load(QStringLiteral(":/i18n/zembrio_ru.qm")));
        QCoreApplication::installTranslator(&russian);
        const QString text = ErrorTexts::textFor(QStringLiteral("invalid_auth"));
        const QString failed = ErrorTexts::requestFailed(502);
        QCoreApplication::removeTranslator(&russian);
        QCOMPARE(text, russian.translate(nullptr, "errorSessionExpired"));
        QVERIFY(text != QStringLiteral("Your session has expired. Please sign in again."));
        QCOMPARE(failed, russian.translate(nullptr, "errorRequestFailed").arg(502));
        QVERIFY(failed.contains(QStringLiteral("502")));
    }

    // What a view shows for a caught failure: never the error's text form.
    void userTextOfFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("credential") << "credential"
                                    << "Device not ready. Restart the app and try again.";
        QTest::newRow("sign-in") << "auth"
                                 << "Incorrect email or password.";
        QTest::newRow("no reply")
            << "network"
            << "Network connection issue. Please check your connection and try again later.";
        QTest::newRow("security sentence") << "security"
                                           << "Password is incorrect.";
        QTest::newRow("no code") << "other"
                                 << "Something went wrong. Please try again.";
    }
    void userTextOfFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        const auto shown = [&]() -> QString {
            try {
                if (kind == QLatin1String("credential"))
                    throw VpnCredentialException(QStringLiteral("state_not_initialized"));
                if (kind == QLatin1String("auth"))
                    throw AuthException(QStringLiteral("invalid email or password"));
                if (kind == QLatin1String("network"))
                    throw ApiNetworkException(QStringLiteral("native API returned null"));
                if (kind == QLatin1String("security"))
                    throw SecurityServiceException(ErrorTexts::textFor(QStringLiteral("invalid_password")));
                throw std::runtime_error("a format error");
            } catch (const std::exception& e) {
                return userTextFor(e);
            }
        };
        QCOMPARE(shown(), text);
    }
};

QTEST_GUILESS_MAIN(TestErrorTexts)
#include "tst_error_texts.moc"
