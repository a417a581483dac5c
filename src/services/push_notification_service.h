#pragma once

#include "base/errors.h"
#include "platform/direct_http.h"

#include <functional>
#include <memory>
#include <optional>
#include <QCoroTask>
#include <QString>

class NativeChannel;
class PreferenceStore;

// The operating system's notification permission for the application.
enum class PushNotificationPermissionStatus { authorized, denied, notDetermined, unsupported };

struct PushNotificationSettings {
    bool appEnabled = false; // the user's own switch
    PushNotificationPermissionStatus permissionStatus = PushNotificationPermissionStatus::unsupported;

    bool enabled() const
    {
        return appEnabled && permissionStatus == PushNotificationPermissionStatus::authorized;
    }
};

// `message` is a code ("device_not_initialized", "push_unavailable") that the sheet turns into a
// sentence. Text form: "PushNotificationException: {message}".
class PushNotificationException : public ZembrioError {
public:
    explicit PushNotificationException(const QString& message);
    QString message;
};

// The native push provider behind the push channel. A channel without a provider, and the error code
// "unsupported", read as "not available here"; any other error reaches the caller.
class NativePushTokenProvider {
public:
    explicit NativePushTokenProvider(std::shared_ptr<NativeChannel> channel);

    // Trimmed; nullopt when there is none (also for "unsupported" and "permission_denied").
    QCoro::Task<std::optional<QString>> requestPushToken();
    QCoro::Task<PushNotificationPermissionStatus> notificationPermissionStatus();
    // Whether the permission is granted now.
    QCoro::Task<bool> requestNotificationPermission();
    QCoro::Task<> disablePushNotifications();

private:
    std::shared_ptr<NativeChannel> m_channel;
};

// The user's push switch, the registration of this device's push token with the backend, and turning
// pushes off.
class PushNotificationService {
public:
    static constexpr int defaultRegistrationTimeoutMs = 30000;
    static inline const QString enabledKey = QStringLiteral("push_notifications_enabled");
    static inline const QString registerPath = QStringLiteral("/api/v1/push/sns/register");

    // A direct POST (url, JSON body, headers) yielding the HTTP reply.
    using DirectPost =
        std::function<QCoro::Task<DirectHttpResponse>(QUrl, QByteArray, QMap<QString, QString>)>;

    // `pushChannel`: the channel of the native push provider. Null store: the process-wide one;
    // empty base URL: the build's backend; empty post: DirectHttp with the registration time limit.
    explicit PushNotificationService(std::shared_ptr<NativeChannel> pushChannel,
                                     PreferenceStore* preferences = nullptr, QString backendBaseUrl = {},
                                     DirectPost post = {});

    QCoro::Task<PushNotificationSettings> loadSettings();
    QCoro::Task<> setAppNotificationsEnabled(bool enabled);
    // False when no push token can be had (nothing is sent then).
    QCoro::Task<bool> registerFirstLaunchDevice(const QString& deviceSecret);
    QCoro::Task<PushNotificationSettings> setNotificationsEnabled(bool enable, const QString& deviceSecret);

    // Start-up registration: registers again while the user's switch is on. Never fails; a failure is
    // only logged.
    QCoro::Task<> registerAtStartup(const QString& deviceSecret);

    NativePushTokenProvider& provider() { return m_provider; }

private:
    PreferenceStore& preferences() const;

    NativePushTokenProvider m_provider;
    PreferenceStore* m_preferences;
    QString m_backendBaseUrl;
    DirectPost m_post;
};
