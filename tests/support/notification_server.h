#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// Stands in for the desktop's notification daemon on a D-Bus connection: records what it is asked to
// show and withdraw, and can report a user's click on a notification's action.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint id;
        uint replacesId;
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    explicit FakeNotificationServer(QDBusConnection bus, QObject* parent = nullptr);
    ~FakeNotificationServer() override;

    // Takes the well-known name; false when the bus refuses it.
    bool registerOnBus();
    // What the desktop sends when the user clicks `action` ("default": the notification itself).
    bool invokeAction(uint id, const QString& action);

    QList<Shown> shown;
    QList<uint> closed;
    uint nextId = 41;

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();

private:
    QDBusConnection m_bus;
    bool m_registered = false;
};
