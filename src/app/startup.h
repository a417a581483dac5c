#pragma once

#include <optional>
#include <QCoroTask>
#include <QStringList>
#include <QUrl>

class QCoreApplication;
class QGuiApplication;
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
// The process's owner of the tunnel; its poll starts with the interface.
void createTunnelController(QObject* parent);
// Creates the engine and the root, loads the window and shows the first page. Throws when the window
// cannot be shown.
QCoro::Task<> startInterface(QGuiApplication& app, AppLocaleController* locales, Options options);
} // namespace Startup
