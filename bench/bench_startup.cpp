// Start-up and memory against an empty Qt Quick window started the same way, each pair measured in
// the same run, in fresh processes:
// - the first frame of the real start sequence, and its resident memory then;
// - the first page shown and taking input (the introduction for a new user, the lock screen
//   otherwise) against the empty window's first frame;
// - resident memory signed in at home, connected, on the Metrics tab.
// Prints medians of several runs and the ratios with their goals.
//
//   bench_startup [runs]

#include "app/startup.h"
#include "base/log_file.h"
#include "bench_home.h"
#include "navigation/navigator.h"
#include "platform/webview_proxy_adapter.h"
#include "services/intro_service.h"

#include <cstdio>
#include <memory>
#include <QApplication>
#include <QCoroTask>
#include <QProcess>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZembrioPlugin)

namespace {
void nameApplication()
{
    QGuiApplication::setOrganizationName(QStringLiteral("Zembrio"));
    QGuiApplication::setApplicationName(QStringLiteral("Zembrio"));
}

// Prints "ms KiB" at the first frame, then "ms KiB" when the first real page has been drawn (or the
// first frame again when `untilPage` is false), and quits.
void report(QQuickWindow* window, bool untilPage)
{
    auto firstDone = std::make_shared<bool>(false);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [firstDone, untilPage] {
        if (!*firstDone) {
            *firstDone = true;
            printf("%.1f %lld ", Bench::msSinceProcessStart(), Bench::residentKiB());
            if (untilPage)
                return;
        } else {
            const QList<Navigator::Entry> entries = Navigator::instance()->entries();
            const QString top = entries.isEmpty() ? QString() : entries.last().type;
            if (top != QLatin1String("IntroPage") && top != QLatin1String("LockScreen"))
                return;
        }
        printf("%.1f %lld\n", Bench::msSinceProcessStart(), Bench::residentKiB());
        fflush(stdout);
        QCoreApplication::exit(0);
    });
}

int runEmpty(int argc, char** argv)
{
    nameApplication();
    QGuiApplication gui(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nimport QtQuick.Controls\nApplicationWindow { visible: true; "
                    "width: 440; height: 860; color: \"#0A0E1A\" }");
    report(qobject_cast<QQuickWindow*>(engine.rootObjects().first()), false);
    return gui.exec();
}

// As main() does it.
int runApp(int argc, char** argv)
{
    nameApplication();
    WebViewProxyAdapter::prepareBeforeApplication();
    std::unique_ptr<QGuiApplication> application;
    if (Startup::mayHaveTray(argc, argv))
        application = std::make_unique<QApplication>(argc, argv);
    else
        application = std::make_unique<QGuiApplication>(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    LogFile::install(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                     QStringLiteral("/logs"));
    const QCoro::Task<> sequence = Startup::runOrExit(*application, Startup::run(*application, {}));
    // The window exists once the sequence waits for its first frame.
    auto* window = qobject_cast<QQuickWindow*>(QGuiApplication::topLevelWindows().value(0));
    if (!window)
        return 1;
    report(window, true);
    return application->exec();
}

int runHome(int argc, char** argv)
{
    QGuiApplication gui(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    const Bench::HomeScreen screen = Bench::openHomeScreen(gui, engine);
    if (!screen.window)
        return 1;
    screen.home->setSelectedTab(VpnHomePageController::metricsTab);
    Bench::runFor(3000); // a few samples drawn
    printf("0 %lld 0 %lld\n", Bench::residentKiB(), Bench::residentKiB());
    return 0;
}

int markIntroSeen(int argc, char** argv)
{
    nameApplication();
    QCoreApplication core(argc, argv);
    auto mark = []() -> QCoro::Task<> {
        co_await IntroService().markIntroSeen();
        // Queued: the task may end before the event loop runs, when exit() would do nothing.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }();
    return core.exec();
}

struct Sample {
    double frameMs = 0;
    double frameKiB = 0;
    double pageMs = 0;
    double pageKiB = 0;
};

Sample runChild(const char* mode, const QString& home)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
    child.waitForFinished(60000);
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 4) {
        fprintf(stderr, "%s: no figures\n", mode);
        return {};
    }
    return {parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble()};
}

void printRatio(const char* what, double app, double empty, const char* unit, double goal)
{
    printf("%-58s %.2f (goal <= %.2f): app %.1f %s, empty window %.1f %s\n", what, app / empty, goal, app,
           unit, empty, unit);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        const QByteArray mode = argv[1];
        if (mode == "--child-empty")
            return runEmpty(argc, argv);
        if (mode == "--child-app")
            return runApp(argc, argv);
        if (mode == "--child-home")
            return runHome(argc, argv);
        if (mode == "--mark-intro-seen")
            return markIntroSeen(argc, argv);
    }

    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
    QCoreApplication core(argc, argv);
    QTemporaryDir newUser;   // the introduction is due
    QTemporaryDir knownUser; // the introduction was seen: the lock screen
    runChild("--mark-intro-seen", knownUser.path());
    QList<double> emptyMs, emptyKiB, introFrameMs, introFrameKiB, introPageMs, lockPageMs, homeKiB;
    // Each kind once per round, so a busy machine weighs on every figure alike.
    for (int i = 0; i < runs; ++i) {
        const Sample empty = runChild("--child-empty", newUser.path());
        const Sample intro = runChild("--child-app", newUser.path());
        const Sample lock = runChild("--child-app", knownUser.path());
        const Sample home = runChild("--child-home", newUser.path());
        emptyMs << empty.frameMs;
        emptyKiB << empty.frameKiB;
        introFrameMs << intro.frameMs;
        introFrameKiB << intro.frameKiB;
        introPageMs << intro.pageMs;
        lockPageMs << lock.pageMs;
        homeKiB << home.pageKiB;
    }
    const double empty = Bench::median(emptyMs);
    const double emptyMem = Bench::median(emptyKiB) / 1024;
    printf("medians of %d runs\n", runs);
    printRatio("first frame, app / empty window:", Bench::median(introFrameMs), empty, "ms", 1.12);
    printRatio("introduction shown and taking input / empty first frame:", Bench::median(introPageMs), empty,
               "ms", 1.30);
    printRatio("lock screen shown and taking input / empty first frame:", Bench::median(lockPageMs), empty,
               "ms", 1.30);
    printRatio("resident memory at the first frame, app / empty:", Bench::median(introFrameKiB) / 1024,
               emptyMem, "MiB", 1.10);
    printRatio("resident memory at home, connected, Metrics tab / empty:", Bench::median(homeKiB) / 1024,
               emptyMem, "MiB", 1.30);
    return 0;
}
