/*
 * Turns push notifications on and off and registers the device for them. NativePushTokenProvider
 * forwards requests over a native channel. It turns a missing implementation or an "unsupported"
 * platform error into a neutral answer and lets other errors through. PushNotificationService
 * combines it with a stored on/off choice and a POST of the push token to the backend,
 * authenticated by the device secret. Turning on needs permission, a token and a 2xx reply;
 * turning off only touches the device side.
 */
#include "services/push_notification_service.h"

#include "base/build_settings.h"
#include "base/logging.h"
#include "platform/native_channel.h"
#include "platform/preference_store.h"
#include "services/device_secret_service.h"

#include <QJsonDocument>
#include <QJsonObject>

PushNotificationException::PushNotificationException(const QString& text)
    : ZembrioError(QStringLiteral("PushNotificationException: ") + text)
    , message(text)
{}

namespace {
bool isMissing(const NativeChannelError& e)
{
    return e.kind == NativeChannelError::Kind::MissingImplementation;
}

bool hasCode(const NativeChannelError& e, QLatin1String code)
{
    return e.kind == NativeChannelError::Kind::Platform && e.code == code;
}

// A channel with no implementation and a platform that reports "unsupported" are handled alike by
// every provider call.
bool isUnsupported(const NativeChannelError& e)
{
    return isMissing(e) || hasCode(e, QLatin1String("unsupported"));
}
} // namespace

NativePushTokenProvider::NativePushTokenProvider(std::shared_ptr<NativeChannel> channel)
    : m_channel(std::move(channel))
{}

QCoro::Task<std::optional<QString>> NativePushTokenProvider::requestPushToken()
{
    QCborValue reply;
    try {
        reply = co_await m_channel->call(QStringLiteral("requestPushToken"));
    } catch (const NativeChannelError& e) {
        // A denied permission also ends in no token rather than an error; any other channel
        // failure reaches the caller.
        if (isUnsupported(e) || hasCode(e, QLatin1String("permission_denied")))
            co_return std::nullopt;
        throw;
    }
    // A reply that is not a string, or is only whitespace, counts as no token, so callers see a
    // single "none" case.
    const QString token = reply.isString() ? reply.toString().trimmed() : QString();
    if (token.isEmpty())
        co_return std::nullopt;
    co_return token;
}

QCoro::Task<PushNotificationPermissionStatus> NativePushTokenProvider::notificationPermissionStatus()
{
    QCborValue reply;
    try {
        reply = co_await m_channel->call(QStringLiteral("notificationPermissionStatus"));
    } catch (const NativeChannelError& e) {
        if (isUnsupported(e))
            co_return PushNotificationPermissionStatus::unsupported;
        throw;
    }
    const QString text = reply.isString() ? reply.toString() : QString();
    if (text == QLatin1String("authorized"))
        co_return PushNotificationPermissionStatus::authorized;
    if (text == QLatin1String("denied"))
        co_return PushNotificationPermissionStatus::denied;
    if (text == QLatin1String("not_determined"))
        co_return PushNotificationPermissionStatus::notDetermined;
    // Any other answer, or a reply that is not a string, reads as unsupported.
    co_return PushNotificationPermissionStatus::unsupported;
}

QCoro::Task<bool> NativePushTokenProvider::requestNotificationPermission()
{
    QCborValue reply;
    try {
        reply = co_await m_channel->call(QStringLiteral("requestNotificationPermission"));
    } catch (const NativeChannelError& e) {
        if (isUnsupported(e))
            co_return false;
        throw;
    }
    // Only a boolean true counts as granted.
    co_return reply.isBool() && reply.toBool();
}

QCoro::Task<> NativePushTokenProvider::disablePushNotifications()
{
    try {
        co_await m_channel->call(QStringLiteral("disablePushNotifications"));
    } catch (const NativeChannelError& e) {
        // There is nothing to disable where push is unsupported; other failures propagate.
        if (!isUnsupported(e))
            throw;
    }
}

PushNotificationService::PushNotificationService(std::shared_ptr<NativeChannel> pushChannel,
                                                 PreferenceStore* preferences, QString backendBaseUrl,
                                                 DirectPost post)
    : m_provider(std::move(pushChannel))
    , m_preferences(preferences)
    , m_backendBaseUrl(std::move(backendBaseUrl))
    , m_post(std::move(post))
{
    // Without an injected sender, posts go out directly with the registration timeout.
    if (!m_post) {
        m_post = [](QUrl url, QByteArray body, QMap<QString, QString> headers) {
            return DirectHttp::post(url, body, headers, defaultRegistrationTimeoutMs);
        };
    }
}

PreferenceStore& PushNotificationService::preferences() const
{
    // A null store falls back to the shared one.
    return m_preferences ? *m_preferences : PreferenceStore::shared();
}

QCoro::Task<PushNotificationSettings> PushNotificationService::loadSettings()
{
    PushNotificationSettings settings;
    settings.permissionStatus = co_await m_provider.notificationPermissionStatus();
    const QVariant stored = preferences().value(enabledKey);
    // Without a stored choice the switch follows the permission.
    settings.appEnabled = stored.isValid()
                              ? stored.toBool()
                              : settings.permissionStatus == PushNotificationPermissionStatus::authorized;
    co_return settings;
}

QCoro::Task<> PushNotificationService::setAppNotificationsEnabled(bool enabled)
{
    preferences().setValue(enabledKey, enabled);
    co_return;
}

QCoro::Task<bool> PushNotificationService::registerFirstLaunchDevice(const QString& deviceSecret)
{
    // The secret is checked before asking for a token, so a device without a secret never triggers
    // the platform's token request.
    if (deviceSecret.trimmed().isEmpty())
        throw PushNotificationException(QStringLiteral("device_not_initialized"));
    const auto token = co_await m_provider.requestPushToken();
    // No token (unsupported, denied or empty) is a plain false, not an error.
    if (!token)
        co_return false;

    const QString base =
        m_backendBaseUrl.isEmpty() ? BuildSettings::current().backendBaseUrl : m_backendBaseUrl;
    const QJsonObject body{{QStringLiteral("platform"), DeviceSecretService::osName()},
                           {QStringLiteral("token"), *token}};
    const QMap<QString, QString> headers{{QStringLiteral("X-Device-Auth"), deviceSecret}};
    const DirectHttpResponse reply = co_await m_post(
        QUrl(base + registerPath), QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
    // Any status outside 200–299 throws with the code; 404, for example, gives a message ending in
    // "status 404".
    if (reply.statusCode < 200 || reply.statusCode > 299)
        throw PushNotificationException(
            QStringLiteral("SNS registration failed with status %1").arg(reply.statusCode));
    co_return true;
}

QCoro::Task<PushNotificationSettings>
PushNotificationService::setNotificationsEnabled(bool enable, const QString& deviceSecret)
{
    if (!enable) {
        // The backend is not told: turning off only keeps the choice and tells the provider.
        co_await setAppNotificationsEnabled(false);
        co_await m_provider.disablePushNotifications();
        co_return co_await loadSettings();
    }

    if (deviceSecret.trimmed().isEmpty())
        throw PushNotificationException(QStringLiteral("device_not_initialized"));

    const auto status = co_await m_provider.notificationPermissionStatus();
    if (status != PushNotificationPermissionStatus::authorized) {
        // Permission is asked for only when not yet authorized. A refusal stores off and returns
        // the refreshed settings instead of throwing.
        if (!co_await m_provider.requestNotificationPermission()) {
            co_await setAppNotificationsEnabled(false);
            co_return co_await loadSettings();
        }
    }

    if (!co_await registerFirstLaunchDevice(deviceSecret)) {
        co_await setAppNotificationsEnabled(false);
        // Here, no token after permission was granted is an error, and off is stored first. An
        // HTTP failure thrown by the call propagates without storing anything.
        throw PushNotificationException(QStringLiteral("push_unavailable"));
    }
    co_await setAppNotificationsEnabled(true);
    co_return PushNotificationSettings{true, PushNotificationPermissionStatus::authorized};
}

QCoro::Task<> PushNotificationService::registerAtStartup(const QString& deviceSecret)
{
    try {
        const PushNotificationSettings settings = co_await loadSettings();
        // Nothing is sent when the user turned notifications off, or made no choice while
        // permission is not authorized.
        if (!settings.appEnabled)
            co_return;
        if (co_await registerFirstLaunchDevice(deviceSecret))
            co_await setAppNotificationsEnabled(true);
    } catch (const std::exception& e) {
        // Startup registration never throws: every std::exception, including one for a blank
        // secret, is logged and dropped.
        qCWarning(lcDebug).noquote()
            << QStringLiteral("Push notification registration failed: %1").arg(errorText(e));
    }
}
