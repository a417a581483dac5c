/*
 * Schedules three local warnings ahead of a tunnel credential's expiry, plus a one-off test
 * notification, through a LocalNotifications instance and a Clock that are either passed in or the
 * process defaults. init must succeed first: it checks platform support, installs the tap handler
 * and sets m_initialized, and until then every scheduling or cancelling call returns without
 * effect. Scheduling cancels the three fixed warning ids first, so repeated calls replace earlier
 * warnings instead of adding to them. A tap reaches the stored TapAction only when it carries the
 * service's payload.
 */
#include "services/vpn_session_notification_service.h"

#include "base/clock.h"
#include "base/logging.h"
#include "platform/notifications.h"

// A null clock falls back to Clock::system() here; a null notifications pointer is kept and
// resolved at each use by notifications().
VpnSessionNotificationService::VpnSessionNotificationService(LocalNotifications* notifications,
                                                             const Clock* clock)
    : m_notifications(notifications)
    , m_clock(clock ? clock : &Clock::system())
{}

VpnSessionNotificationService::~VpnSessionNotificationService()
{
    // The notifications may outlive us; their taps must not reach a dead service.
    if (m_tapHandlerInstalled)
        notifications().setTapHandler({});
}

// Created on first call and never deleted, so this instance's destructor does not run and its tap
// handler stays installed for the whole process.
VpnSessionNotificationService& VpnSessionNotificationService::instance()
{
    // Lives for the whole process, like the notifications it schedules.
    static auto* service = new VpnSessionNotificationService();
    return *service;
}

LocalNotifications& VpnSessionNotificationService::notifications() const
{
    // Resolved at every call, so a null m_notifications follows whatever
    // LocalNotifications::shared() returns at that moment.
    return m_notifications ? *m_notifications : LocalNotifications::shared();
}

QCoro::Task<> VpnSessionNotificationService::init(TapAction onTap)
{
    // Fire times are converted with QDateTime::toLocalTime(), which reads the system's time-zone
    // database itself: there is nothing to load here.
    m_initialized = false;
    m_onTap = std::move(onTap);
    LocalNotifications& local = notifications();
    if (!co_await local.isSupported()) {
        qCInfo(lcSessionNotif).noquote()
            << QStringLiteral("[session_notif] local notifications unsupported on this platform");
        co_return;
    }
    // The handler captures this; the destructor clears it when installed, so the lambda cannot run
    // on a destroyed service.
    local.setTapHandler([this](const QString& tapped) { onNotificationActivated(tapped); });
    m_tapHandlerInstalled = true;
    m_initialized = true;
}

void VpnSessionNotificationService::onNotificationActivated(const QString& tapped)
{
    // Every notification scheduled here, the test one included, carries the same payload, so a tap
    // on any of them runs the tap action.
    if (tapped != payload)
        return;
    qCInfo(lcSessionNotif).noquote() << QStringLiteral(
        "[session_notif] notification tapped, routing to renew page");
    if (m_onTap)
        m_onTap();
}

void VpnSessionNotificationService::scheduleOne(int id, const QString& title, const QString& body,
                                                const QDateTime& fireTime)
{
    // The fire time is handed over in local time.
    notifications().schedule(id, title, body, payload, fireTime.toLocalTime());
}

QCoro::Task<> VpnSessionNotificationService::scheduleExpiryWarnings(QDateTime expiresAt, QString title,
                                                                    QString body10min, QString body5min,
                                                                    QString body1min)
{
    if (!m_initialized)
        co_return;
    co_await cancelExpiryWarnings();

    const QDateTime now = m_clock->now();
    const struct {
        int id;
        int minutes;
        // A reference to a by-value parameter, which lives in the coroutine frame for as long as
        // the loop runs.
        const QString& body;
    } warnings[] = {
        {warning10MinId, 10, body10min},
        {warning5MinId, 5, body5min},
        {warning1MinId, 1, body1min},
    };
    for (const auto& warning : warnings) {
        // Example: expiry at 12:00:00 and now 11:52:00. The 10-minute warning at 11:50 is already
        // past and is skipped. The 5-minute one at 11:55 is 180000 ms ahead and is scheduled, as
        // is the 1-minute one. A warning exactly 5000 ms ahead is also skipped, because the test
        // is <=.
        const QDateTime fireTime = expiresAt.addSecs(-60 * warning.minutes);
        if (now.msecsTo(fireTime) <= minimumLeadMs)
            continue;
        scheduleOne(warning.id, title, warning.body, fireTime);
        qCInfo(lcSessionNotif).noquote() << QStringLiteral("[session_notif] scheduled id=%1 at %2")
                                                .arg(warning.id)
                                                .arg(fireTime.toLocalTime().toString(Qt::ISODateWithMs));
    }
}

QCoro::Task<> VpnSessionNotificationService::cancelExpiryWarnings()
{
    if (!m_initialized)
        co_return;
    // Cancels by id, so it removes the warnings whatever expiry they were scheduled for; the test
    // id is left alone.
    notifications().cancel({warning10MinId, warning5MinId, warning1MinId});
    qCInfo(lcSessionNotif).noquote() << QStringLiteral("[session_notif] cancelled expiry warnings");
}

QCoro::Task<> VpnSessionNotificationService::sendTestNotification(QString title, QString body)
{
    if (!m_initialized)
        co_return;
    // Cancelled first, so a repeated test request does not leave an earlier one pending. The "5s"
    // in the log text is fixed and does not follow testDelayMs.
    notifications().cancel({testId});
    scheduleOne(testId, title, body, m_clock->now().addMSecs(testDelayMs));
    qCInfo(lcSessionNotif).noquote() << QStringLiteral("[session_notif] test notification scheduled in 5s");
}
