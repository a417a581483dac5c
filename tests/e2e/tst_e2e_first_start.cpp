// First start of a fresh installation against prepared stand-ins: the device-secret request failing in
// each way, and the push registration that follows a newly fetched secret only when notifications are
// permitted.

#include "e2e_flows.h"
#include "e2e_stack.h"

#include <QJsonArray>
#include <QTest>

using namespace e2e;

class TestE2eFirstStart : public QObject {
    Q_OBJECT

    std::unique_ptr<E2eStack> stack;
    std::unique_ptr<BackendClient> backend;

    InspectorClient& app() { return stack->inspector(); }

    // Starts the stand-ins only; the app comes after the test has prepared them.
    void startStandIns(const QStringList& coreArgs = {}, const QJsonObject& devConfig = {})
    {
        E2eStack::Options options;
        // The stand-in, which can play each answer of the push permission.
        options.core = E2eStack::Core::Fake;
        options.coreArgs = coreArgs;
        options.devConfig = devConfig;
        options.startApp = false;
        const QString error = bringUpStack(stack, backend, options);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void startAppPastIntro()
    {
        const QString error = stack->startApp();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(topPageIs(app(), QStringLiteral("IntroPage"), startDeadlineMs));
        QVERIFY(ok(app().click(QStringLiteral("introSkipButton"))));
    }

    QStringList logLines()
    {
        const QJsonObject reply =
            app().request({{QStringLiteral("cmd"), QStringLiteral("log")}, {QStringLiteral("since"), 0}});
        QStringList lines;
        for (const QJsonValue& line : reply.value(QStringLiteral("lines")).toArray())
            lines << line.toString();
        return lines;
    }

private Q_SLOTS:
    void cleanup() { reportAndStop(stack, backend); }

    // The device-secret request failing at the first start: a refusal (an error status) leads to the
    // bad-connection page, anything else (no answer, a body that is not JSON) to the lock screen's
    // message; either retry goes on once the backend answers.
    void secretRequestFailingStopsUntilRetried_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("retry");
        const QString badConnection = QStringLiteral("badConnectionRetryButton");
        const QString lockScreen = QStringLiteral("lockRetryButton");
        QTest::newRow("html") << QStringLiteral("html") << badConnection;
        QTest::newRow("500") << QStringLiteral("500") << badConnection;
        QTest::newRow("truncated") << QStringLiteral("truncated") << lockScreen;
        QTest::newRow("drop") << QStringLiteral("drop") << lockScreen;
        QTest::newRow("timeout") << QStringLiteral("timeout") << lockScreen;
    }
    void secretRequestFailingStopsUntilRetried()
    {
        QFETCH(QString, kind);
        QFETCH(QString, retry);
        // The app asks for the secret itself; for a backend that does not answer it gives up after
        // 1.5 s instead of 30.
        startStandIns({}, {{QStringLiteral("device_secret_timeout_ms"), 1'500}});
        QCOMPARE(backend
                     ->call("POST", QStringLiteral("/dev/fault"),
                            faultBody(kind, QStringLiteral("/api/v1/device-secret")))
                     .status,
                 200);
        startAppPastIntro();
        QVERIFY(InspectorClient::waitFor([&] { return app().isVisible(retry); }, startDeadlineMs));
        QCOMPARE(app().pages(), QStringList{QStringLiteral("LockScreen")});
        if (retry == QLatin1String("lockRetryButton"))
            QCOMPARE(textOf(app(), QStringLiteral("lockError")),
                     QStringLiteral("An unexpected error occurred. Please try again."));
        QCOMPARE(backend->call("POST", QStringLiteral("/dev/faults/clear"), {}).status, 200);
        QVERIFY(ok(app().click(retry)));
        QVERIFY(onlyPage(app(), QStringLiteral("AuthPage")));
    }

    void pushRegistrationFollowsTheFirstSecretOnlyWhenPermitted_data()
    {
        QTest::addColumn<QString>("permission");
        QTest::addColumn<bool>("registers");
        QTest::newRow("authorized") << QStringLiteral("authorized") << true;
        QTest::newRow("not determined") << QStringLiteral("not_determined") << false;
    }
    void pushRegistrationFollowsTheFirstSecretOnlyWhenPermitted()
    {
        QFETCH(QString, permission);
        QFETCH(bool, registers);
        startStandIns({QStringLiteral("--push-permission"), permission});
        // The registration is refused, so an attempt leaves its trace in the log; start-up goes on
        // regardless.
        QCOMPARE(backend
                     ->call("POST", QStringLiteral("/dev/fault"),
                            {{"path", "/api/v1/push/sns/register"}, {"status", 500}, {"body", "refused"}})
                     .status,
                 200);
        startAppPastIntro();
        QVERIFY(onlyPage(app(), QStringLiteral("AuthPage"), startDeadlineMs));
        const QStringList attempts = logLines().filter(
            QStringLiteral("Push notification registration failed: "
                           "PushNotificationException: SNS registration failed with status 500"));
        QCOMPARE(attempts.size(), registers ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestE2eFirstStart)
#include "tst_e2e_first_start.moc"
