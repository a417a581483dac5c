// The fake channel other suites script their native core with: answers in the documented order.
#include "support/fake_native_channel.h"
#include "support/qcoro_test.h"

#include "base/async.h"

#include <QTest>

namespace {
using Kind = NativeChannelError::Kind;

Kind failureKind(FakeNativeChannel& channel, const QString& method)
{
    try {
        awaitTask(channel.call(method));
    } catch (const NativeChannelError& e) {
        return e.kind;
    }
    qFatal("call did not fail");
}
} // namespace

class TestFakeNativeChannel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queueThenHandlerThenStandingThenMissing()
    {
        FakeNativeChannel core;
        QCOMPARE(failureKind(core, QStringLiteral("status")), Kind::MissingImplementation);

        core.setResult(QStringLiteral("status"), QStringLiteral("connected"));
        core.pushResult(QStringLiteral("status"), QStringLiteral("connecting"));
        core.pushPlatformError(QStringLiteral("status"), QStringLiteral("mac_app_not_installed"),
                               QStringLiteral("m"));
        QCOMPARE(awaitTask(core.call(QStringLiteral("status"))).toString(), QStringLiteral("connecting"));
        try {
            awaitTask(core.call(QStringLiteral("status")));
            QFAIL("expected a platform error");
        } catch (const NativeChannelError& e) {
            QCOMPARE(e.kind, Kind::Platform);
            QCOMPARE(e.code, QStringLiteral("mac_app_not_installed"));
            QCOMPARE(e.message, QStringLiteral("m"));
        }
        QCOMPARE(awaitTask(core.call(QStringLiteral("status"))).toString(), QStringLiteral("connected"));

        core.setHandler([](QString method, QCborValue) -> QCoro::Task<QCborValue> {
            co_await sleepFor(5);
            co_return QCborValue(method + QStringLiteral("!"));
        });
        QCOMPARE(awaitTask(core.call(QStringLiteral("status"))).toString(), QStringLiteral("status!"));
        core.pushMissing(QStringLiteral("status")); // the queue still comes first
        QCOMPARE(failureKind(core, QStringLiteral("status")), Kind::MissingImplementation);
    }

    void recordsCallsWithArguments()
    {
        FakeNativeChannel core;
        core.setResult(QStringLiteral("toggle"), QStringLiteral("connecting"));
        const QCborMap args{{QStringLiteral("uuidHex"), QStringLiteral("ab")}};
        awaitTask(core.call(QStringLiteral("toggle"), args));
        QCOMPARE(failureKind(core, QStringLiteral("metrics")), Kind::MissingImplementation);
        QCOMPARE(core.calls().size(), 2);
        QCOMPARE(core.callCount(QStringLiteral("toggle")), 1);
        QCOMPARE(core.callsOf(QStringLiteral("toggle")).first().args.toMap(), args);
        QCOMPARE(core.calls().last().method, QStringLiteral("metrics"));
    }

    void hangsWaitForRelease()
    {
        FakeNativeChannel core;
        core.pushHang(QStringLiteral("status"));
        core.pushHang(QStringLiteral("status"));
        std::optional<QCborValue> first;
        std::optional<Kind> second;
        // Named closures: a coroutine lambda reads its captures through the closure object.
        auto callA = [&]() -> QCoro::Task<> { first = co_await core.call(QStringLiteral("status")); };
        auto callB = [&]() -> QCoro::Task<> {
            try {
                co_await core.call(QStringLiteral("status"));
            } catch (const NativeChannelError& e) {
                second = e.kind;
            }
        };
        auto a = callA();
        auto b = callB();
        QCOMPARE(core.hangingCount(), 2);
        QVERIFY(!first);
        core.releaseHangs(QStringLiteral("connected"));
        QCOMPARE(first->toString(), QStringLiteral("connected"));
        QCOMPARE(second, std::nullopt); // released with a result too

        core.pushHang(QStringLiteral("metrics"));
        auto callC = [&]() -> QCoro::Task<> {
            try {
                co_await core.call(QStringLiteral("metrics"));
            } catch (const NativeChannelError& e) {
                second = e.kind;
            }
        };
        auto c = callC();
        core.failHangs(NativeChannelError(Kind::Timeout));
        QCOMPARE(second, Kind::Timeout);
        QCOMPARE(core.hangingCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFakeNativeChannel)
#include "tst_fake_native_channel.moc"
