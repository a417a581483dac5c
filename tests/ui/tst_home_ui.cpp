/*
 * Drives the app's real QML home screen under Qt Test, with a fake native channel and a fake
 * web-view proxy adapter behind the shared service hooks. initTestCase opens one window for the
 * whole run, backed by in-memory preference and secure stores. init installs fresh fakes before
 * each test, resets the signed-in AppState and rebuilds the stack as VpnHomePage alone. Each test
 * queues replies on the fake channel (set, pushed or held hanging), clicks or drags items found by
 * objectName, and checks text, properties, call counts and Navigator's stack. cleanup returns to
 * LockScreen and fails the test if any QML warning was captured during it.
 */
#include "app/zembrio_app.h"
#include "l10n/app_locale_controller.h"
#include "navigation/navigator.h"
#include "pages/vpn_home_page.h"
#include "platform/preference_store.h"
#include "services/api_clients.h"
#include "services/app_state.h"
#include "support/fake_native_channel.h"
#include "support/app_window.h"
#include "support/fake_stores.h"
#include "support/fake_webview_proxy_adapter.h"
#include "support/native_replies.h"
#include "support/quick_helpers.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZembrioPlugin)

namespace {
// Channel method name under which HTTP requests reach the fake; credential replies, hangs,
// refusals and errors are all queued on it.
const QString kHttp = QStringLiteral("httpRequest");
} // namespace

class TestHomeUi : public QObject {
    Q_OBJECT

    std::shared_ptr<InMemoryPreferenceStore> prefs = std::make_shared<InMemoryPreferenceStore>();
    // Replaced in init, so replies and call counts queued by one test never reach the next.
    std::shared_ptr<FakeNativeChannel> core;
    std::shared_ptr<FakeWebViewProxyAdapter> webView;
    QQmlApplicationEngine* engine = nullptr;
    QQuickWindow* window = nullptr;

    // waitFor waits for the item to appear; shown only checks the current tree without waiting,
    // which is why the tests use it to assert that something is absent.
    QQuickItem* waitFor(const QString& name) { return waitForItem(window, name); }
    bool shown(const QString& name) { return findItem(window->contentItem(), name) != nullptr; }
    void setStatus(const char* state)
    {
        core->setResult(QStringLiteral("status"), QCborValue(QLatin1String(state)));
    }
    // Queues one HTTP 200 envelope whose expiry is 3600 s from now, so the credential the connect
    // flow requests is still valid when the tunnel toggles.
    void replyCredential()
    {
        const QJsonObject body{
            {QStringLiteral("uuid_hex"), QStringLiteral("0123456789abcdef0123456789abcdef")},
            {QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() + 3600}};
        core->pushResult(kHttp,
                         QCborValue(envelope(200, QJsonDocument(body).toJson(QJsonDocument::Compact))));
    }

private Q_SLOTS:
    // Warnings are captured before the window opens, so QML load warnings are also caught, and the
    // shared stores are set before open so the app reads from them.
    void initTestCase()
    {
        captureQmlWarnings();
        PreferenceStore::setShared(prefs);
        SecureStore::setShared(std::make_shared<InMemorySecureStore>());
        AppWindow shell;
        QVERIFY(shell.open(this, prefs.get()));
        engine = shell.engine;
        window = shell.window;
    }

    // The fakes are installed before AppState is reset and the page is rebuilt, so VpnHomePage
    // binds to this test's channel and adapter and to the signed-in state set here.
    void init()
    {
        core = std::make_shared<FakeNativeChannel>();
        NativeApiClient::setSharedChannel(core);
        webView = std::make_shared<FakeWebViewProxyAdapter>();
        WebViewProxyAdapter::setShared(webView);
        setStatus("disconnected");
        AppState::instance().reset();
        AppState::instance().authToken = QStringLiteral("header.eyJzdWIiOiJqYW5lQGV4YW1wbGUuY29tIn0.sig");
        AppState::instance().deviceAuth = QStringLiteral("secret");
        qmlWarnings().clear();
        Navigator::instance()->replaceAll(QStringLiteral("VpnHomePage"));
    }

    // Leaving VpnHomePage first lets warnings raised while it tears down count against this test.
    void cleanup()
    {
        Navigator::instance()->replaceAll(QStringLiteral("LockScreen"));
        QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join('\n')));
    }

    // While disconnected, the metrics tab is not in the tree at all, rather than merely hidden.
    void connectButtonTogglesAndTabsFollowTheState()
    {
        QQuickItem* status = waitFor(QStringLiteral("home_status_label"));
        QCOMPARE(status->property("text").toString(), QStringLiteral("SECURE YOUR CONNECTION"));
        QCOMPARE(waitFor(QStringLiteral("homeGreeting"))->property("text").toString(),
                 QStringLiteral("Hi, Jane!"));
        QVERIFY(!shown(QStringLiteral("home_metrics_tab")));

        // The credential reply is queued before the click because connecting asks for one over
        // httpRequest before calling toggle.
        replyCredential();
        core->pushResult(QStringLiteral("toggle"), QCborValue(QStringLiteral("connected")));
        setStatus("connected");
        click(window, waitFor(QStringLiteral("home_connect_button")));
        QTRY_COMPARE(status->property("text").toString(), QStringLiteral("CONNECTION SECURED"));
        QCOMPARE(core->callCount(QStringLiteral("toggle")), 1);

        for (const char* tab : {"home_ai_tab", "home_skills_tab", "home_metrics_tab", "home_settings_tab"})
            QVERIFY2(waitFor(QLatin1String(tab)), tab);
        click(window, waitFor(QStringLiteral("home_metrics_tab")));
        QVERIFY(waitFor(QStringLiteral("home_stats_section")));
        QQuickItem* chart = waitFor(QStringLiteral("latencyChart"));
        // The latency chart always holds 120 bar heights, even with no samples yet.
        QCOMPARE(chart->property("heights").toList().size(), 120);
        // A tab opens at its top, wherever the one before was scrolled to.
        QQuickItem* scroller = waitFor(QStringLiteral("homeSheetScroller"));
        // The shared scroller is scrolled down so the tab switch can be seen to reset contentY to
        // 0.
        scroller->setProperty("contentY", 100);
        QCOMPARE(scroller->property("contentY").toReal(), 100.0);
        click(window, waitFor(QStringLiteral("home_settings_tab")));
        QVERIFY(waitFor(QStringLiteral("home_settings_section")));
        QCOMPARE(scroller->property("contentY").toReal(), 0.0);
        // The old section is removed only after its fade, hence QTRY rather than an immediate
        // check.
        QTRY_VERIFY(!shown(QStringLiteral("home_stats_section"))); // after its fade

        core->pushResult(QStringLiteral("toggle"), QCborValue(QStringLiteral("disconnected")));
        setStatus("disconnected");
        click(window, waitFor(QStringLiteral("home_connect_button")));
        QTRY_COMPARE(status->property("text").toString(), QStringLiteral("SECURE YOUR CONNECTION"));
        // Disconnecting drops the connected-only tabs and the section that was open among them.
        QVERIFY(!shown(QStringLiteral("home_metrics_tab")));
        QVERIFY(!shown(QStringLiteral("home_settings_section")));
    }

    // A hanging toggle keeps the state "changing", which is what starts the pulse.
    void pulseRunsOnlyWhileChangingAndVisible()
    {
        QQuickItem* button = waitFor(QStringLiteral("home_connect_button"));
        QVERIFY(!button->property("pulseRunning").toBool());
        replyCredential();
        core->pushHang(QStringLiteral("toggle"));
        click(window, button);
        QTRY_VERIFY(button->property("pulseRunning").toBool());

        // A full page over the home screen hides it: nothing may animate underneath.
        const int cover = Navigator::instance()->push(QStringLiteral("LockScreen"));
        // Pushing a full page stops the pulse; closing that entry by its id starts it again while
        // the toggle still hangs.
        QTRY_VERIFY(!button->property("pulseRunning").toBool());
        Navigator::instance()->close(cover);
        QTRY_VERIFY(button->property("pulseRunning").toBool());

        // Releasing the hang settles the state, and scale 1.0 shows the pulse left the button
        // unscaled.
        core->releaseHangs(QCborValue(QStringLiteral("disconnected")));
        QTRY_VERIFY(!button->property("pulseRunning").toBool());
        QCOMPARE(button->scale(), 1.0);
    }

    void browserButtonIsDisabledWithItsReason()
    {
        // Set before replaceAll because init already built the page with the adapter's default;
        // only a rebuilt page reads the new value.
        webView->supported = false;
        Navigator::instance()->replaceAll(QStringLiteral("VpnHomePage"));
        QQuickItem* browser = waitFor(QStringLiteral("homeBrowserButton"));
        QVERIFY(!browser->isEnabled());
        QCOMPARE(browser->opacity(), 0.45);
        // Said for this device, not for another platform.
        QCOMPARE(browser->property("label").toString(),
                 QStringLiteral("The private browser is not available on this device."));
        click(window, browser);
        // Clicking the disabled button pushes nothing onto the stack.
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("VpnHomePage")});
    }

    void browserOpensAndShowsACredentialRefusal()
    {
        QQuickItem* browser = waitFor(QStringLiteral("homeBrowserButton"));
        QTRY_VERIFY(browser->isEnabled());
        QCOMPARE(browser->property("label").toString(), QStringLiteral("Browser"));
        // The credential request is held so the browser page can be checked in its loading state.
        core->pushHang(kHttp);
        click(window, browser);
        QTRY_COMPARE(Navigator::instance()->typeNames().last(), QStringLiteral("BrowserPage"));
        QVERIFY(waitFor(QStringLiteral("browserSpinner")));
        QQuickItem* address = waitFor(QStringLiteral("browserAddressField"));
        QCOMPARE(address->property("text").toString(), QStringLiteral("http://127.0.0.1:8787/"));
        QCOMPARE(waitFor(QStringLiteral("browserTabCount"))->property("text").toString(),
                 QStringLiteral("1"));

        // A 403 refusal with device_limit_exceeded is shown as the device-limit text, and because
        // no credential was obtained the proxy is never started.
        core->releaseHangs(NativeReplies::refusal(403, QStringLiteral("device_limit_exceeded")));
        QQuickItem* message = waitFor(QStringLiteral("browserProxyError"));
        QVERIFY(message);
        QCOMPARE(message->property("text").toString(),
                 QStringLiteral("Device limit reached. Remove another device to use the browser proxy on "
                                "this device."));
        QVERIFY(!shown(QStringLiteral("browserSpinner")));
        QVERIFY(!shown(QStringLiteral("browserViews")));
        QCOMPARE(core->callCount(QStringLiteral("browserProxyStart")), 0);

        // Escape leaves the browser.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("VpnHomePage")});
    }

    void profileSheetOpensTheLanguageSheet()
    {
        click(window, waitFor(QStringLiteral("homeProfileButton")));
        // The sheet's name and e-mail are expected to come from the authToken set in init.
        QTRY_COMPARE(Navigator::instance()->typeNames().last(), QStringLiteral("ProfileSheet"));
        QCOMPARE(waitFor(QStringLiteral("profile_name"))->property("text").toString(), QStringLiteral("Jane"));
        QCOMPARE(waitFor(QStringLiteral("profile_email"))->property("text").toString(),
                 QStringLiteral("jane@example.com"));
        click(window, waitFor(QStringLiteral("profile_language_row")));
        QTRY_COMPARE(Navigator::instance()->typeNames().last(), QStringLiteral("LanguageSheet"));
    }

    // The model sheet opens at 62% of the window and its handle drags it no lower than 40% and no
    // higher than 92%.
    void modelSheetDragsWithinItsRange()
    {
        // Pushed as a Sheet so it renders in sheetPanel over the home page.
        Navigator::instance()->push(QStringLiteral("AiModelSheet"), {}, Navigator::Kind::Sheet);
        QQuickItem* panel = waitFor(QStringLiteral("sheetPanel"));
        QVERIFY(panel);
        QVERIFY(waitFor(QStringLiteral("ai_model_option_lite")));
        const qreal full = window->contentItem()->height();
        // For example, in an 800 px window the panel opens at 496 px; the bounds checked below are
        // 736 px and 320 px.
        QCOMPARE(panel->height(), qRound(full * 0.62));

        QQuickItem* grab = findItem(panel, QStringLiteral("sheetGrab"));
        QVERIFY(grab);
        // Press at the handle's centre, move through the midpoint and then to y, so the drag
        // handler sees motion before the release.
        const auto dragTo = [&](int y) {
            const QPoint start = grab->mapToScene(QPointF(grab->width() / 2, grab->height() / 2)).toPoint();
            QTest::mousePress(window, Qt::LeftButton, {}, start);
            QTest::mouseMove(window, QPoint(start.x(), (start.y() + y) / 2));
            QTest::mouseMove(window, QPoint(start.x(), y));
            QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(start.x(), y));
        };
        // Dragging to y=1 asks for nearly the full height and is clamped to 92%; dragging to the
        // bottom edge is clamped to 40%.
        dragTo(1);
        QCOMPARE(panel->height(), qRound(full * 0.92));
        dragTo(int(full) - 1);
        QCOMPARE(panel->height(), qRound(full * 0.4));
        // Within the range the handle stays under the pointer.
        const int y = int(full * 0.5);
        dragTo(y);
        // At 50% the handle's centre must end within 2 px of the pointer's y.
        QVERIFY(qAbs(grab->mapToScene(QPointF(0, grab->height() / 2)).y() - y) <= 2);

        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("VpnHomePage")});
    }

    void deviceLimitDialogCloses()
    {
        Navigator::instance()->push(QStringLiteral("DeviceLimitDialog"), {}, Navigator::Kind::Dialog);
        QCOMPARE(waitFor(QStringLiteral("deviceLimitTitle"))->property("text").toString(),
                 QStringLiteral("Device limit reached"));
        click(window, waitFor(QStringLiteral("deviceLimitCloseButton")));
        QTRY_COMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("VpnHomePage")});
    }

    void renewPageShowsTheErrorWhenNoCredentialCanBeHad()
    {
        // A MissingImplementation error on httpRequest makes the renewal's credential fetch fail,
        // which the page reports with its generic network message.
        core->setError(kHttp, NativeChannelError(NativeChannelError::Kind::MissingImplementation));
        Navigator::instance()->push(QStringLiteral("VpnSessionRenewPage"));
        QVERIFY(waitFor(QStringLiteral("renewErrorText")));
        QCOMPARE(
            waitFor(QStringLiteral("renewErrorDetail"))->property("text").toString(),
            QStringLiteral("Network connection issue. Please check your connection and try again later."));
        QVERIFY(waitFor(QStringLiteral("renewRetryButton")));
        click(window, waitFor(QStringLiteral("renewBackButton")));
        QTRY_COMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("VpnHomePage")});
    }
};

QTEST_MAIN(TestHomeUi)
#include "tst_home_ui.moc"
