// The entry point: the window toolkit, the command line, then the start sequence (Startup::run). The
// first frame shows the window's background in the saved language at once; the steps after it complete
// one by one before the first page is shown.

#include "app/startup.h"
#include "base/log_file.h"
#include "base/private_files.h"

#include <memory>
#include <QCoroTask>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZembrioPlugin)

int main(int argc, char* argv[])
{
    // What the process writes (log, preferences, caches, web engine data) is the user's alone.
    PrivateFiles::restrictNewFiles();
    const std::unique_ptr<QGuiApplication> application = Startup::startWindowToolkit(argc, argv);
    QGuiApplication& app = *application;

    auto options = Startup::parseArguments(app.arguments());
    if (!options.error.isEmpty()) {
        fprintf(stderr, "zembrio: %s\n", qPrintable(options.error));
        return 2;
    }
    // One instance per user: the start that takes the socket runs; another hands its link (or nothing)
    // to it, and the running one brings its window forward.
    if (!Startup::claimInstance(app, options))
        return 0;
    // Before anything logs: tools wait for the inspector's line as the first one on stderr.
    try {
        Startup::startInspector(options, &app);
    } catch (const std::exception& e) {
        fprintf(stderr, "zembrio: %s\n", e.what());
        return 2;
    }
    LogFile::install(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                     QStringLiteral("/logs"));

    const QCoro::Task<> sequence = Startup::runOrExit(app, Startup::run(app, std::move(options)));
    return app.exec();
}
