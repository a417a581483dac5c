/*
 * Runs a private dbus-daemon as a child process and connects to it. start() writes a bus config
 * into a temporary folder, launches the daemon, and reads back the address it prints. connect()
 * and deadAddress() rely on that folder, and connect() also needs the address from a successful
 * start(). The destructor stops the daemon.
 */
#include "support/private_bus.h"

#include <QDeadlineTimer>
#include <QFile>

PrivateBus::~PrivateBus()
{
    // Waits up to 3 s after SIGTERM, so the daemon is gone before the temporary folder is removed.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
    }
}

bool PrivateBus::start(QString* problem)
{
    if (!m_dir.isValid()) {
        *problem = QStringLiteral("no temporary folder");
        return false;
    }
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        *problem = QStringLiteral("cannot write %1").arg(config);
        return false;
    }
    // The daemon listens on a socket inside the temporary folder, and the policy lets any
    // connection own any name and send anywhere.
    file.write(
        QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                       "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                       "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
            .arg(m_dir.path())
            .toUtf8());
    file.close();
    // --nofork keeps the daemon as this QProcess child so it can be ended. --print-address writes
    // its address as one line on standard output.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address")});
    if (!m_daemon.waitForStarted(5000)) {
        *problem = QStringLiteral("dbus-daemon is not available");
        return false;
    }
    const QDeadlineTimer deadline(5000);
    // Polls in 100 ms steps for at most 5 s until a whole line has arrived.
    while (!m_daemon.canReadLine() && !deadline.hasExpired())
        m_daemon.waitForReadyRead(100);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    // If no line arrived, readLine gives nothing and this check reports it.
    if (m_address.isEmpty()) {
        *problem = QStringLiteral("dbus-daemon printed no address");
        return false;
    }
    return true;
}

QDBusConnection PrivateBus::connect()
{
    // Qt reuses a connection with an existing name, so the object address plus a counter makes
    // each call open a new one.
    return QDBusConnection::connectToBus(
        m_address, QStringLiteral("private-bus-%1-%2").arg(quintptr(this)).arg(++m_connections));
}

QString PrivateBus::deadAddress() const
{
    // Nothing in the temporary folder listens at this path, so a connection there fails.
    return QStringLiteral("unix:path=%1/none").arg(m_dir.path());
}
