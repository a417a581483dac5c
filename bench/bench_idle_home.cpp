// Idle cost of the signed-in home screen while connected, against an in-process core that reports a
// live tunnel, on a plain event loop: the Metrics tab (one chart redraw per new sample is expected),
// another tab (no redraw at all), and the window hidden in the tray. Prints the share of one core used
// by the process in each phase, the frames drawn, and the log written per idle hour.
//
// While the app sits on another tab, a second process measures the floor beside it: an empty window
// whose only work is a one-second timer. On a virtual machine a wake-up from idle costs far more than
// the work it wakes for, so that figure shows what any once-a-second poll costs here.
//
//   bench_idle_home [seconds per phase]

#include "base/log_file.h"
#include "bench_home.h"

#include <cstdio>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QQuickStyle>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZembrioPlugin)

namespace {
QObject* findByName(QObject* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    if (auto* item = qobject_cast<QQuickItem*>(root))
        for (QQuickItem* child : item->childItems())
            if (QObject* found = findByName(child, name))
                return found;
    for (QObject* child : root->children())
        if (QObject* found = findByName(child, name))
            return found;
    return nullptr;
}

const char* apiName(QSGRendererInterface::GraphicsApi api)
{
    switch (api) {
    case QSGRendererInterface::Software:
        return "software";
    case QSGRendererInterface::OpenGL:
        return "opengl";
    case QSGRendererInterface::Vulkan:
        return "vulkan";
    case QSGRendererInterface::Null:
        return "null";
    default:
        return "other";
    }
}

qint64 folderBytes(const QString& path)
{
    qint64 total = 0;
    for (const QFileInfo& file : QDir(path).entryInfoList(QDir::Files))
        total += file.size();
    return total;
}

struct Phase {
    double cpuPercent;
    int frames;
    qint64 metricsCalls;
    qint64 logBytes;
    double seconds;
};

Phase measure(const Bench::HomeScreen& screen, const QString& logs, int seconds)
{
    int frames = 0;
    const auto counter = QObject::connect(screen.window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    Bench::runFor(1500); // let a tab's fade or the window's change settle before measuring
    frames = 0;
    const qint64 metricsBefore = screen.core->metricsCalls();
    const qint64 logBefore = folderBytes(logs);
    const double cpuBefore = Bench::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    Bench::runFor(seconds * 1000);
    const double cpu = Bench::cpuSeconds() - cpuBefore;
    const double elapsed = double(wall.elapsed()) / 1000.0;
    QObject::disconnect(counter);
    return {100.0 * cpu / elapsed, frames, screen.core->metricsCalls() - metricsBefore,
            folderBytes(logs) - logBefore, elapsed};
}

// The floor: an empty window and a timer that wakes once a second for nothing. Prints its share of one
// core over `seconds`, measured after the same settling time as a phase of the app.
int runBareTimer(int argc, char** argv, int seconds)
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nimport QtQuick.Controls\nApplicationWindow { visible: true; "
                    "width: 440; height: 860; color: \"#0A0E1A\" }");
    QTimer tick;
    tick.start(1000);
    Bench::runFor(1500);
    const double cpuBefore = Bench::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    Bench::runFor(seconds * 1000);
    printf("%.4f\n", 100.0 * (Bench::cpuSeconds() - cpuBefore) / (double(wall.elapsed()) / 1000.0));
    return 0;
}

void print(const char* name, const Phase& p, double goal)
{
    printf(
        "idle CPU, %-22s %.3f %% of one core (goal <= %.2f %%), %d frames and %lld metrics reads in %.0f s\n",
        name, p.cpuPercent, goal, p.frames, p.metricsCalls, p.seconds);
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc > 2 && qstrcmp(argv[1], "--bare-timer") == 0)
        return runBareTimer(argc, argv, std::max(1, atoi(argv[2])));
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    // The log as a user's machine writes it: to files, debug lines off.
    QTemporaryDir logs;
    LogFile::install(logs.path());

    QQmlApplicationEngine engine;
    const Bench::HomeScreen screen = Bench::openHomeScreen(app, engine);
    if (!screen.window) {
        fprintf(stderr, "home screen did not connect\n");
        return 1;
    }
    printf("renderer: %s\n", apiName(screen.window->rendererInterface()->graphicsApi()));

    screen.home->setSelectedTab(VpnHomePageController::metricsTab);
    const Phase metrics = measure(screen, logs.path(), seconds);
    screen.home->setSelectedTab(3);
    QProcess floor;
    floor.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--bare-timer"), QString::number(seconds)});
    const Phase other = measure(screen, logs.path(), seconds);
    floor.waitForFinished((seconds + 30) * 1000);
    const QByteArray floorFigure = floor.readAllStandardOutput().trimmed();
    screen.window->hide(); // closed to the tray
    const Phase hidden = measure(screen, logs.path(), seconds);

    print("home, Metrics tab:", metrics, 0.25);
    print("home, another tab:", other, 0.03);
    printf("  beside it, an empty window woken once a second for nothing: %s %% of one core\n",
           floorFigure.isEmpty() ? "(no figure)" : floorFigure.constData());
    print("window in the tray:", hidden, 0.03);
    const double logBytesPerHour = double(metrics.logBytes + other.logBytes + hidden.logBytes) * 3600.0 /
                                   (metrics.seconds + other.seconds + hidden.seconds);
    printf("log written per idle hour: %.1f kB (goal <= 20 kB)\n", logBytesPerHour / 1000.0);

    QObject* button = findByName(screen.window->contentItem(), QStringLiteral("home_connect_button"));
    const bool pulsing = button && button->property("pulseRunning").toBool();
    printf("connect-button pulse running while connected: %s\n", pulsing ? "yes (fault)" : "no");
    return pulsing ? 2 : 0;
}
