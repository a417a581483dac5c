/*
 * These tests drive BrowserPageController as its web view layer would, by calling its event
 * methods with tab keys, and they watch its request signals with QSignalSpy. Native calls go to a
 * FakeNativeChannel. Replies queued on it with pushResult, pushHang or pushPlatformError decide
 * what the credential request and the proxy start return. init builds a fresh proxy platform and
 * navigator entry for each test. The page is browsing only once its proxy is ready and
 * markTransitionDone has been called.
 */
#include "navigation/navigator.h"
#include "pages/browser_page.h"
#include "services/app_state.h"
#include "services/browser_proxy_platform.h"
#include "services/vpn_credential_service.h"
#include "support/fake_clock.h"
#include "support/fake_native_channel.h"
#include "support/fake_webview_proxy_adapter.h"
#include "support/log_capture.h"
#include "support/native_replies.h"
#include "support/qcoro_test.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {
// Queued replies and call counts on the channel are keyed by these method names.
const QString kHttp = QStringLiteral("httpRequest");
const QString kStart = QStringLiteral("browserProxyStart");
const QString kStartPage = QStringLiteral("https://search.example/");
} // namespace

class TestBrowserPage : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeNativeChannel> core;
    // The adapter records the proxy address last applied to the web view, read later through
    // current.
    std::shared_ptr<FakeWebViewProxyAdapter> adapter;
    // Credential lifetimes are measured against this clock, not the wall clock.
    FakeClock clock;
    // The page keeps only a raw pointer to this, so the page must be destroyed first; cleanup does
    // that, and member order does it at teardown.
    std::unique_ptr<BrowserProxyPlatform> proxy;
    std::unique_ptr<BrowserPageController> page;
    // This is the navigator entry id from init, handed to the page; closing it is how a test
    // closes the page.
    int entry = 0;

    // The credential expires an hour after the fake clock's current time, so it stays valid for
    // the whole test.
    QCborValue credentialReply() const { return NativeReplies::credential(clock.nowSeconds() + 3600); }
    void replyCredential() { core->pushResult(kHttp, credentialReply()); }
    // A page on the stack with its proxy started and its transition over.
    void openBrowsing()
    {
        // The credential reply and the proxy start reply, with port 4242, are queued before
        // opening, because open starts the proxy at once. proxyReady arrives asynchronously, hence
        // QTRY_VERIFY.
        replyCredential();
        core->pushResult(kStart, QCborValue(4242));
        openPage();
        QTRY_VERIFY(page->proxyReady());
        page->markTransitionDone();
        QVERIFY(page->browsing());
    }
    void openPage()
    {
        // The search prefix here has no "?q=", yet the start page is still its scheme and host
        // with a bare path.
        page = std::make_unique<BrowserPageController>(
            BrowserAddressParser(QUrl(QStringLiteral("https://search.example/search"))));
        // The entry id and the proxy are set before open, which uses the proxy.
        page->setEntryId(entry);
        page->setProxy(proxy.get());
        page->open();
    }
    void addTabs(int count)
    {
        // New tabs are created until count exist. Then each tab i gets its own site address and
        // title, so a row can tell which tab is shown.
        while (page->tabs()->rowCount() < count)
            page->newTab();
        for (int i = 0; i < count; ++i)
            page->loadStopped(page->tabs()->at(i).key, QUrl(QStringLiteral("https://site%1.example/").arg(i)),
                              QStringLiteral("Site %1").arg(i), false, false);
    }

private Q_SLOTS:
    // Test mode makes QStandardPaths use test locations instead of the user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        // The singleton is reset and given sign-in values, so no state from one test reaches the
        // next.
        AppState::instance().reset();
        AppState::instance().authToken = QStringLiteral("token-abc");
        AppState::instance().deviceAuth = QStringLiteral("secret-xyz");
        core = std::make_shared<FakeNativeChannel>();
        adapter = std::make_shared<FakeWebViewProxyAdapter>();
        proxy = std::make_unique<BrowserProxyPlatform>(
            core, std::make_shared<VpnCredentialService>(core, &clock, 1), adapter, &clock);
        // replaceAll leaves a single BrowserPage entry, which is why the navigator depth starts at
        // 1.
        entry = Navigator::instance()->replaceAll(QStringLiteral("BrowserPage"));
    }
    void cleanup() { page.reset(); }

    void opensOnTheStartPageAndWaitsForTheProxyAndTheTransition()
    {
        // The credential request is left pending, so the page can be checked before its proxy is
        // ready.
        core->pushHang(kHttp);
        openPage();
        QCOMPARE(page->tabs()->rowCount(), 1);
        QCOMPARE(page->addressText(), kStartPage);
        QCOMPARE(page->tabs()->at(0).initialUri, QUrl(kStartPage));
        QVERIFY(!page->proxyReady());
        page->markTransitionDone();
        // A finished transition alone is not enough to browse while the proxy is still starting.
        QVERIFY(!page->browsing());

        core->pushResult(kStart, QCborValue(4242));
        // Releasing the pending request answers it, and the queued start reply then completes the
        // proxy.
        core->releaseHangs(credentialReply());
        QTRY_VERIFY(page->proxyReady());
        QVERIFY(page->browsing());
    }

    void runningProxyShowsThePagesWithoutAnyCall()
    {
        replyCredential();
        core->pushResult(kStart, QCborValue(4242));
        // The proxy is started beforehand and its calls cleared, so any call made while opening
        // would show up.
        awaitTask(proxy->start());
        core->clearCalls();
        openPage();
        QVERIFY(page->proxyReady());
        QVERIFY(!page->browsing()); // until the transition is over
        page->markTransitionDone();
        QVERIFY(page->browsing());
        QVERIFY(core->calls().isEmpty());
    }

    void backgroundedProxyIsRestartedOnOpening()
    {
        replyCredential();
        core->pushResult(kStart, QCborValue(4242));
        awaitTask(proxy->start());
        // A backgrounded proxy is started again on opening; this time the queued reply carries
        // port 4343, and two starts are counted.
        proxy->markBackgrounded();
        core->pushResult(kStart, QCborValue(4343));
        openPage();
        QTRY_VERIFY(page->proxyReady());
        QCOMPARE(core->callCount(kStart), 2);
    }

    void deviceLimitShowsItsMessageInPlaceOfThePages()
    {
        // A 403 refusal carrying this code fails the credential step, so the proxy start is never
        // called.
        core->pushResult(kHttp, NativeReplies::refusal(403, QStringLiteral("device_limit_exceeded")));
        openPage();
        page->markTransitionDone();
        QTRY_COMPARE(page->proxyErrorId(), QStringLiteral("browserDeviceLimit"));
        QVERIFY(!page->proxyReady());
        QVERIFY(!page->browsing());
        QCOMPARE(core->callCount(kStart), 0);
    }

    // Credential codes map to their own message ids; other credential codes, every proxy code
    // except unsupported, and any other error all map to browserProxyFailed.
    void errorMessages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("id");
        QTest::newRow("device limit") << "credential"
                                      << "device_limit_exceeded"
                                      << "browserDeviceLimit";
        QTest::newRow("not unlocked") << "credential"
                                      << "state_not_initialized"
                                      << "browserUnlockAgain";
        QTest::newRow("signed out") << "credential"
                                    << "invalid_auth"
                                    << "browserSignInAgain";
        QTest::newRow("no server") << "credential"
                                   << "network_connection_issue"
                                   << "lockServerUnreachable";
        QTest::newRow("other credential code") << "credential"
                                               << "retryable"
                                               << "browserProxyFailed";
        QTest::newRow("unsupported") << "proxy"
                                     << "unsupported"
                                     << "browserProxyUnsupported";
        QTest::newRow("start failed") << "proxy"
                                      << "start_failed"
                                      << "browserProxyFailed";
        QTest::newRow("web view") << "proxy"
                                  << "webview_proxy_failed"
                                  << "browserProxyFailed";
        QTest::newRow("anything else") << "other"
                                       << ""
                                       << "browserProxyFailed";
    }
    void errorMessages()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(QString, id);
        // The kind column chooses which exception type is built around the code.
        if (kind == QLatin1String("credential"))
            QCOMPARE(BrowserPageController::proxyErrorIdFor(VpnCredentialException(code)), id);
        else if (kind == QLatin1String("proxy"))
            QCOMPARE(BrowserPageController::proxyErrorIdFor(BrowserProxyException(code)), id);
        else
            QCOMPARE(
                BrowserPageController::proxyErrorIdFor(NativeChannelError(NativeChannelError::Kind::Timeout)),
                id);
    }

    void removingTheOnlyTabLeavesAFreshStartPage()
    {
        openBrowsing();
        const int oldKey = page->activeKey();
        // The tab is left loading, to show that the replacement tab starts idle.
        page->loadStarted(oldKey, QUrl(QStringLiteral("https://elsewhere.example/")));
        page->removeTab(0);
        // Removing the last tab creates a new one with a fresh key on the start page, instead of
        // leaving no tab.
        QCOMPARE(page->tabs()->rowCount(), 1);
        QVERIFY(page->activeKey() != oldKey);
        QCOMPARE(page->tabs()->at(0).url, kStartPage);
        QCOMPARE(page->addressText(), kStartPage);
        QVERIFY(!page->loading());
    }

    void removingTabs_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("newActive");
        QTest::addColumn<int>("shownSite");
        // Four tabs show sites 0 to 3. Take active 2 with tab 0 removed: everything shifts down,
        // the active index becomes 1, and site 2 is still shown. With the active middle tab 1
        // removed, the index stays 1, but site 2 has moved into that slot.
        QTest::newRow("before the active one") << 2 << 0 << 1 << 2;
        // When the last tab is active and removed, the active index falls back to the new last
        // tab, index 2.
        QTest::newRow("the active last one") << 3 << 3 << 2 << 2;
        QTest::newRow("after the active one") << 1 << 3 << 1 << 1;
        QTest::newRow("the active middle one") << 1 << 1 << 1 << 2;
    }
    void removingTabs()
    {
        QFETCH(int, active);
        QFETCH(int, removed);
        QFETCH(int, newActive);
        QFETCH(int, shownSite);
        openBrowsing();
        addTabs(4);
        page->selectTab(active);
        page->removeTab(removed);
        QCOMPARE(page->tabs()->rowCount(), 3);
        QCOMPARE(page->activeIndex(), newActive);
        QCOMPARE(page->addressText(), QStringLiteral("https://site%1.example/").arg(shownSite));
    }

    void newAndSelectedTabsShowTheirAddress()
    {
        openBrowsing();
        addTabs(2);
        page->selectTab(0);
        QCOMPARE(page->addressText(), QStringLiteral("https://site0.example/"));
        page->newTab();
        QCOMPARE(page->tabs()->rowCount(), 3);
        QCOMPARE(page->activeIndex(), 2);
        QCOMPARE(page->addressText(), kStartPage);
        // An index past the end changes nothing.
        page->selectTab(7); // out of range: ignored
        QCOMPARE(page->activeIndex(), 2);

        // openInNewTab appends the tab, makes it active, and shows its address straight away.
        page->openInNewTab(QUrl(QStringLiteral("https://linked.example/page")));
        QCOMPARE(page->tabs()->rowCount(), 4);
        QCOMPARE(page->activeIndex(), 3);
        QCOMPARE(page->tabs()->at(3).initialUri, QUrl(QStringLiteral("https://linked.example/page")));
        QCOMPARE(page->addressText(), QStringLiteral("https://linked.example/page"));
    }

    // A page may open http and https addresses in a new tab, nothing else: no data: page made up by
    // the linking page (a fake sign-in form), no local file, no script.
    void pagesOpenOnlyWebAddressesInNewTabs_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://linked.example/page" << true;
        QTest::newRow("http") << "http://linked.example/" << true;
        QTest::newRow("data page") << "data:text/html,<title>Sign in</title><form>password</form>" << false;
        // The scheme check ignores case.
        QTest::newRow("data in capitals") << "DATA:text/html;base64,PGgxPkhpPC9oMT4=" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
    }
    void pagesOpenOnlyWebAddressesInNewTabs()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        openBrowsing();
        page->openInNewTab(QUrl(link));
        // A rejected link adds no tab and leaves the active tab where it was.
        QCOMPARE(page->tabs()->rowCount(), opened ? 2 : 1);
        QCOMPARE(page->activeIndex(), opened ? 1 : 0);
    }

    // The private browser logs no address, host or title of what it shows: a scheme at most.
    void logKeepsNoVisitedAddress()
    {
        // Log lines are collected only while this object exists.
        LogCapture log;
        openBrowsing();
        const int key = page->activeKey();
        const QUrl visited(QStringLiteral("https://secret-clinic.example:8443/appointments?id=42"));
        page->loadStarted(key, visited);
        page->titleChanged(key, QStringLiteral("Your appointment at the clinic"));
        page->loadStopped(key, visited, QStringLiteral("Your appointment at the clinic"), false, false);
        page->loadFailed(key, visited, QStringLiteral("connection"),
                         QStringLiteral("Could not reach secret-clinic.example"));
        page->openInNewTab(QUrl(QStringLiteral("data:text/html,secret-clinic")));
        const QStringList& lines = log.captured();
        // Load start and load error are logged with only their scheme.
        QVERIFY(!lines.filter(QStringLiteral("[browser] onLoadStart scheme=https")).isEmpty());
        QVERIFY(!lines.filter(QStringLiteral("[browser] onReceivedError scheme=https")).isEmpty());
        // Every captured line is checked for both the host word and the title word.
        for (const QString& line : std::as_const(lines))
            QVERIFY2(!line.contains(QStringLiteral("secret-clinic")) &&
                         !line.contains(QStringLiteral("appointment")),
                     qPrintable(line));
    }

    // Look-alike hosts: shown as Punycode in the field unless each label keeps to one script.
    void lookAlikeHostsShowAsPunycode()
    {
        openBrowsing();
        page->viewCreated(page->activeKey());
        // Typed ACE whose label would decode to mixed scripts stays as ACE in the field.
        page->setAddressText(QStringLiteral("xn--pple-43d.com"));
        page->submitAddress();
        QCOMPARE(page->addressText(), QStringLiteral("https://xn--pple-43d.com"));
        // A Unicode host reported by the web view is shown in ACE, both in the field and in the
        // tab model.
        page->loadStarted(page->activeKey(), QUrl(QStringLiteral("http://\u0430pple.com/login")));
        QCOMPARE(page->addressText(), QStringLiteral("http://xn--pple-43d.com/login"));
        QCOMPARE(page->tabs()->at(0).url, QStringLiteral("http://xn--pple-43d.com/login"));
        // A single-script ACE host is shown decoded.
        page->loadStarted(page->activeKey(), QUrl(QStringLiteral("https://xn--mnchen-3ya.de/")));
        QCOMPARE(page->addressText(), QStringLiteral("https://m\u00fcnchen.de/"));
    }

    void submittingWordsLoadsTheSearch()
    {
        openBrowsing();
        QSignalSpy loads(page.get(), &BrowserPageController::loadRequested);
        page->setAddressText(QStringLiteral("hello world"));
        page->submitAddress();
        QCOMPARE(page->addressText(), QStringLiteral("https://search.example/search?q=hello+world"));
        // The field is updated, but loadRequested is emitted only once the active tab has a web
        // view.
        QVERIFY(loads.isEmpty()); // no web view yet: nothing to load into

        page->viewCreated(page->activeKey());
        page->setAddressText(QStringLiteral("example.com"));
        page->submitAddress();
        QCOMPARE(loads.size(), 1);
        // The signal carries the tab key first and the URL second.
        QCOMPARE(loads.first().at(0).toInt(), page->activeKey());
        QCOMPARE(loads.first().at(1).toUrl(), QUrl(QStringLiteral("https://example.com")));
    }

    void loadErrorShowsUntilTheNextLoadStarts()
    {
        openBrowsing();
        const int key = page->activeKey();
        page->loadStarted(key, QUrl(QStringLiteral("https://down.example/")));
        QVERIFY(page->loading());
        page->loadProgress(key, 40);
        // Progress comes in as 0 to 100 and is exposed as 0 to 1, so 40 becomes 0.4.
        QCOMPARE(page->progress(), 0.4);
        page->loadFailed(key, QUrl(QStringLiteral("https://down.example/")), QStringLiteral("connection"),
                         QStringLiteral("net::ERR_PROXY_CONNECTION_FAILED"));
        // The field shows the description argument, not the error kind.
        QCOMPARE(page->loadError(), QStringLiteral("net::ERR_PROXY_CONNECTION_FAILED"));
        QVERIFY(!page->loading());
        page->loadStarted(key, QUrl(QStringLiteral("https://up.example/")));
        QVERIFY(page->loadError().isEmpty());
        QCOMPARE(page->addressText(), QStringLiteral("https://up.example/"));
    }

    void typingSurvivesTheActivePagesOwnEvents()
    {
        openBrowsing();
        const int key = page->activeKey();
        page->viewCreated(key);
        // Setting the text marks the field as being edited, and the active tab's own events then
        // leave it alone until submit.
        page->setAddressText(QStringLiteral("typed.example"));
        // The start page finishes loading while the user types: their text stays.
        page->loadStarted(key, QUrl(QStringLiteral("https://start.example/")));
        page->historyUpdated(key, QUrl(QStringLiteral("https://start.example/")), false, false);
        page->loadStopped(key, QUrl(QStringLiteral("https://start.example/")), QStringLiteral("Start"), false,
                          false);
        QCOMPARE(page->addressText(), QStringLiteral("typed.example"));
        QSignalSpy loads(page.get(), &BrowserPageController::loadRequested);
        page->submitAddress();
        QCOMPARE(loads.size(), 1);
        QCOMPARE(loads.first().at(1).toUrl(), QUrl(QStringLiteral("https://typed.example")));
        // Once submitted, the field follows the page again (a redirect shows where it went).
        page->loadStarted(key, QUrl(QStringLiteral("https://www.typed.example/")));
        QCOMPARE(page->addressText(), QStringLiteral("https://www.typed.example/"));
        // Switching tabs shows that tab's address, whatever was typed.
        page->newTab();
        page->setAddressText(QStringLiteral("half-typ"));
        page->selectTab(0);
        QCOMPARE(page->addressText(), QStringLiteral("https://www.typed.example/"));
    }

    void eventsOfAnotherTabLeaveTheAddressField()
    {
        openBrowsing();
        addTabs(2);
        page->selectTab(0);
        const int other = page->tabs()->at(1).key;
        page->loadStarted(other, QUrl(QStringLiteral("https://background.example/")));
        // Only the other tab's entry takes the new URL and back state; the active tab's canGoBack
        // stays false.
        page->historyUpdated(other, QUrl(QStringLiteral("https://background.example/next")), true, false);
        // A failure in a background tab sets no load error on the page.
        page->loadFailed(other, QUrl(), QStringLiteral("dns"), QStringLiteral("gone"));
        QCOMPARE(page->addressText(), QStringLiteral("https://site0.example/"));
        QVERIFY(page->loadError().isEmpty());
        QVERIFY(!page->canGoBack());
        QCOMPARE(page->tabs()->at(1).url, QStringLiteral("https://background.example/next"));
        QVERIFY(page->tabs()->at(1).canGoBack);
    }

    void titleIsKeptWhenAPageHasNone()
    {
        openBrowsing();
        const int key = page->activeKey();
        page->titleChanged(key, QStringLiteral("First"));
        // An empty title keeps the previous one, while the fourth argument still sets canGoBack.
        page->loadStopped(key, QUrl(), QString(), true, false);
        QCOMPARE(page->tabs()->at(0).title, QStringLiteral("First"));
        QVERIFY(page->canGoBack());
    }

    void toolbarCommandsGoToTheActiveView()
    {
        openBrowsing();
        QSignalSpy reloads(page.get(), &BrowserPageController::reloadRequested);
        QSignalSpy stops(page.get(), &BrowserPageController::stopRequested);
        QSignalSpy backs(page.get(), &BrowserPageController::backRequested);
        const int key = page->activeKey();
        // Back does nothing while canGoBack is false.
        page->goBack(); // cannot go back: nothing
        QCOMPARE(backs.size(), 0);
        // When idle, reloadOrStop reloads; once a load has started, it stops.
        page->reloadOrStop();
        QCOMPARE(reloads.size(), 1);
        page->loadStarted(key, QUrl());
        page->reloadOrStop();
        QCOMPARE(stops.size(), 1);
        // A history update with canGoBack true is what enables back.
        page->historyUpdated(key, QUrl(QStringLiteral("https://a.example/")), true, false);
        page->goBack();
        QCOMPARE(backs.size(), 1);
    }

    void tabSheetWaitsForTheThumbnail()
    {
        openBrowsing();
        const int key = page->activeKey();
        page->viewCreated(key);
        QSignalSpy asked(page.get(), &BrowserPageController::thumbnailRequested);
        // With a web view present, the sheet waits for the requested thumbnail; the navigator
        // stays at one entry until thumbnailTaken arrives.
        page->openTabSheet();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(Navigator::instance()->depth(), 1); // not yet

        QImage shot(144, 96, QImage::Format_RGB32);
        shot.fill(Qt::red);
        page->thumbnailTaken(key, QVariant(shot));
        QTRY_COMPARE(Navigator::instance()->typeNames().last(), QStringLiteral("BrowserTabSheet"));

        // The thumbnail is stored as JPEG bytes at the captured 144 by 96 size, and the model role
        // turns it into a data URL.
        const QByteArray jpeg = page->tabs()->at(0).thumbnail;
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        // QBuffer needs a non-const pointer; the bytes are only read here.
        QBuffer buffer(const_cast<QByteArray*>(&jpeg));
        QImageReader reader(&buffer, "JPG");
        QCOMPARE(reader.read().size(), QSize(144, 96));
        const QString dataUrl =
            page->tabs()->data(page->tabs()->index(0), BrowserTabModel::ThumbnailRole).toString();
        QVERIFY(dataUrl.startsWith(QStringLiteral("data:image/jpeg;base64,/9j/")));

        // Covered by the sheet, the page opens no second one.
        page->openTabSheet();
        QCOMPARE(asked.size(), 1);
    }

    void tabSheetOpensWithoutAThumbnailWhenNoViewCanGive_one()
    {
        openBrowsing();
        // With no web view, the sheet opens at once and the thumbnail stays empty.
        page->openTabSheet(); // no web view yet
        QTRY_COMPARE(Navigator::instance()->typeNames().last(), QStringLiteral("BrowserTabSheet"));
        QVERIFY(page->tabs()->at(0).thumbnail.isEmpty());
    }

    void resumeRestartsTheProxyAndReloads()
    {
        openBrowsing();
        const int key = page->activeKey();
        page->loadFailed(key, QUrl(), QStringLiteral("connection"), QStringLiteral("proxy gone"));
        QSignalSpy reloads(page.get(), &BrowserPageController::reloadRequested);
        core->pushResult(kStart, QCborValue(4343));
        // Losing the focus is not the background.
        page->onApplicationStateChanged(Qt::ApplicationInactive);
        page->onApplicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(core->callCount(kStart), 1);

        page->onApplicationStateChanged(Qt::ApplicationHidden);
        page->onApplicationStateChanged(Qt::ApplicationActive);
        // The return from Hidden restarts the proxy on port 4343, reloads the active tab, clears
        // its load error, and points the adapter at the new port.
        QTRY_COMPARE(reloads.size(), 1);
        QCOMPARE(core->callCount(kStart), 2);
        QCOMPARE(reloads.first().at(0).toInt(), key);
        QVERIFY(page->loadError().isEmpty());
        QCOMPARE(adapter->current, QUrl(QStringLiteral("http://127.0.0.1:4343")));
    }

    void failedResumeShowsTheErrorAndStaysThere()
    {
        openBrowsing();
        // A platform error on start shows browserProxyFailed and ends browsing.
        core->pushPlatformError(kStart, QStringLiteral("proxy_start_failed"));
        awaitTask(page->recoverAfterResume());
        QCOMPARE(page->proxyErrorId(), QStringLiteral("browserProxyFailed"));
        QVERIFY(!page->browsing());
        // With the error shown, a later return from the background does nothing.
        awaitTask(page->recoverAfterResume());
        // Two starts were made, the first at opening and the second at the first resume; the
        // second resume makes none.
        QCOMPARE(core->callCount(kStart), 2);
    }

    void closedPageIgnoresALateProxyStart()
    {
        core->pushHang(kHttp);
        openPage();
        // The page is closed while its credential request is still pending.
        Navigator::instance()->close(entry);
        replyCredential();
        core->releaseHangs(NativeReplies::refusal(403, QStringLiteral("device_limit_exceeded")));
        // Waiting until nothing hangs ensures the late refusal was delivered before the page is
        // checked.
        QTRY_COMPARE(core->hangingCount(), 0);
        QVERIFY(page->proxyErrorId().isEmpty());
        QVERIFY(!page->proxyReady());
    }
};

// A full application object is created, unlike in the GUI-less parser test.
QTEST_MAIN(TestBrowserPage)
#include "tst_browser_page.moc"
