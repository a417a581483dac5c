/*
 * Tests the Navigator singleton, a stack of entries that each have an integer id, a type name and
 * a kind (page unless Sheet or Dialog is passed), exposed as a model whose CoveredRole says
 * whether a page above hides an entry. push and replace return ids that later calls use to replace
 * or close an entry. Closing an entry also removes everything above it, and pushAndWait returns a
 * task that resolves with the value given to close. didPushNext and didPopNext carry the id of the
 * entry that was just covered or uncovered. The last two tests drive SessionManager invalidation
 * through a ZembrioApp built over in-memory stores.
 */
#include "app/zembrio_app.h"
#include "navigation/navigator.h"
#include "services/app_state.h"
#include "services/session_manager.h"
#include "support/fake_stores.h"
#include "support/qcoro_test.h"

#include <QSignalSpy>
#include <QTest>

class TestNavigator : public QObject {
    Q_OBJECT

    Navigator* nav = nullptr;

private Q_SLOTS:
    void init()
    {
        nav = Navigator::instance();
        // Closing the bottom entry closes everything above it, so this one call empties whatever
        // the previous test left.
        if (nav->depth() > 0)
            nav->close(nav->entries().first().id);
    }

    void pushReplaceAndReplaceAll()
    {
        const int gate = nav->push(QStringLiteral("StartupGate"));
        // replace returns a new id for the replacement, and the old id no longer names any entry.
        const int lock = nav->replace(gate, QStringLiteral("LockScreen"));
        QCOMPARE(nav->typeNames(), QStringList{QStringLiteral("LockScreen")});
        nav->push(QStringLiteral("LanguageSheet"), {}, Navigator::Kind::Sheet);
        QCOMPARE(nav->typeNames(),
                 (QStringList{QStringLiteral("LockScreen"), QStringLiteral("LanguageSheet")}));
        // A sheet on top stops the lock screen from being top, even though the lock screen stays
        // visible.
        QVERIFY(!nav->isTop(lock));
        // replaceAll discards the whole stack, sheets included, and leaves a single entry.
        nav->replaceAll(QStringLiteral("AuthPage"));
        QCOMPARE(nav->typeNames(), QStringList{QStringLiteral("AuthPage")});
    }

    void replaceKeepsWhatLiesAbove()
    {
        // A renewal page opened from a notification over the lock screen outlives the hand-over.
        const int lock = nav->push(QStringLiteral("LockScreen"));
        const int renew = nav->push(QStringLiteral("VpnSessionRenewPage"));
        QSignalSpy popped(nav, &Navigator::didPopNext);
        // replace swaps the entry in place: entries above it stay, and because the top is
        // unchanged no didPopNext fires.
        const int home = nav->replace(lock, QStringLiteral("VpnHomePage"));
        QCOMPARE(nav->typeNames(),
                 (QStringList{QStringLiteral("VpnHomePage"), QStringLiteral("VpnSessionRenewPage")}));
        QVERIFY(nav->isTop(renew));
        QCOMPARE(popped.count(), 0); // the top did not change
        // The new bottom page starts out covered by the renewal page above it.
        QCOMPARE(nav->data(nav->index(0), Navigator::CoveredRole).toBool(), true);
        nav->close(renew);
        QVERIFY(nav->isTop(home));
    }

    void waitersResumeAfterTheChangeAndItsObservers()
    {
        nav->push(QStringLiteral("VpnHomePage"));
        QStringList events;
        // QCoro tasks start eagerly, so the coroutine pushes the dialog and suspends before
        // replaceAll removes it.
        auto waiter = [](Navigator* n, QStringList* log) -> QCoro::Task<> {
            co_await n->pushAndWait(QStringLiteral("DeviceLimitDialog"), {}, Navigator::Kind::Dialog);
            *log << QStringLiteral("resumed over ") + n->typeNames().join(QLatin1Char(','));
        }(nav, &events);
        connect(nav, &Navigator::didPopNext, this, [&] { events << QStringLiteral("observer"); });
        nav->replaceAll(QStringLiteral("AuthPage"));
        disconnect(nav, &Navigator::didPopNext, this, nullptr);
        // The order shows that the waiter resumes only after the didPopNext observers have run,
        // and that it sees the final stack rather than an intermediate one.
        QCOMPARE(events, (QStringList{QStringLiteral("observer"), QStringLiteral("resumed over AuthPage")}));
    }

    void replacingAGonePageDoesNothing()
    {
        const int page = nav->push(QStringLiteral("LockScreen"));
        nav->replaceAll(QStringLiteral("AuthPage"));
        // A stale id makes replace return 0 and leave the stack untouched.
        QCOMPARE(nav->replace(page, QStringLiteral("VpnHomePage")), 0);
        QCOMPARE(nav->typeNames(), QStringList{QStringLiteral("AuthPage")});
    }

    void sheetsLeaveThePageBelowVisibleButPagesCoverIt()
    {
        nav->push(QStringLiteral("LockScreen"));
        nav->push(QStringLiteral("LanguageSheet"), {}, Navigator::Kind::Sheet);
        // A sheet leaves the page below it uncovered.
        QCOMPARE(nav->data(nav->index(0), Navigator::CoveredRole).toBool(), false);
        nav->push(QStringLiteral("AuthPage"));
        // A page pushed on top covers both the lock screen and the sheet; only the top entry stays
        // uncovered.
        QCOMPARE(nav->data(nav->index(0), Navigator::CoveredRole).toBool(), true);
        QCOMPARE(nav->data(nav->index(1), Navigator::CoveredRole).toBool(), true);
        QCOMPARE(nav->data(nav->index(2), Navigator::CoveredRole).toBool(), false);
    }

    void closingAnEntryClosesEverythingAboveAndDeliversTheResult()
    {
        nav->push(QStringLiteral("LockScreen"));
        // Left unawaited until after close; right after this push the dialog is the top entry.
        auto waiting = nav->pushAndWait(QStringLiteral("DeviceLimitDialog"), {}, Navigator::Kind::Dialog);
        const int dialog = nav->topEntryId();
        nav->push(QStringLiteral("LanguageSheet"), {}, Navigator::Kind::Sheet);
        // Closing the dialog also removes the sheet above it and hands "done" to the waiting task.
        nav->close(dialog, QStringLiteral("done"));
        QCOMPARE(awaitTask(std::move(waiting)).toString(), QStringLiteral("done"));
        QCOMPARE(nav->typeNames(), QStringList{QStringLiteral("LockScreen")});
    }

    void routeObserverSeesPushAndPop()
    {
        const int page = nav->push(QStringLiteral("LockScreen"));
        QSignalSpy pushedOver(nav, &Navigator::didPushNext);
        QSignalSpy poppedTo(nav, &Navigator::didPopNext);
        const int sheet = nav->push(QStringLiteral("LanguageSheet"), {}, Navigator::Kind::Sheet);
        QCOMPARE(pushedOver.count(), 1);
        QCOMPARE(pushedOver.at(0).at(0).toInt(), page);
        nav->close(sheet);
        // Closing the sheet uncovers the page, which didPopNext reports by id.
        QCOMPARE(poppedTo.last().at(0).toInt(), page);
    }

    void sessionInvalidationLeavesOnlyTheLockScreen()
    {
        auto secure = std::make_shared<InMemorySecureStore>();
        secure->values.insert(QStringLiteral("auth_token"), QStringLiteral("stored"));
        // The shared in-memory stores let the test inspect what invalidation erases.
        SecureStore::setShared(secure);
        PreferenceStore::setShared(std::make_shared<InMemoryPreferenceStore>());
        ZembrioApp root(nullptr, nullptr, nullptr);
        // Navigation happens only while attached; the next test shows that a detached navigator
        // gets no entries.
        nav->setAttached(true);
        nav->push(QStringLiteral("VpnHomePage"));
        nav->push(QStringLiteral("ProfileSheet"), {}, Navigator::Kind::Sheet);
        AppState::instance().authToken = QStringLiteral("signed-in");

        // Two replies report the ended session at about the same time.
        auto first = SessionManager::instance().invalidateSession();
        auto second = SessionManager::instance().invalidateSession();
        awaitTask(std::move(first));
        awaitTask(std::move(second));

        QCOMPARE(nav->typeNames(), QStringList{QStringLiteral("LockScreen")});
        // Invalidation removes the stored token and also clears the one held in AppState.
        QVERIFY(!secure->values.contains(QStringLiteral("auth_token")));
        QVERIFY(!AppState::instance().authToken);
        // Reset so later tests start detached.
        nav->setAttached(false);
    }

    void invalidationBeforeTheInterfaceStartsDoesNotNavigate()
    {
        SecureStore::setShared(std::make_shared<InMemorySecureStore>());
        ZembrioApp root(nullptr, nullptr, nullptr);
        nav->setAttached(false);
        AppState::instance().authToken = QStringLiteral("signed-in");
        awaitTask(SessionManager::instance().invalidateSession());
        // While detached, invalidation pushes nothing and the stack stays empty.
        QCOMPARE(nav->depth(), 0);
    }
};

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
