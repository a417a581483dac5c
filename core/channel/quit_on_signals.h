#pragma once
// Shared by the core and the stand-ins: SIGTERM and SIGINT end the Qt event loop (through a socket
// pair, so the handler itself does nothing unsafe), so a process can close its sockets and stop what
// it started.
// SIGPIPE is ignored: a client that vanishes mid-reply costs that connection, not the process.

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace ProcessSignals {
namespace detail {
inline int signalFds[2] = {-1, -1};

inline void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(signalFds[0], &byte, 1);
}
} // namespace detail

inline void quitOnSignals(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, detail::signalFds) != 0)
        return;
    auto* notifier = new QSocketNotifier(detail::signalFds[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        char byte;
        [[maybe_unused]] const auto n = ::read(detail::signalFds[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = detail::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}
} // namespace ProcessSignals
#else
namespace ProcessSignals {
inline void quitOnSignals(QCoreApplication&) {}
} // namespace ProcessSignals
#endif
