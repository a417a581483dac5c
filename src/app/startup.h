#pragma once

#include <functional>
#include <optional>
#include <QCoroTask>
#include <QStringList>
#include <QUrl>

class QCoreApplication;
class QGuiApplication;
class QQuickWindow;
class QWindow;
class AppLocaleController;

// The steps of the start sequence that main.cpp runs in order.
namespace Startup {
struct Options {
    std::optional<QUrl> deepLink;
    QString devConfigPath;                // developer builds only
    std::optional<quint16> inspectorPort; // developer builds only
    QString error;                        // set when the command line cannot be used
};

Options parseArguments(const QStringList& arguments);

// Runs the start sequence; a step that fails ends the process with exit code 1 and the reason in the
// log, rather than leaving it in an event loop without a window.
QCoro::Task<> runOrExit(QCoreApplication& app, QCoro::Task<> sequence);

// Developer builds: the automation socket of end-to-end tests, when asked for on the command line.
void startInspector(const Options& options, QObject* parent);
// Points the request layer and the push service at the native core's channels.
void connectNativeChannels();
QCoro::Task<> loadDevFlags();
QCoro::Task<> initExpiryNotifications();
// Where a tapped chat-reply notification leads.
void initReplyNotificationTaps();
// The process's owner of the tunnel; its poll starts with the interface.
void createTunnelController(QObject* parent);

// Whether the desktop may offer a system tray, judged before the application object exists: a
// tray needs QApplication (its menu is a widget), which costs memory where none can exist.
// `platform` is the window-system plugin asked for (QT_QPA_PLATFORM or -platform), empty for the
// default; `hasDisplay`: a display server is named in the environment.
bool mayHaveTray(const QString& platform, bool hasDisplay);
// The same, for this process's command line and environment.
bool mayHaveTray(int argc, char** argv);

// Takes the per-user instance socket for this process (its receiver becomes a child of `app`). False
// when another instance runs and took this start's link: this process should exit. Logs nothing, so
// it may run before the inspector's first line.
bool claimInstance(QGuiApplication& app, const Options& options);

// What comes after the first frame, in this order: the server-group list, the developer flags, the
// expiry notifications, the tunnel's poll and the tray; then the first page. Tests replace them.
struct DeferredSteps {
    std::function<QCoro::Task<>()> loadServerGroups;
    std::function<QCoro::Task<>()> loadDevFlags;
    std::function<QCoro::Task<>()> initExpiryNotifications;
    std::function<void(QWindow*)> startTunnelAndTray;
    QString firstPage = QStringLiteral("StartupGate");

    static DeferredSteps real();
};

// The whole start sequence after the window toolkit: the saved language, the window with nothing
// but its background (the first frame comes at once), then the deferred steps and the first page,
// and the background refresh of the server-group list.
QCoro::Task<> run(QGuiApplication& app, Options options, DeferredSteps steps = DeferredSteps::real());
// Creates the engine and the root and loads the window, without a page. Throws when the window
// cannot be shown.
QQuickWindow* showWindow(QGuiApplication& app, AppLocaleController* locales, const Options& options);
// Completes when `window` has shown a frame, or after `limitMs` when it draws none (started hidden).
QCoro::Task<> firstFrame(QQuickWindow* window, int limitMs = 3000);
// Waits for the first frame, then runs `steps` in order and shows the first page.
QCoro::Task<> afterFirstFrame(QQuickWindow* window, DeferredSteps steps);
} // namespace Startup
