// A start sequence that fails ends the process with a non-zero status, whether the failing step comes
// before the event loop runs or after the sequence has waited on something.

#include "app/startup.h"
#include "base/async.h"

#include <QCoreApplication>
#include <QTest>

namespace {
QCoro::Task<> failingStep(int waitMs)
{
    if (waitMs > 0)
        co_await sleepFor(waitMs);
    throw std::runtime_error("the main window failed to load");
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failureEndsTheProcessWithStatusOne_data()
    {
        QTest::addColumn<int>("waitMs");
        QTest::newRow("before the event loop runs") << 0;
        QTest::newRow("after a wait") << 20;
    }

    void failureEndsTheProcessWithStatusOne()
    {
        QFETCH(int, waitMs);
        QTest::ignoreMessage(QtCriticalMsg, "Start-up failed: the main window failed to load");
        const QCoro::Task<> run = Startup::runOrExit(*QCoreApplication::instance(), failingStep(waitMs));
        QCOMPARE(QCoreApplication::exec(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
