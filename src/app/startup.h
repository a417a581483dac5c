#pragma once

#include "navigation/routes.h"

#include <functional>
#include <memory>
#include <optional>
#include <QCoroTask>
#include <QStringList>
#include <QUrl>

class QCoreApplication;
class QGuiApplication;
class QQuickWindow;
class QWindow;
class AppLocaleController;

// The start of the process, step by step. main() runs the steps before the start sequence itself
// (startWindowToolkit, parseArguments, claimInstance, startInspector) and then run(), whose steps
// follow below in the order they run.
namespace Startup {
struct Options {
    std::optional<QUrl> deepLink;
    QString devConfigPath;                // developer builds only
    std::optional<quint16> inspectorPort; // developer builds only
    QString error;                        // set when the command line cannot be used
    bool startHidden = false;             // started at login: the window waits in the tray
};

// The window toolkit, so platform facilities can be used before the first frame: the application's
// names, what the browser's web engine needs before the application object exists, the application
// object (QApplication only where a tray may exist: its menu is a widget) and its style.
// `argc` must outlive the application (main's own).
std::unique_ptr<QGuiApplication> startWindowToolkit(int& argc, char** argv);

Options parseArguments(const QStringList& arguments);

// Takes the per-user instance socket for this process (its receiver becomes a child of `app`). False
// when another instance runs and took this start's link: this process should exit. Logs nothing, so
// it may run before the inspector's first line.
bool claimInstance(QGuiApplication& app, const Options& options);

// Developer builds: the automation socket of end-to-end tests, when asked for on the command line.
void startInspector(const Options& options, QObject* parent);

// Runs the start sequence; a step that fails ends the process with exit code 1 and the reason in the
// log, rather than leaving it in an event loop without a window.
QCoro::Task<> runOrExit(QCoreApplication& app, QCoro::Task<> sequence);

// Whether the desktop may offer a system tray, judged before the application object exists: a
// tray needs QApplication (its menu is a widget), which costs memory where none can exist.
// `platform` is the window-system plugin asked for (QT_QPA_PLATFORM or -platform), empty for the
// default; `hasDisplay`: a display server is named in the environment.
bool mayHaveTray(const QString& platform, bool hasDisplay);
// The same, for this process's command line and environment.
bool mayHaveTray(int argc, char** argv);

// What comes after the first frame, in this order: the server-group list, the developer flags, the
// expiry notifications, the tunnel's poll and the tray; then the first page. Tests replace them.
struct DeferredSteps {
    std::function<QCoro::Task<>()> loadServerGroups;
    std::function<QCoro::Task<>()> loadDevFlags;
    std::function<QCoro::Task<>()> initExpiryNotifications;
    std::function<void(QWindow*)> startTunnelAndTray;
    QString firstPage = Route::StartupGate;

    static DeferredSteps real();
};

// The start sequence after the window toolkit, each step below in turn: the window shows its
// background in the saved language at once (the first frame), what its first page needs follows that
// frame, and the background refresh of the server-group list comes last.
QCoro::Task<> run(QGuiApplication& app, Options options, DeferredSteps steps = DeferredSteps::real());

// Points the request layer and the push service at the native core's channels.
void connectNativeChannels();
// The saved language, installed before the window exists so that its first frame speaks it.
AppLocaleController* loadSavedLanguage(QGuiApplication& app);
// The process's owner of the tunnel, which every view observes; its poll starts with the interface.
void createTunnelController(QObject* parent);
// Creates the engine and the root and loads the window, without a page; hidden when asked and the
// desktop may have a tray to bring it back from. Throws when the window cannot be shown.
QQuickWindow* showWindow(QGuiApplication& app, AppLocaleController* locales, const Options& options);
// Waits for the first frame (not for a window started hidden: it draws none), then runs `steps` in
// order and shows the first page.
QCoro::Task<> afterFirstFrame(QQuickWindow* window, DeferredSteps steps, bool startedHidden = false);
// Completes when `window` has shown a frame, or after `limitMs` when it draws none (started hidden).
QCoro::Task<> firstFrame(QQuickWindow* window, int limitMs = 3000);
// The real deferred steps, in their order.
QCoro::Task<> loadServerGroups();
QCoro::Task<> loadDevFlags();
QCoro::Task<> initExpiryNotifications();
// Where a tapped chat-reply notification leads.
void initReplyNotificationTaps();
// A window started hidden is shown when no tray came up to bring it back from.
void startTunnelAndTray(QWindow* window);
// Looks for a newer server-group list in the background; its result is used by later calls.
void startServerGroupRefresh();
} // namespace Startup
