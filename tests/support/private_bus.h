#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>

// A D-Bus session bus of the test's own (a dbus-daemon child with no service directories, so nothing
// can be activated): services a test registers there cannot reach other tests sharing the machine.
class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts the daemon; false (with the reason in `problem`) when it cannot.
    bool start(QString* problem);
    QString address() const { return m_address; }
    // A new connection to the bus, named uniquely.
    QDBusConnection connect();
    // A folder where nothing listens: connecting there fails as a missing session bus does.
    QString deadAddress() const;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    int m_connections = 0;
};
