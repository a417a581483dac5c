#pragma once

#include <functional>
#include <QCoroTask>
#include <QDateTime>
#include <QString>

class Clock;
class LocalNotifications;

// The local warnings 10, 5 and 1 minute before the tunnel credential expires; tapping one runs the
// action given to init (the renewal screen). One per process, initialised at start-up; without
// notification support every operation does nothing.
class VpnSessionNotificationService {
public:
    static constexpr int warning10MinId = 901;
    static constexpr int warning5MinId = 902;
    static constexpr int warning1MinId = 903;
    static constexpr int testId = 904;
    static inline const QString payload = QStringLiteral("vpn_expiry_warning");
    // A warning that would fire within this much of now is not scheduled.
    static constexpr qint64 minimumLeadMs = 5000;
    static constexpr qint64 testDelayMs = 5000;

    using TapAction = std::function<void()>;

    // `notifications` and `clock` default to the process's own; neither is owned.
    explicit VpnSessionNotificationService(LocalNotifications* notifications = nullptr,
                                           const Clock* clock = nullptr);
    ~VpnSessionNotificationService();
    VpnSessionNotificationService(const VpnSessionNotificationService&) = delete;
    VpnSessionNotificationService& operator=(const VpnSessionNotificationService&) = delete;

    static VpnSessionNotificationService& instance();

    QCoro::Task<> init(TapAction onTap);
    QCoro::Task<> scheduleExpiryWarnings(QDateTime expiresAt, QString title, QString body10min,
                                         QString body5min, QString body1min);
    QCoro::Task<> cancelExpiryWarnings();
    QCoro::Task<> sendTestNotification(QString title, QString body);

    bool isInitialized() const { return m_initialized; }

private:
    void onNotificationActivated(const QString& payload);
    void scheduleOne(int id, const QString& title, const QString& body, const QDateTime& fireTime);
    LocalNotifications& notifications() const;

    LocalNotifications* m_notifications;
    const Clock* m_clock;
    bool m_initialized = false;
    bool m_tapHandlerInstalled = false;
    TapAction m_onTap;
};
