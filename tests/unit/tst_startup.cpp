// A start sequence that fails ends the process with a non-zero status, whether the failing step comes
// before the event loop runs or after the sequence has waited on something. What the first page
// needs comes after the window's first frame, in order, and the first page last; the widgets toolkit
// is loaded only where a tray can exist.

#include "app/startup.h"
#include "base/async.h"
#include "l10n/app_locale_controller.h"
#include "navigation/navigator.h"
#include "platform/login_autostart.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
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

    void deferredStepsFollowTheFirstFrameInOrder()
    {
        QQuickWindow window;
        window.resize(200, 200);
        QStringList order;
        connect(&window, &QQuickWindow::frameSwapped, this, [&order] {
            if (order.isEmpty())
                order << QStringLiteral("first frame");
        });
        QList<int> depths; // of the page stack, when each step runs
        const auto step = [&order, &depths](const char* name) {
            return [&order, &depths, name]() -> QCoro::Task<> {
                order << QString::fromLatin1(name);
                depths << Navigator::instance()->depth();
                co_return;
            };
        };
        Startup::DeferredSteps steps;
        steps.loadServerGroups = step("server groups");
        steps.loadDevFlags = step("developer flags");
        steps.initExpiryNotifications = step("expiry notifications");
        steps.startTunnelAndTray = [&order, &window](QWindow* shown) {
            QCOMPARE(shown, &window);
            order << QStringLiteral("tunnel and tray");
        };
        steps.firstPage = QStringLiteral("LockScreen");

        const QCoro::Task<> sequence = Startup::afterFirstFrame(&window, steps);
        QVERIFY(order.isEmpty()); // the window has not drawn yet
        window.show();
        QTRY_COMPARE(order,
                     (QStringList{QStringLiteral("first frame"), QStringLiteral("server groups"),
                                  QStringLiteral("developer flags"), QStringLiteral("expiry notifications"),
                                  QStringLiteral("tunnel and tray")}));
        QTRY_COMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("LockScreen")});
        QCOMPARE(depths, (QList<int>{0, 0, 0})); // the first page came last
    }

    void aWindowThatNeverDrawsDoesNotHoldTheSequence()
    {
        QQuickWindow hidden;
        bool done = false;
        const auto wait = [](QQuickWindow* window, bool* finished) -> QCoro::Task<> {
            co_await Startup::firstFrame(window, 20);
            *finished = true;
        }(&hidden, &done);
        QTRY_VERIFY(done);
    }

    // Started at login, hidden in the tray: the window draws nothing, and the start does not wait for it.
    void aWindowStartedHiddenGoesOnWithoutAFrame()
    {
        QQuickWindow hidden;
        bool trayStep = false;
        Startup::DeferredSteps steps;
        steps.loadServerGroups = []() -> QCoro::Task<> { co_return; };
        steps.loadDevFlags = steps.loadServerGroups;
        steps.initExpiryNotifications = steps.loadServerGroups;
        steps.startTunnelAndTray = [&trayStep](QWindow*) { trayStep = true; };
        steps.firstPage = QStringLiteral("LockScreen");
        const QCoro::Task<> sequence = Startup::afterFirstFrame(&hidden, steps, true);
        // Well within the wait for a frame that a shown window gets.
        QTRY_VERIFY_WITH_TIMEOUT(trayStep, 1500);
        QVERIFY(!hidden.isVisible());
    }

    // The autostart entry's argument keeps the real window hidden until the tray step, which shows it
    // where no tray came up (as on this offscreen platform).
    void theHiddenStartArgumentKeepsTheWindowHidden()
    {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        QVERIFY(app);
        auto* locales = new AppLocaleController(
            nullptr, [] { return QStringList{QStringLiteral("en-US")}; }, this);
        AppLocaleController::setInstance(locales);
        locales->load();
        const Startup::Options options =
            Startup::parseArguments({QStringLiteral("zembrio"), LoginAutostart::hiddenArgument});
        QQuickWindow* window = Startup::showWindow(*app, locales, options);
        QVERIFY(window);
        QVERIFY(!window->isVisible());
        Startup::startTunnelAndTray(window);
        QVERIFY(window->isVisible());
    }

    void widgetsOnlyWhereATrayCanExist_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("hasDisplay");
        QTest::addColumn<bool>("tray");
        QTest::newRow("default plugin on a desktop") << QString() << true << true;
        QTest::newRow("xcb") << QStringLiteral("xcb") << true << true;
        QTest::newRow("wayland with fallback") << QStringLiteral("wayland;xcb") << true << true;
        QTest::newRow("offscreen") << QStringLiteral("offscreen") << true << false;
        QTest::newRow("minimal") << QStringLiteral("minimal") << false << false;
        QTest::newRow("framebuffer with options") << QStringLiteral("linuxfb:fb=/dev/fb0") << false << false;
        QTest::newRow("no display server") << QString() << false << false;
    }
    void widgetsOnlyWhereATrayCanExist()
    {
        QFETCH(QString, platform);
        QFETCH(bool, hasDisplay);
        QFETCH(bool, tray);
        QCOMPARE(Startup::mayHaveTray(platform, hasDisplay), tray);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
