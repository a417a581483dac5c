#include "base/signal_wait.h"
#include "support/qcoro_test.h"

#include <memory>
#include <QCoroTask>
#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace std::chrono_literals;

class Pinger : public QObject {
    Q_OBJECT
public:
    bool bareHasReceivers() const { return isSignalConnected(QMetaMethod::fromSignal(&Pinger::bare)); }
Q_SIGNALS:
    void pinged(int value);
    void named(const QString& name, int count);
    void bare();
};

class TstSignalWait : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A window emits frameSwapped from its render thread, and more than once before the interface
    // thread runs again: the waiting coroutine resumes once, with the first value, and a later
    // delivery finds nothing to resume (the frame is gone by then).
    void emissionsFromAnotherThreadResumeOnce()
    {
        Pinger pinger;
        int resumed = 0;
        std::optional<int> seen;
        auto waiter = [&]() -> QCoro::Task<> {
            seen = co_await waitForSignal(&pinger, &Pinger::pinged);
            ++resumed;
        };
        QCoro::Task<> task = waiter();
        std::unique_ptr<QThread> emitter(QThread::create([&pinger] {
            for (int i = 1; i <= 3; ++i)
                Q_EMIT pinger.pinged(i);
        }));
        emitter->start();
        QVERIFY(emitter->wait(5000));
        QCOMPARE(resumed, 0); // never inside the emitter's stack
        QTRY_COMPARE(resumed, 1);
        QCOMPARE(seen, std::optional<int>(1));
        awaitTask(std::move(task));
        // Later emissions and whatever was still queued reach nothing.
        Q_EMIT pinger.pinged(4);
        QCoreApplication::processEvents();
        QCOMPARE(resumed, 1);
    }

    void outcome_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("signal") << "emit" << true;
        QTest::newRow("emitted twice at once") << "emit twice" << true;
        QTest::newRow("time-out") << "none" << false;
        QTest::newRow("sender destroyed") << "destroy" << false;
        QTest::newRow("time-out, then a late signal") << "late emit" << false;
    }

    void outcome()
    {
        QFETCH(QString, event);
        QFETCH(bool, delivered);
        auto pinger = std::make_unique<Pinger>();
        Pinger* sender = pinger.get();
        auto wait = [](Pinger* p) -> QCoro::Task<std::optional<std::tuple<QString, int>>> {
            co_return co_await waitForSignal(p, &Pinger::named, 200ms);
        };
        auto task = wait(sender);
        QSignalSpy emitted(sender, &Pinger::named);
        if (event == QLatin1String("emit")) {
            Q_EMIT sender->named(QStringLiteral("a"), 1);
        } else if (event == QLatin1String("emit twice")) {
            Q_EMIT sender->named(QStringLiteral("a"), 1);
            Q_EMIT sender->named(QStringLiteral("b"), 2);
        } else if (event == QLatin1String("destroy")) {
            pinger.reset();
        } else if (event == QLatin1String("late emit")) {
            QTimer::singleShot(400, sender, [sender] { Q_EMIT sender->named(QStringLiteral("late"), 9); });
        }
        const auto result = awaitTask(std::move(task));
        QCOMPARE(result.has_value(), delivered);
        if (delivered)
            QCOMPARE(*result, std::make_tuple(QStringLiteral("a"), 1));
        if (event == QLatin1String("late emit")) { // the late signal finds the wait settled
            QTRY_COMPARE(emitted.count(), 1);
            QCoreApplication::processEvents();
        }
    }

    void noSenderSettlesAtOnce()
    {
        const auto result = awaitTask([]() -> QCoro::Task<bool> {
            Pinger* none = nullptr;
            co_return (co_await waitForSignal(none, &Pinger::bare)).has_value();
        }());
        QVERIFY(!result);
    }

    // A wait made and dropped unawaited (its frame gone) disconnects: a later emission resumes nothing.
    void droppedWaitIsCancelled()
    {
        Pinger pinger;
        {
            auto dropped = waitForSignal(&pinger, &Pinger::bare, 50ms);
            Q_EMIT pinger.bare(); // queued: delivered after the wait is gone
        }
        QCoreApplication::processEvents();
        QVERIFY(!pinger.bareHasReceivers());
    }
};

QTEST_GUILESS_MAIN(TstSignalWait)
#include "tst_signal_wait.moc"
