// Time from process start to the first frame, and resident memory right after it: the client's start
// sequence against an empty Qt Quick window built the same way. Prints medians of several runs and the
// ratios (the goal is at most 1.5x the empty window on both).
//
//   bench_startup [runs]

#include "app/startup.h"
#include "bench_util.h"
#include "l10n/app_locale_controller.h"
#include "platform/preference_store.h"
#include "services/server_groups_service.h"

#include <algorithm>
#include <cstdio>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <time.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(ZembrioPlugin)

namespace {
// Milliseconds since this process started (kernel start time of the process vs. now).
double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    stat.open(QIODevice::ReadOnly);
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

void reportOnFirstFrame(QQuickWindow* window)
{
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            printf("%.1f %lld\n", msSinceProcessStart(), Bench::residentKiB());
            fflush(stdout);
            QCoreApplication::exit(0);
        },
        Qt::SingleShotConnection);
}

int runChild(int argc, char** argv, bool app)
{
    QGuiApplication::setOrganizationName(QStringLiteral("ZembrioBench"));
    QGuiApplication gui(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    auto sequence = [&]() -> QCoro::Task<> {
        QQuickWindow* window = nullptr;
        if (app) {
            co_await ServerGroupsService::instance().init();
            auto* locales = new AppLocaleController(nullptr, {}, &gui);
            AppLocaleController::setInstance(locales);
            locales->load();
            locales->installInto(&gui);
            Startup::createTunnelController(&gui);
            co_await Startup::startInterface(gui, locales, {});
            auto* engine = gui.findChild<QQmlApplicationEngine*>();
            window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        } else {
            auto* engine = new QQmlApplicationEngine(&gui);
            engine->loadData("import QtQuick\nimport QtQuick.Controls\nApplicationWindow { visible: true; "
                             "width: 440; height: 860; color: \"#0A0E1A\" }");
            window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        }
        reportOnFirstFrame(window);
    }();
    return gui.exec();
}

struct Sample {
    double ms;
    double kib;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (qstrcmp(argv[1], "--child-app") == 0 || qstrcmp(argv[1], "--child-empty") == 0))
        return runChild(argc, argv, qstrcmp(argv[1], "--child-app") == 0);

    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 5;
    QCoreApplication core(argc, argv);
    QTemporaryDir home;
    auto measure = [&](const char* mode) {
        QList<double> ms, kib;
        for (int i = 0; i < runs; ++i) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
            env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
            child.waitForFinished(60000);
            const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
            if (parts.size() == 2) {
                ms << parts[0].toDouble();
                kib << parts[1].toDouble();
            }
        }
        return Sample{Bench::median(ms), Bench::median(kib)};
    };
    const Sample empty = measure("--child-empty");
    const Sample app = measure("--child-app");
    printf("first frame: app %.0f ms, empty window %.0f ms, ratio %.2f\n", app.ms, empty.ms,
           app.ms / empty.ms);
    printf("resident memory after it: app %.1f MiB, empty window %.1f MiB, ratio %.2f\n", app.kib / 1024,
           empty.kib / 1024, app.kib / empty.kib);
    return 0;
}
