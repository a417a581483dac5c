#pragma once

#include <functional>
#include <memory>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

#ifndef Q_OS_WIN
#include <QDBusConnection>
#endif

class QTimer;

// One local notification as it was scheduled or shown.
struct NotificationRecord {
    int id = 0;
    QString title;
    QString body;
    QDateTime time; // when it fires (pending) or fired (shown)
    QString payload;
};

// Local notifications at an absolute local time, with a tap callback that receives the payload.
class LocalNotifications {
public:
    using TapHandler = std::function<void(const QString& payload)>;

    virtual ~LocalNotifications() = default;

    // False when the platform has nowhere to show a notification. Asks without blocking.
    virtual QCoro::Task<bool> isSupported() = 0;
    // Shows the notification at `localFireTime` (at once when that has passed). A notification
    // already scheduled under `id` is replaced.
    virtual void schedule(int id, const QString& title, const QString& body, const QString& payload,
                          const QDateTime& localFireTime) = 0;
    // Drops pending notifications and withdraws shown ones with these ids.
    virtual void cancel(const QList<int>& ids) = 0;

    // Scheduled and not yet shown, by id.
    virtual QList<NotificationRecord> pending() const = 0;
    // Shown so far, oldest first (the most recent ones only).
    virtual QList<NotificationRecord> shown() const = 0;

    void setTapHandler(TapHandler handler) { m_onTap = std::move(handler); }
    // Taps on notifications whose payload starts with `prefix` go to `handler` instead (an empty
    // handler removes the route): each feature hears only its own.
    void setTapRoute(const QString& prefix, TapHandler handler)
    {
        if (handler)
            m_routes.insert(prefix, std::move(handler));
        else
            m_routes.remove(prefix);
    }
    // What a user's tap on a notification carrying `payload` does; also the inspector's hook.
    void activate(const QString& payload)
    {
        for (auto it = m_routes.cbegin(); it != m_routes.cend(); ++it) {
            if (payload.startsWith(it.key())) {
                const TapHandler handler = it.value(); // it may replace its own route
                handler(payload);
                return;
            }
        }
        if (m_onTap)
            m_onTap(payload);
    }

    // The process's notifications, made for the running platform on first use.
    static LocalNotifications& shared();
    static void setShared(std::shared_ptr<LocalNotifications> notifications);

private:
    TapHandler m_onTap;
    QHash<QString, TapHandler> m_routes;
};

// Desktops have no scheduled-notification service: each pending notification waits on a timer of
// ours and is shown at its moment by the subclass.
class TimedLocalNotifications : public QObject, public LocalNotifications {
    Q_OBJECT
public:
    static constexpr int maxShownRecords = 50;
    // Timers re-check the wall clock at least this often, so a clock change or a suspended machine
    // delays a notification by no more than this.
    static constexpr int maxTimerStepMs = 60000;

    explicit TimedLocalNotifications(QObject* parent = nullptr);
    ~TimedLocalNotifications() override;

    void schedule(int id, const QString& title, const QString& body, const QString& payload,
                  const QDateTime& localFireTime) override;
    void cancel(const QList<int>& ids) override;
    QList<NotificationRecord> pending() const override;
    QList<NotificationRecord> shown() const override { return m_shown; }

protected:
    virtual void show(const NotificationRecord& record) = 0;
    // Removes a shown notification from the screen, where the platform can.
    virtual void withdraw(int id) { Q_UNUSED(id) }

private:
    struct Pending {
        NotificationRecord record;
        QTimer* timer = nullptr;
    };
    void arm(int id);
    void fire(int id);

    QHash<int, Pending> m_pending;
    QList<NotificationRecord> m_shown;
};

#ifdef Q_OS_WIN
class QSystemTrayIcon;

// Windows: a balloon message of a tray icon; clicking it is the tap. The icon is the application's
// tray icon (with its menu) once the tray has handed it over; before that, or without a tray, one
// of its own.
class TrayNotifications : public TimedLocalNotifications {
    Q_OBJECT
public:
    explicit TrayNotifications(QObject* parent = nullptr);
    QCoro::Task<bool> isSupported() override;
    // The icon the application's tray shows: notifications appear on it rather than on a second one.
    static void useTrayIcon(QSystemTrayIcon* icon);

protected:
    void show(const NotificationRecord& record) override;

private:
    QSystemTrayIcon* icon();

    QPointer<QSystemTrayIcon> m_tray;
    QPointer<QSystemTrayIcon> m_connected; // the icon whose clicks reach us
    QString m_lastPayload;
};
#else
// freedesktop notifications over D-Bus; the "default" action is the tap.
class DesktopNotifications : public TimedLocalNotifications {
    Q_OBJECT
public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");

    explicit DesktopNotifications(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                                  QObject* parent = nullptr);
    // Whether a notification server runs or can be started by the bus.
    QCoro::Task<bool> isSupported() override;

protected:
    void show(const NotificationRecord& record) override;
    void withdraw(int id) override;

private Q_SLOTS:
    void onActionInvoked(uint serverId, const QString& action);
    void onNotificationClosed(uint serverId, uint reason);

private:
    QDBusConnection m_bus;
    QHash<uint, QString> m_payloadByServerId; // notifications on screen
    QHash<int, uint> m_serverIdById;
};
#endif
