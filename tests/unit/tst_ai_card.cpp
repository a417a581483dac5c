// The AI card: provisioning progress, the poll and the ticker only while provisioning and shown, late
// answers after the card went, reserving, restarting and deleting with their notices, and the usage.

#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "support/fake_clock.h"
#include "support/qcoro_test.h"
#include "widgets/ai_card.h"

#include "base/signal_wait.h"
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

// Holds a fake backend call until the test opens it.
class Gate : public QObject {
    Q_OBJECT
public:
    // While true, pass() suspends its caller until open() is called; init() sets every gate back
    // to false before each test.
    bool closed = false;
    // Returns at once when the gate is open, so a fake call passing an open gate finishes without
    // suspending and the caller sees its result on return.
    QCoro::Task<> pass()
    {
        if (closed)
            co_await waitForSignal(this, &Gate::opened);
    }
    // The flag is cleared before emitting, so a caller that reaches pass() afterwards goes
    // straight through.
    void open()
    {
        closed = false;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

namespace {
// Builds a backend reply with the given state; leaving createdAt empty models a reply that carries
// no creation time.
AiStatus statusOf(AiBackendStatus s, std::optional<QDateTime> createdAt = std::nullopt)
{
    AiStatus status;
    status.status = s;
    status.createdAt = createdAt;
    return status;
}
} // namespace

class TestAiCard : public QObject {
    Q_OBJECT

    QTranslator english;
    // The card reads time from this clock, so tests move time with advanceSeconds instead of
    // waiting.
    FakeClock clock;
    // What each getStatus call returns; tests change it between calls to make the server appear to
    // move on.
    AiStatus backendStatus;
    // What createDroplet returns when a reservation finishes.
    AiStatus reserveAnswer;
    std::optional<AiWeeklyUsage> usage;
    // When set, the matching fake throws AiServiceException with this code instead of succeeding.
    std::optional<QString> deleteFailure, restartFailure;
    Gate statusGate, reserveGate, deleteGate;
    // Held by every dependency: how many copies of them are alive.
    std::shared_ptr<int> depsAlive = std::make_shared<int>(0);
    // Call counters for the fakes; restartDroplet has none, and cacheClears counts
    // clearCachedLevel calls.
    int statusCalls = 0, reserveCalls = 0, usageCalls = 0, deleteCalls = 0, cacheClears = 0;

    // Builds a fresh set of fakes wired to the fields above; pollMs sets the status poll interval,
    // while the ticker is fixed at 10 ms so redraws come quickly.
    AiCardDependencies deps(int pollMs = 10'000)
    {
        AiCardDependencies d;
        d.getStatus = [this]() -> QCoro::Task<AiStatus> {
            ++statusCalls;
            // Suspends here while statusGate is closed, which holds the card in its waiting state
            // for as long as a test needs.
            co_await statusGate.pass();
            co_return backendStatus;
        };
        d.createDroplet = [this]() -> QCoro::Task<AiStatus> {
            ++reserveCalls;
            co_await reserveGate.pass();
            co_return reserveAnswer;
        };
        d.deleteDroplet = [this]() -> QCoro::Task<> {
            ++deleteCalls;
            co_await deleteGate.pass();
            // The failure is thrown only after the gate, so a delete that will fail can still be
            // left pending.
            if (deleteFailure)
                throw AiServiceException(*deleteFailure);
            co_return;
        };
        d.restartDroplet = [this]() -> QCoro::Task<> {
            if (restartFailure)
                throw AiServiceException(*restartFailure);
            co_return;
        };
        d.getWeeklyUsage = [this]() -> QCoro::Task<std::optional<AiWeeklyUsage>> {
            ++usageCalls;
            co_return usage;
        };
        // The only lambda that captures depsAlive: each live copy of this function adds one to
        // depsAlive.use_count(), which is how cardGoesDuringAWait tells who still owns the
        // dependencies.
        d.clearCachedLevel = [this, alive = depsAlive] { ++cacheClears; };
        d.clock = &clock;
        d.pollMs = pollMs;
        d.tickMs = 10;
        return d;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Loads the English catalogue so notice texts can be compared with English strings;
        // QVERIFY fails the run if the resource is absent.
        QVERIFY(english.load(QStringLiteral(":/i18n/zembrio_en.qm")));
        QCoreApplication::installTranslator(&english);
    }

    void init()
    {
        // A fixed start time, so ages computed from clock.now() are exact.
        clock.ms = 1'800'000'000'000;
        // By default the server is missing, so a shown card lands on Missing unless a test says
        // otherwise.
        backendStatus = statusOf(AiBackendStatus::missing);
        reserveAnswer = statusOf(AiBackendStatus::provisioning);
        usage.reset();
        deleteFailure.reset();
        restartFailure.reset();
        statusGate.closed = reserveGate.closed = deleteGate.closed = false;
        statusCalls = reserveCalls = usageCalls = deleteCalls = cacheClears = 0;
        // Clears any notice left by an earlier test, so an empty text means this test raised none.
        Notices::instance()->dismiss();
    }

    // The expected values fit a 180 s ramp, truncated and held within 0 to 99: 1800 ms gives 1, 90
    // 000 ms gives 50, 179 990 ms gives 99 rather than 100, and a creation time in the future
    // gives 0.
    void progress_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<int>("percent");
        QTest::newRow("just created") << Q_INT64_C(0) << 0;
        QTest::newRow("1.8 s") << Q_INT64_C(1800) << 1;
        QTest::newRow("90 s") << Q_INT64_C(90'000) << 50;
        QTest::newRow("179.99 s") << Q_INT64_C(179'990) << 99;
        QTest::newRow("180 s") << Q_INT64_C(180'000) << 99;
        QTest::newRow("an hour") << Q_INT64_C(3'600'000) << 99;
        QTest::newRow("in the future") << Q_INT64_C(-30'000) << 0;
    }
    void progress()
    {
        QFETCH(qint64, ageMs);
        QFETCH(int, percent);
        // A negative ageMs puts the creation time ahead of the clock.
        backendStatus = statusOf(AiBackendStatus::provisioning, clock.now().addMSecs(-ageMs));
        AiCardController card(deps());
        // Showing the card reads the status; the gate is open, so the view is already set when
        // setShown returns.
        card.setShown(true);
        QCOMPARE(card.view(), AiCardController::Provisioning);
        QCOMPARE(card.progress(), percent);
    }

    // Without a creation time the progress counts from the first sight and keeps that start.
    void progressWithoutCreationTime()
    {
        backendStatus = statusOf(AiBackendStatus::provisioning);
        AiCardController card(deps());
        card.setShown(true);
        const QDateTime firstSeen = clock.now();
        QCOMPARE(card.provisioningStartedAt(), firstSeen);
        // Time moves without waiting; pollOnce reads the status again, and the unchanged start
        // gives 90 s of 180 s, that is 50.
        clock.advanceSeconds(90);
        awaitTask(card.pollOnce());
        QCOMPARE(card.provisioningStartedAt(), firstSeen);
        QCOMPARE(card.progress(), 50);
    }

    // The poll and the ticker run only while the server is provisioned and the card is shown; ready
    // stops both and loads the usage once.
    void pollAndTickerOnlyWhileProvisioningAndShown()
    {
        backendStatus = statusOf(AiBackendStatus::provisioning, clock.now());
        // A 20 ms poll interval lets several polls pass within QTRY's wait.
        AiCardController card(deps(20));
        QSignalSpy redraws(&card, &AiCardController::progressChanged);
        card.setShown(true);
        QVERIFY(card.polling());
        QVERIFY(card.ticking());
        // QTRY_VERIFY retries until its default timeout: three status reads show that the poll
        // repeats, and five redraws show that the 10 ms ticker runs.
        QTRY_VERIFY(statusCalls >= 3);
        QTRY_VERIFY(redraws.count() >= 5);
        // No usage is fetched while the server is still provisioning.
        QCOMPARE(usageCalls, 0);

        usage = AiWeeklyUsage{};
        // The next poll sees ready; both timers must then stop, and usage must be read exactly
        // once.
        backendStatus = statusOf(AiBackendStatus::ready);
        QTRY_COMPARE(card.view(), AiCardController::Ready);
        QVERIFY(!card.polling());
        QVERIFY(!card.ticking());
        QCOMPARE(usageCalls, 1);
        QVERIFY(card.hasUsage());

        // Provisioning again, then hidden: nothing runs.
        backendStatus = statusOf(AiBackendStatus::provisioning, clock.now());
        // After hiding and showing again, the card must find provisioning and start polling anew.
        card.setShown(false);
        card.setShown(true);
        QTRY_VERIFY(card.polling());
        // Hiding stops both timers at once; this is checked without retrying.
        card.setShown(false);
        QVERIFY(!card.polling());
        QVERIFY(!card.ticking());
    }

    // An answer that arrives after the card went is dropped, and starts nothing.
    void lateAnswerAfterHiding()
    {
        backendStatus = statusOf(AiBackendStatus::provisioning, clock.now());
        // The first status read suspends at the closed gate, so the card stays on Loading.
        statusGate.closed = true;
        AiCardController card(deps(20));
        card.setShown(true);
        QCOMPARE(card.view(), AiCardController::Loading);
        card.setShown(false);
        // The read resumes only after the card was hidden; processEvents lets any work queued by
        // the answer run before the checks.
        statusGate.open();
        QCoreApplication::processEvents();
        QCOMPARE(card.view(), AiCardController::Loading);
        QVERIFY(!card.polling());
        QVERIFY(!card.ticking());
    }

    void reserve_data()
    {
        QTest::addColumn<AiBackendStatus>("answer");
        QTest::addColumn<AiCardController::View>("view");
        QTest::addColumn<bool>("polling");
        QTest::addColumn<QString>("notice");
        // Columns: the reservation's answer, the view and polling state expected after it, and the
        // expected notice, where empty means none.
        QTest::newRow("provisioning")
            << AiBackendStatus::provisioning << AiCardController::Provisioning << true << "";
        QTest::newRow("ready at once") << AiBackendStatus::ready << AiCardController::Ready << false << "";
        // An error answer leaves the card on Missing so the user can reserve again, and it raises
        // the notice.
        QTest::newRow("refused keeps the card") << AiBackendStatus::error << AiCardController::Missing
                                                << false << "Could not reserve AI backend. Please try again.";
    }
    void reserve()
    {
        QFETCH(AiBackendStatus, answer);
        QFETCH(AiCardController::View, view);
        QFETCH(bool, polling);
        QFETCH(QString, notice);
        reserveAnswer = statusOf(answer);
        AiCardController card(deps());
        card.setShown(true);
        // init() left the server missing, so the card starts on Missing.
        QCOMPARE(card.view(), AiCardController::Missing);
        awaitTask(card.runReserve());
        QCOMPARE(card.view(), view);
        QCOMPARE(card.polling(), polling);
        QCOMPARE(card.reserving(), false);
        QCOMPARE(Notices::instance()->text(), notice);
        // Usage is loaded only when the reservation answers ready straight away.
        QCOMPARE(usageCalls, answer == AiBackendStatus::ready ? 1 : 0);
    }

    void secondReserveWhileReservingDoesNothing()
    {
        // The reservation suspends at the gate, keeping the card in its reserving state.
        reserveGate.closed = true;
        AiCardController card(deps());
        card.setShown(true);
        // reserve() starts the reservation without waiting for it, unlike runReserve().
        card.reserve();
        QVERIFY(card.reserving());
        // A second request while one is pending is ignored: createDroplet is still called only
        // once.
        card.reserve();
        QCOMPARE(reserveCalls, 1);
        reserveGate.open();
        QTRY_VERIFY(!card.reserving());
        // The default reservation answer from init() is provisioning.
        QCOMPARE(card.view(), AiCardController::Provisioning);
    }

    void restart_data()
    {
        QTest::addColumn<QString>("failure"); // empty: none
        QTest::addColumn<QString>("notice");
        QTest::newRow("done") << ""
                              << "AI backend restarting…";
        // The failure code is not shown as it is; the expected notice puts a generic text after
        // the "Restart failed:" prefix.
        QTest::newRow("refused") << "restart_failed"
                                 << "Restart failed: Something went wrong. Please try again.";
    }
    void restart()
    {
        QFETCH(QString, failure);
        QFETCH(QString, notice);
        // An empty failure leaves restartFailure unset, so the fake restart succeeds.
        if (!failure.isEmpty())
            restartFailure = failure;
        backendStatus = statusOf(AiBackendStatus::ready);
        AiCardController card(deps());
        card.setShown(true);
        // runRestart is awaited to its end, so the notice and the restarting flag are final when
        // checked.
        awaitTask(card.runRestart());
        QCOMPARE(Notices::instance()->text(), notice);
        QVERIFY(!card.restarting());
        QCOMPARE(statusCalls, 1); // the status is not fetched again
    }

    // A confirmed deletion removes the cached level and shows the status fetched afterwards.
    void deleteServer()
    {
        backendStatus = statusOf(AiBackendStatus::ready);
        AiCardController card(deps());
        card.setShown(true);
        // Changed after the card showed ready, so a Missing view can only come from a status read
        // made after the deletion.
        backendStatus = statusOf(AiBackendStatus::missing);
        awaitTask(card.runDelete());
        QCOMPARE(deleteCalls, 1);
        QCOMPARE(cacheClears, 1);
        QCOMPARE(card.view(), AiCardController::Missing);
        QVERIFY(!card.deleting());
        // A successful deletion raises no notice.
        QCOMPARE(Notices::instance()->text(), QString());
    }

    // Asked first: cancelling (or dismissing) deletes nothing; only a confirmation does.
    void deleteAsksFirst()
    {
        backendStatus = statusOf(AiBackendStatus::ready);
        AiCardController card(deps());
        card.setShown(true);
        Navigator* navigator = Navigator::instance();
        // The first pass cancels and the second confirms, both on the same card.
        for (const bool confirm : {false, true}) {
            card.askToDelete();
            QCOMPARE(navigator->entries().last().type, QStringLiteral("AiDeleteDialog"));
            QCOMPARE(navigator->entries().last().kind, Navigator::Kind::Dialog);
            card.askToDelete(); // one dialog at a time
            // Depth 1 shows that the second askToDelete pushed no further dialog.
            QCOMPARE(navigator->depth(), 1);
            // Closing the top dialog with false or true stands for cancel or confirm; any deletion
            // runs after the dialog result, hence QTRY_COMPARE.
            navigator->close(navigator->topEntryId(), confirm);
            QTRY_COMPARE(deleteCalls, confirm ? 1 : 0);
        }
        // Only the confirmed pass cleared the cached level.
        QCOMPARE(cacheClears, 1);
    }

    // The card goes while one of its steps waits: the step ends quietly, with the dependencies it took
    // before its first wait (a deleted server's level is still forgotten), never with the card's.
    void cardGoesDuringAWait_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("status") << "status";
        QTest::newRow("reserve") << "reserve";
        QTest::newRow("delete") << "delete";
    }
    void cardGoesDuringAWait()
    {
        QFETCH(QString, step);
        backendStatus = statusOf(AiBackendStatus::ready);
        // Held in a unique_ptr so the card can be destroyed in the middle of a step.
        auto card = std::make_unique<AiCardController>(deps());
        card->setShown(true);
        QCOMPARE(card->view(), AiCardController::Ready);
        // Picks the gate of the step under test; closing it makes that step suspend at its fake
        // call.
        Gate& gate = step == QLatin1String("status")    ? statusGate
                     : step == QLatin1String("reserve") ? reserveGate
                                                        : deleteGate;
        gate.closed = true;
        // Keeps the step's task after the card is gone, so it can still be awaited.
        std::optional<QCoro::Task<>> running;
        if (step == QLatin1String("status"))
            running = card->loadStatus();
        else if (step == QLatin1String("reserve"))
            running = card->runReserve();
        else
            running = card->runDelete();
        // Counts the live copies of the dependencies while the step waits, with the card still
        // alive.
        const long heldByCard = depsAlive.use_count();
        // Destroying the card must not lower that count: its end releases no copy, so the
        // suspended step still holds everything it runs on.
        card.reset();
        // The waiting step keeps its own copy of what it needs.
        QVERIFY2(depsAlive.use_count() == heldByCard, "the step lost its dependencies with the card");
        gate.open();
        // Resumes the step with no card behind it; it must finish without touching the card.
        awaitTask(std::move(*running));
        // Once the step ends, only the fixture's own depsAlive remains, so no copy leaked.
        QCOMPARE(depsAlive.use_count(), 1);
        // Only the delete step clears the cached level, and it does so even with the card gone.
        QCOMPARE(cacheClears, step == QLatin1String("delete") ? 1 : 0);
    }

    void deleteRefused()
    {
        // Thrown by the fake delete; the expected notice shows a generic text, not this code.
        deleteFailure = QStringLiteral("no_ai_server");
        backendStatus = statusOf(AiBackendStatus::ready);
        AiCardController card(deps());
        card.setShown(true);
        awaitTask(card.runDelete());
        // A failed deletion keeps the cached level and the Ready view.
        QCOMPARE(cacheClears, 0);
        QCOMPARE(card.view(), AiCardController::Ready);
        QVERIFY(!card.deleting());
        QCOMPARE(Notices::instance()->text(),
                 QStringLiteral("Delete failed: Something went wrong. Please try again."));
    }

    // Rows expect percent and fraction capped at 100 and 1.0 once cost passes the limit, and both
    // 0 when the limit is 0.
    void usageFigures_data()
    {
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("limit");
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("fraction");
        QTest::newRow("half") << 2.5 << 5.0 << 50 << 0.5;
        QTest::newRow("over") << 7.0 << 5.0 << 100 << 1.0;
        QTest::newRow("no limit") << 3.0 << 0.0 << 0 << 0.0;
    }
    void usageFigures()
    {
        QFETCH(double, cost);
        QFETCH(double, limit);
        QFETCH(int, percent);
        QFETCH(double, fraction);
        usage = AiWeeklyUsage{};
        usage->cost = cost;
        usage->weeklyLimit = limit;
        // The whole week's cost falls on the first day, so that day's share is 1 whenever the cost
        // is above 0.
        usage->dailyCost = {cost, 0, 0, 0, 0, 0, 0};
        backendStatus = statusOf(AiBackendStatus::ready);
        AiCardController card(deps());
        card.setShown(true);
        QCOMPARE(card.usedPercent(), percent);
        QCOMPARE(card.usedFraction(), fraction);
        QCOMPARE(card.dailyShares().first().toDouble(), cost > 0 ? 1.0 : 0.0);
    }

    // init() left usage empty, so the fake usage call returns nothing.
    void usageUnavailable()
    {
        backendStatus = statusOf(AiBackendStatus::ready);
        AiCardController card(deps());
        card.setShown(true);
        // Ready without usage: not loading, and every figure reads 0.
        QVERIFY(!card.hasUsage());
        QVERIFY(!card.usageLoading());
        QCOMPARE(card.usedPercent(), 0);
        QCOMPARE(card.requestCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAiCard)
#include "tst_ai_card.moc"
