#include "base/frame_stamps.h"

#include <cstdio>
#include <ctime>
#include <QGuiApplication>
#include <QQuickWindow>
#include <sys/resource.h>
#include <unistd.h>

// Only Qt Gui and Qt Quick: the lean reference window of the benchmarks compiles this file as well.
namespace {
long residentKiB()
{
    // The second field of statm: resident pages (what VmRSS in /proc/PID/status reports).
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    long size = 0;
    long resident = 0;
    const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
    std::fclose(statm);
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}
// Processor time the whole process has used so far, in milliseconds: the part of a start-up figure that
// other programs on a busy machine do not stretch.
double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}
} // namespace

namespace FrameStamps {
bool enabled()
{
    static const bool on = qEnvironmentVariableIntValue("ZEMBRIO_FRAME_STAMPS") == 1;
    return on;
}

void stampNow(const char* name)
{
    if (!enabled())
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // One write per line: a frame may be swapped on the render thread while the interface thread logs.
    std::fprintf(stderr, "zembrio-stamp %s %lld.%09ld %ld %.1f\n", name, static_cast<long long>(now.tv_sec),
                 now.tv_nsec, residentKiB(), cpuMilliseconds());
    std::fflush(stderr);
}

void stampNextFrame(QQuickWindow* window, const char* name)
{
    if (!enabled())
        return;
    if (!window)
        for (QWindow* candidate : QGuiApplication::topLevelWindows())
            if (auto* quick = qobject_cast<QQuickWindow*>(candidate); quick && quick->isVisible()) {
                window = quick;
                break;
            }
    if (!window)
        return;
    // The frame that shows the change is the one synchronised after it: with the threaded render loop
    // a frame synchronised earlier may still be on its way to the screen. Both signals come on the
    // render thread (directly, the mark being the swap itself); the interface thread is blocked during
    // synchronisation, so nothing races.
    static constexpr auto once =
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection);
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [window, name] {
            QObject::connect(
                window, &QQuickWindow::frameSwapped, window, [name] { stampNow(name); }, once);
        },
        once);
    window->update();
}
} // namespace FrameStamps
