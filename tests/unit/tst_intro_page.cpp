/*
 * Exercises the intro page controller against an in-memory preference store and the shared
 * Navigator singleton. Each test builds its controller through page(), which resets the navigation
 * stack to a single IntroPage entry, so the stack checks afterwards see only what the controller
 * did. Finishing runs through IntroService, so its effect shows in two places: the stored seen
 * version and the stack being replaced by the lock screen.
 */
#include "navigation/navigator.h"
#include "pages/intro_page.h"
#include "platform/desktop_appearance.h"
#include "services/intro_service.h"
#include "support/fake_stores.h"
#include "support/qcoro_test.h"

#include <QTest>

class TestIntroPage : public QObject {
    Q_OBJECT

    InMemoryPreferenceStore prefs;

    // Each controller gets a fresh IntroService over the shared prefs with the fixed version text
    // "1.4.0+27", so seen checks compare against that exact string.
    std::unique_ptr<IntroPageController> page(bool reduceMotion = false)
    {
        auto ctl = std::make_unique<IntroPageController>(
            std::make_shared<IntroService>(&prefs, QStringLiteral("1.4.0+27")), reduceMotion);
        // replaceAll clears whatever earlier tests left on the singleton's stack; the returned id
        // ties the controller to its new entry.
        ctl->setEntryId(Navigator::instance()->replaceAll(QStringLiteral("IntroPage")));
        return ctl;
    }

private Q_SLOTS:
    void init()
    {
        // prefs is shared by every test, so stored values and the write-failure switch are reset
        // before each one.
        prefs.values.clear();
        prefs.failWrites = false;
    }

    void indexFollowsTheSlideInView()
    {
        auto ctl = page();
        QCOMPARE(ctl->slideCount(), 4);
        QVERIFY(!ctl->lastSlide());
        ctl->setIndex(3);
        QVERIFY(ctl->lastSlide());
        // Out-of-range indexes are clamped to 0..slideCount-1, so 7 becomes 3 and -1 becomes 0.
        ctl->setIndex(7);
        QCOMPARE(ctl->index(), 3);
        ctl->setIndex(-1);
        QCOMPARE(ctl->index(), 0);
    }

    void finishingRecordsTheVersionAndOpensTheLockScreen()
    {
        auto ctl = page();
        ctl->setIndex(1); // "Skip" on slide 2
        awaitTask(ctl->runFinish());
        QCOMPARE(prefs.values.value(IntroService::seenKey).toString(), QStringLiteral("1.4.0+27"));
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("LockScreen")});
        QVERIFY(!awaitTask(IntroService(&prefs, QStringLiteral("1.4.0+27")).shouldShowIntro()));
        // "+28" differs from the stored "+27", so a new build shows the intro again.
        QVERIFY(awaitTask(IntroService(&prefs, QStringLiteral("1.4.0+28")).shouldShowIntro()));
    }

    void skipAndGetStartedTogetherFinishOnce()
    {
        auto ctl = page();
        // Two un-awaited finish calls, as when Skip and Get Started both fire. QTRY waits for the
        // navigation, and a depth of 1 shows that the second call added nothing.
        ctl->finish();
        ctl->finish();
        QTRY_COMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("LockScreen")});
        QCOMPARE(Navigator::instance()->depth(), 1);
    }

    void aStoreThatCannotWriteDoesNotHoldTheUserHere()
    {
        prefs.failWrites = true;
        auto ctl = page();
        // The service raises on the failed write, yet the controller still moves on to the lock
        // screen.
        awaitTask(ctl->runFinish());
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("LockScreen")});
    }

    // Where the desktop's setting comes from is DesktopAppearance's test; here: the page follows it.
    void reducedMotionFollowsTheDesktop()
    {
        QCOMPARE(IntroPageController::systemReducesMotion(), DesktopAppearance::instance().reduceMotion());
        // Here the constructor flag, not the desktop setting, decides reduceMotion().
        QVERIFY(page(true)->reduceMotion());
        QVERIFY(!page(false)->reduceMotion());
    }
};

QTEST_GUILESS_MAIN(TestIntroPage)
#include "tst_intro_page.moc"
