// First start of a fresh installation against prepared stand-ins: the device-secret request failing,
// and the push registration that follows a newly fetched secret only when notifications are permitted.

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
    void startStandIns(const QStringList& coreArgs = {})
    {
        stack = std::make_unique<E2eStack>();
        E2eStack::Options options;
        options.coreArgs = coreArgs;
        options.startApp = false;
        const QString error = stack->start(options);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        backend = std::make_unique<BackendClient>(stack->backendUrl());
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
    void cleanup()
    {
        if (QTest::currentTestFailed() && stack)
            qWarning("%s", qPrintable(stack->diagnostics()));
        backend.reset();
        stack.reset();
    }

    void secretRequestAnswered500ShowsBadConnectionUntilRetried()
    {
        startStandIns();
        QCOMPARE(backend
                     ->call("POST", QStringLiteral("/dev/fault"),
                            {{"path", "/api/v1/device-secret"}, {"status", 500}, {"body", "oops"}})
                     .status,
                 200);
        startAppPastIntro();
        QVERIFY(InspectorClient::waitFor(
            [&] { return app().isVisible(QStringLiteral("badConnectionRetryButton")); }, startDeadlineMs));
        QCOMPARE(app().pages(), QStringList{QStringLiteral("LockScreen")});

        QCOMPARE(backend->call("POST", QStringLiteral("/dev/faults/clear"), {}).status, 200);
        QVERIFY(ok(app().click(QStringLiteral("badConnectionRetryButton"))));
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
