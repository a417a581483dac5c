/*
 * Implements local notifications for desktops: a process-wide instance chosen per platform, a
 * timer-driven scheduler shared by both backends, a tray-balloon backend on Windows and a
 * freedesktop D-Bus backend elsewhere. TimedLocalNotifications keeps one single-shot timer per
 * pending id. When the moment comes, the record moves to a bounded shown list and the subclass's
 * show puts it on screen. Taps come back through the tray's click signal or the D-Bus
 * ActionInvoked signal and end in activate with the stored payload.
 */
#include "platform/notifications.h"

#include <algorithm>
#include <QCoreApplication>
#include <QTimer>

#ifdef Q_OS_WIN
#include <QGuiApplication>
#include <QIcon>
#include <QSystemTrayIcon>
#else
#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#endif

namespace {
std::shared_ptr<LocalNotifications>& sharedSlot()
{
    static std::shared_ptr<LocalNotifications> notifications;
    return notifications;
}
} // namespace

LocalNotifications& LocalNotifications::shared()
{
    auto& slot = sharedSlot();
    // Created on first use unless setShared already installed one; setShared with null makes the
    // next call create the platform default again.
    if (!slot) {
#ifdef Q_OS_WIN
        slot = std::make_shared<TrayNotifications>();
#else
        slot = std::make_shared<DesktopNotifications>();
#endif
    }
    return *slot;
}

void LocalNotifications::setShared(std::shared_ptr<LocalNotifications> notifications)
{
    sharedSlot() = std::move(notifications);
}

TimedLocalNotifications::TimedLocalNotifications(QObject* parent)
    : QObject(parent)
{}

TimedLocalNotifications::~TimedLocalNotifications() = default;

void TimedLocalNotifications::schedule(int id, const QString& title, const QString& body,
                                       const QString& payload, const QDateTime& localFireTime)
{
    // Cancelling first removes any pending entry with the same id, so an id never has two timers;
    // it also withdraws a shown notification with that id.
    cancel({id});
    Pending entry;
    entry.record = NotificationRecord{id, title, body, localFireTime, payload};
    entry.timer = new QTimer(this);
    entry.timer->setSingleShot(true);
    entry.timer->setTimerType(Qt::PreciseTimer);
    // A timeout re-arms rather than firing, so arm reads the wall clock again and either fires or
    // waits once more.
    connect(entry.timer, &QTimer::timeout, this, [this, id] { arm(id); });
    m_pending.insert(id, entry);
    arm(id);
}

void TimedLocalNotifications::arm(int id)
{
    const auto it = m_pending.constFind(id);
    if (it == m_pending.constEnd())
        return;
    const qint64 remaining = QDateTime::currentDateTimeUtc().msecsTo(it->record.time);
    if (remaining <= 0) {
        fire(id);
        return;
    }
    // Waits are cut into steps of at most maxTimerStepMs, and the clock is re-read before each
    // step. For example, a notification due in 150 seconds waits 60, then 60, then 30 seconds. The
    // cap also keeps the value within int.
    it->timer->start(int(std::min<qint64>(remaining, maxTimerStepMs)));
}

void TimedLocalNotifications::fire(int id)
{
    // fire is reached only from arm, which has just found the id, so take returns a real entry
    // with its timer.
    const Pending entry = m_pending.take(id);
    entry.timer->deleteLater();
    NotificationRecord record = entry.record;
    // The record's time changes from the scheduled moment to the moment it was shown.
    record.time = QDateTime::currentDateTime();
    m_shown.append(record);
    while (m_shown.size() > maxShownRecords)
        m_shown.removeFirst();
    show(record);
}

void TimedLocalNotifications::cancel(const QList<int>& ids)
{
    for (int id : ids) {
        if (m_pending.contains(id)) {
            const Pending entry = m_pending.take(id);
            entry.timer->stop();
            entry.timer->deleteLater();
        }
        // withdraw runs for every id, pending or not, so a notification already on screen is
        // removed too.
        withdraw(id);
    }
}

QList<NotificationRecord> TimedLocalNotifications::pending() const
{
    QList<NotificationRecord> records;
    for (const Pending& entry : m_pending)
        records.append(entry.record);
    std::sort(records.begin(), records.end(),
              [](const NotificationRecord& a, const NotificationRecord& b) { return a.id < b.id; });
    return records;
}

#ifdef Q_OS_WIN

TrayNotifications::TrayNotifications(QObject* parent)
    : TimedLocalNotifications(parent)
{}

QCoro::Task<bool> TrayNotifications::isSupported()
{
    co_return QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages();
}

namespace {
QPointer<QSystemTrayIcon>& applicationTrayIcon()
{
    static QPointer<QSystemTrayIcon> icon;
    return icon;
}
} // namespace

void TrayNotifications::useTrayIcon(QSystemTrayIcon* icon)
{
    applicationTrayIcon() = icon;
}

QSystemTrayIcon* TrayNotifications::icon()
{
    QSystemTrayIcon* chosen = applicationTrayIcon();
    if (!chosen) {
        if (!m_tray) {
            // Without an application icon, one of our own is made from the window icon and shown,
            // and kept until the application's icon is handed over.
            m_tray = new QSystemTrayIcon(QGuiApplication::windowIcon(), this);
            m_tray->show();
        }
        chosen = m_tray;
    } else if (m_tray) {
        // The application's icon arrived: one icon in the notification area, not two.
        delete m_tray;
    }
    // The click connection follows whichever icon is in use, so clicks on a replaced icon no
    // longer arrive here.
    if (m_connected != chosen) {
        if (m_connected)
            disconnect(m_connected, nullptr, this, nullptr);
        // A balloon says nothing about which message was clicked: the last one shown is meant.
        connect(chosen, &QSystemTrayIcon::messageClicked, this, [this] { activate(m_lastPayload); });
        m_connected = chosen;
    }
    return chosen;
}

void TrayNotifications::show(const NotificationRecord& record)
{
    // A click delivers whatever payload is stored here at click time, so a later show changes what
    // an earlier balloon's click reports.
    m_lastPayload = record.payload;
    icon()->showMessage(record.title, record.body, QGuiApplication::windowIcon());
}

#else

namespace {
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
} // namespace

DesktopNotifications::DesktopNotifications(const QDBusConnection& bus, QObject* parent)
    : TimedLocalNotifications(parent)
    , m_bus(bus)
{
    // Any sender: the notification server may be started by the bus only on the first Notify.
    m_bus.connect(QString(), path, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(QString(), path, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

namespace {
QDBusMessage busCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}
} // namespace

QCoro::Task<bool> DesktopNotifications::isSupported()
{
    if (!m_bus.isConnected())
        co_return false;
    // Copies: the object may go while the bus answers.
    const QDBusConnection bus = m_bus;
    // First asks the bus whether the notification service is owned now, then whether the bus can
    // start it; an error reply in either step counts as no.
    QDBusMessage hasOwner = busCall(QStringLiteral("NameHasOwner"));
    hasOwner << service;
    const QDBusMessage owned = co_await bus.asyncCall(hasOwner);
    if (owned.type() == QDBusMessage::ReplyMessage && owned.arguments().value(0).toBool())
        co_return true;
    const QDBusMessage activatable = co_await bus.asyncCall(busCall(QStringLiteral("ListActivatableNames")));
    co_return activatable.type() ==
        QDBusMessage::ReplyMessage&& activatable.arguments().value(0).toStringList().contains(service);
}

void DesktopNotifications::show(const NotificationRecord& record)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, kInterface, QStringLiteral("Notify"));
    // Arguments follow Notify's order: app name, replaces id, icon, summary, body, actions, hints
    // and timeout. A replaces id of 0 asks for a new notification, while a stored server id asks
    // the server to replace that one, and -1 leaves the timeout to the server.
    const QString appName = QCoreApplication::applicationName();
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("run.qimo.zembrio"));
    // Servers read the body as markup (links, images): a body is plain text here, and a chat reply's
    // start comes from outside, so its markup characters are written as entities.
    message << appName << m_serverIdById.value(record.id, 0u) << QStringLiteral("run.qimo.zembrio")
            << record.title << record.body.toHtmlEscaped()
            << QStringList{kDefaultAction, qtTrId("notificationOpen")} << hints << qint32(-1);

    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    const int id = record.id;
    const QString payload = record.payload;
    // The server's id arrives only with the reply; until then the notification cannot be withdrawn
    // or matched to a tap. A failed call is only logged.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, id, payload](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    qWarning().noquote()
                        << QStringLiteral("[notifications] Notify failed: %1").arg(reply.error().message());
                    return;
                }
                m_serverIdById.insert(id, reply.value());
                m_payloadByServerId.insert(reply.value(), payload);
            });
}

void DesktopNotifications::withdraw(int id)
{
    const auto it = m_serverIdById.constFind(id);
    if (it == m_serverIdById.constEnd())
        return;
    const uint serverId = it.value();
    // Both local maps are cleared before the server is asked to close the notification, and the
    // reply to that call is not awaited.
    m_serverIdById.remove(id);
    m_payloadByServerId.remove(serverId);
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, kInterface, QStringLiteral("CloseNotification"));
    message << serverId;
    m_bus.asyncCall(message);
}

void DesktopNotifications::onActionInvoked(uint serverId, const QString& action)
{
    // The signal reaches every client of the server; only our own notifications count.
    const auto it = m_payloadByServerId.constFind(serverId);
    if (action != kDefaultAction || it == m_payloadByServerId.constEnd())
        return;
    activate(it.value());
}

void DesktopNotifications::onNotificationClosed(uint serverId, uint reason)
{
    Q_UNUSED(reason)
    m_payloadByServerId.remove(serverId);
    for (auto it = m_serverIdById.begin(); it != m_serverIdById.end();) {
        if (it.value() == serverId)
            it = m_serverIdById.erase(it);
        else
            ++it;
    }
}

#endif
