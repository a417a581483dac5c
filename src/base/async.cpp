#include "base/async.h"

#include "base/logging.h"

#include <exception>
#include <QCoroTimer>
#include <QTimer>

namespace {
int g_detachedRunning = 0;

QCoro::Task<> runLogged(QCoro::Task<> task, QString what)
{
    ++g_detachedRunning;
    struct Done {
        ~Done() { --g_detachedRunning; }
    } done;
    try {
        co_await task;
    } catch (const std::exception& e) {
        qCWarning(lcDebug).noquote() << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcDebug).noquote() << what << "failed with an unknown error";
    }
}
} // namespace

int detachedTasksRunning()
{
    return g_detachedRunning;
}

void startDetached(QCoro::Task<> task, const QString& what)
{
    // A QCoro task that is dropped keeps running and frees itself when it ends; the wrapper makes
    // sure nothing it throws goes unnoticed.
    auto wrapped = runLogged(std::move(task), what);
    Q_UNUSED(wrapped);
}

QCoro::Task<> sleepFor(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5% early; a named wait is a lower bound.
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(ms);
    co_await timer;
}
