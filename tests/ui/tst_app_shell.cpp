/*
 * UI tests of the application shell, driven through one real window that every window-based test
 * shares. initTestCase makes an in-memory preference store the shared one, then opens the shell on
 * it, so the tests can read back exactly what the shell writes. Before each test, init resets the
 * navigator to the lock screen. The tests find items by objectName, click them, and then check
 * route names, stored preferences, layout direction, geometry and log output. slidesDrawingArt
 * walks the whole item tree to report which intro slides currently have an active illustration
 * loader.
 */
#include "app/zembrio_app.h"
#include "l10n/app_locale_controller.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "navigation/tap_guard.h"
#include "platform/deep_links.h"
#include "platform/preference_store.h"
#include "support/app_window.h"
#include "support/fake_stores.h"
#include "support/quick_helpers.h"

#include <functional>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Imports the statically linked QML plugin so that its module's types are registered before the
// shell's QML is loaded.
Q_IMPORT_QML_PLUGIN(ZembrioPlugin)

class TestAppShell : public QObject {
    Q_OBJECT

    std::shared_ptr<InMemoryPreferenceStore> prefs = std::make_shared<InMemoryPreferenceStore>();
    // Both pointers are copied out of the local AppWindow in initTestCase and used by later tests,
    // so the window has to outlive that object.
    AppLocaleController* locales = nullptr;
    QQuickWindow* window = nullptr;

    // Shorthand for the shared helper that looks an item up by objectName in this window; the
    // tests use its result directly.
    QQuickItem* waitFor(const QString& name) { return waitForItem(window, name); }

    // The slides whose illustration is loaded, by their objectName.
    QStringList slidesDrawingArt() const
    {
        // Names of the slides whose illustration loader is active, sorted so the result does not
        // depend on the order of the tree walk.
        QStringList slides;
        QList<QQuickItem*> loaders;
        // A std::function lets the lambda call itself; it gathers every item named introArt
        // anywhere below the content item, at any depth.
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (item->objectName() == QLatin1String("introArt"))
                loaders << item;
            for (QQuickItem* child : item->childItems())
                collect(child);
        };
        collect(window->contentItem());
        for (QQuickItem* loader : loaders) {
            // Loaders that exist but are inactive are skipped, so a slide that has been paged away
            // from is missing from the result.
            if (!loader->property("active").toBool())
                continue;
            // Walks up to the nearest ancestor whose name begins with introSlide, such as
            // introSlide1.
            QQuickItem* slide = loader;
            while (slide && !slide->objectName().startsWith(QLatin1String("introSlide")))
                slide = slide->parentItem();
            // A loader outside any slide is listed as "?" rather than dropped, so it still makes
            // the comparison fail.
            slides << (slide ? slide->objectName() : QStringLiteral("?"));
        }
        slides.sort();
        return slides;
    }

private Q_SLOTS:
    // The store must become the shared one before the shell opens, or the shell would read and
    // write a store the tests never inspect.
    void initTestCase()
    {
        PreferenceStore::setShared(prefs);
        AppWindow shell;
        // If opening fails, QVERIFY returns at once and leaves locales and window null for the
        // tests that follow.
        QVERIFY(shell.open(this, prefs.get()));
        locales = shell.locales;
        window = shell.window;
    }

    // Each test starts with a one-entry stack, whatever the previous test left open, such as the
    // intro or the chat page.
    void init() { Navigator::instance()->replaceAll(QStringLiteral("LockScreen")); }

    void windowTitleIsTheAppTitle() { QCOMPARE(window->title(), QStringLiteral("Zembrio")); }

    void switchingToPersianMirrorsTheLayoutAndTranslates()
    {
        // The same tagline pointer is read again after the language switch, so the test relies on
        // the item updating its text in place.
        QQuickItem* tagline = waitFor(QStringLiteral("lockTagline"));
        QCOMPARE(tagline->property("text").toString(), QStringLiteral("Your private VPN"));

        click(window, waitFor(QStringLiteral("languageButton")));
        QTRY_COMPARE(Navigator::instance()->typeNames().last(), QStringLiteral("LanguageSheet"));
        click(window, waitFor(QStringLiteral("language_fa")));

        // Choosing a row closes the sheet and leaves only the lock screen on the stack, and the
        // code is stored under app_locale.
        QTRY_COMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("LockScreen")});
        QCOMPARE(prefs->values.value(QStringLiteral("app_locale")).toString(), QStringLiteral("fa"));
        // The exact translation is not compared: any character in Arabic script is enough, and the
        // text is printed if the check fails.
        QTRY_VERIFY(tagline->property("text").toString() != QStringLiteral("Your private VPN"));
        const QString persian = tagline->property("text").toString();
        QVERIFY2(std::any_of(persian.begin(), persian.end(),
                             [](QChar c) { return c.script() == QChar::Script_Arabic; }),
                 qPrintable(persian));
        QCOMPARE(qApp->layoutDirection(), Qt::RightToLeft);

        // The check mark of the chosen row sits on the left in a right-to-left layout.
        click(window, waitFor(QStringLiteral("languageButton")));
        QQuickItem* row = waitFor(QStringLiteral("language_fa"));
        QQuickItem* mark = findItem(row, QStringLiteral("checkMark"));
        QVERIFY(mark);
        // Maps the mark's origin into the row's coordinates; it must lie in the left half of the
        // row.
        QVERIFY(mark->mapToItem(row, QPointF(0, 0)).x() < row->width() / 2);

        // Automatic removes the app_locale key instead of storing a value, and the layout and the
        // English tagline come back.
        click(window, waitFor(QStringLiteral("language_automatic")));
        QTRY_COMPARE(qApp->layoutDirection(), Qt::LeftToRight);
        QVERIFY(!prefs->values.contains(QStringLiteral("app_locale")));
        QTRY_COMPARE(tagline->property("text").toString(), QStringLiteral("Your private VPN"));
    }

    void guardedTapIgnoredWhileASheetIsOpen()
    {
        QQuickItem* button = waitFor(QStringLiteral("languageButton"));
        int runs = 0;
        // The guarded callback is tied to the button's route; the test counts how many times the
        // callback really runs.
        auto tap = TapGuard::guarded(button, [&] { ++runs; });
        // A null callback yields an empty result instead of a callable.
        QVERIFY(!TapGuard::guarded(button, nullptr));
        const int sheet =
            Navigator::instance()->push(QStringLiteral("LanguageSheet"), {}, Navigator::Kind::Sheet);
        // With a sheet pushed above the button's page, the tap is swallowed; once the sheet is
        // closed by its id, the same tap runs.
        tap();
        QCOMPARE(runs, 0);
        Navigator::instance()->close(sheet);
        tap();
        QCOMPARE(runs, 1);
        // An item outside any page counts as being on the top route, so taps there are not
        // blocked.
        QVERIFY(TapGuard::isTopRoute(nullptr)); // outside any page
    }

    // The introduction draws the illustration of the slide in view only; paging hands it over.
    void introDrawsOnlyTheSlideInView()
    {
        // Each click on the next button pages one slide, and exactly one slide holds its
        // illustration at a time: 0, then 1, then 2.
        Navigator::instance()->replaceAll(QStringLiteral("IntroPage"));
        waitFor(QStringLiteral("introSlides"));
        QTRY_COMPARE(slidesDrawingArt(), QStringList{QStringLiteral("introSlide0")});
        click(window, waitFor(QStringLiteral("introNextButton")));
        QTRY_COMPARE(slidesDrawingArt(), QStringList{QStringLiteral("introSlide1")});
        click(window, waitFor(QStringLiteral("introNextButton")));
        QTRY_COMPARE(slidesDrawingArt(), QStringList{QStringLiteral("introSlide2")});
    }

    // A notice shows above what runs along the page's bottom edge: a tap on the chat's send button
    // reaches the button, not the notice; on a page without such controls it sits at the bottom.
    void noticeLeavesThePagesBottomBarFree()
    {
        // A 60-second duration keeps the notice up for the whole test.
        Notices::instance()->show(QStringLiteral("Something happened"), 60'000);
        QQuickItem* notice = waitFor(QStringLiteral("noticeBar"));
        // Recomputed on each call, because the notice moves when the page under it changes.
        const auto noticeRect = [&] { return notice->mapRectToScene(notice->boundingRect()); };
        // On the lock screen the notice sits within 40 pixels of the window's bottom edge.
        QVERIFY(window->height() - noticeRect().bottom() < 40);

        Navigator::instance()->push(QStringLiteral("ChatPage"));
        QQuickItem* send = waitFor(QStringLiteral("chatSendButton"));
        // QTRY waits for the notice to move above the chat's bottom bar, after which it covers
        // neither the send button nor the input.
        QTRY_VERIFY(!noticeRect().intersects(send->mapRectToScene(send->boundingRect())));
        QQuickItem* input = waitFor(QStringLiteral("chatInput"));
        QVERIFY(!noticeRect().intersects(input->mapRectToScene(input->boundingRect())));
        // The click lands on the send button's area, and afterwards the notice still holds the
        // text it was shown with.
        click(window, send);
        QCOMPARE(Notices::instance()->text(), QStringLiteral("Something happened"));

        Navigator::instance()->replaceAll(QStringLiteral("LockScreen"));
        QTRY_VERIFY(window->height() - noticeRect().bottom() < 40);
        // Dismissed here so the notice does not carry over into later tests.
        Notices::instance()->dismiss();
    }

    void deepLinkIsOnlyLogged()
    {
        QTest::ignoreMessage(QtInfoMsg, "Deep link: zembrio://open");
        const QStringList before = Navigator::instance()->typeNames();
        ZembrioApp::instance()->handleDeepLink(QUrl(QStringLiteral("zembrio://open/home")));
        QCOMPARE(Navigator::instance()->typeNames(), before);
        // The link is picked out of the arguments, past the program name and the --x flag.
        QCOMPARE(DeepLinkReceiver::linkFromArguments({"zembrio", "--x", "zembrio://a/b"})->toString(),
                 QStringLiteral("zembrio://a/b"));
    }
};

// Creates the application object and runs every private slot as a test.
QTEST_MAIN(TestAppShell)
#include "tst_app_shell.moc"
