/*
 * Backs the notification settings sheet with a PushNotificationService reached through injectable
 * dependencies. open marks the sheet open and loads the current settings. toggle starts change,
 * which asks the service to switch push on or off with the device secret and, if that call fails,
 * reloads the settings to show what holds. The open, loading and busy flags gate the actions. Each
 * coroutine drops its result after an await if the object is gone or the sheet was closed. Row
 * texts are catalogue ids chosen from the permission status, and the reply preview switch is kept
 * in the preference store.
 */
#include "sheets/notification_settings_sheet.h"

#include "base/async.h"
#include "base/logging.h"
#include "l10n/error_texts.h"
#include "platform/preference_store.h"
#include "platform/push_channel.h"
#include "services/app_state.h"
#include "services/unseen_reply_notifier.h"

#include <QPointer>

using Permission = PushNotificationPermissionStatus;

NotificationSettingsDependencies NotificationSettingsDependencies::standard()
{
    NotificationSettingsDependencies d;
    // The service is only built when service() first calls this factory, so constructing the sheet
    // does not touch the push channel.
    d.push = [] { return std::make_shared<PushNotificationService>(PushChannel::sharedOrMissing()); };
    // When no secret is stored, an empty string is returned.
    d.deviceSecret = [] { return AppState::instance().deviceAuth.value_or(QString()); };
    return d;
}

NotificationSettingsSheetController::NotificationSettingsSheetController(QObject* parent)
    : NotificationSettingsSheetController(NotificationSettingsDependencies::standard(), parent)
{}

NotificationSettingsSheetController::NotificationSettingsSheetController(
    NotificationSettingsDependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{}

NotificationSettingsSheetController::~NotificationSettingsSheetController() = default;

QString NotificationSettingsSheetController::pushSubtitleFor(const PushNotificationSettings& settings)
{
    // Only an authorized permission looks at the user's app switch. Denied and not-yet-asked each
    // give their own reason why push is off.
    switch (settings.permissionStatus) {
    case Permission::authorized:
        // QT_TRID_NOOP only marks the id for extraction, so callers get the untranslated catalogue
        // id.
        return settings.appEnabled ? QStringLiteral(QT_TRID_NOOP("notificationsOn"))
                                   : QStringLiteral(QT_TRID_NOOP("notificationsOff"));
    case Permission::denied:
        return QStringLiteral(QT_TRID_NOOP("notificationsOffPermissionBlocked"));
    case Permission::notDetermined:
        return QStringLiteral(QT_TRID_NOOP("notificationsOffPermissionNotRequested"));
    case Permission::unsupported:
        break;
    }
    // The unsupported case, and any value outside the enum, falls through to the generic
    // unavailable text.
    return QStringLiteral(QT_TRID_NOOP("aboutUnavailable"));
}

QString NotificationSettingsSheetController::permissionSubtitleFor(PushNotificationPermissionStatus status)
{
    switch (status) {
    case Permission::authorized:
        return QStringLiteral(QT_TRID_NOOP("notificationsPermissionEnabled"));
    case Permission::denied:
        return QStringLiteral(QT_TRID_NOOP("notificationsPermissionDenied"));
    case Permission::notDetermined:
        return QStringLiteral(QT_TRID_NOOP("notificationsPermissionWillAsk"));
    case Permission::unsupported:
        break;
    }
    return QStringLiteral(QT_TRID_NOOP("notificationsPermissionUnsupported"));
}

QString NotificationSettingsSheetController::permissionLabelFor(PushNotificationPermissionStatus status)
{
    switch (status) {
    case Permission::authorized:
        return QStringLiteral(QT_TRID_NOOP("notificationsAllowed"));
    case Permission::denied:
        return QStringLiteral(QT_TRID_NOOP("notificationsBlocked"));
    case Permission::notDetermined:
        return QStringLiteral(QT_TRID_NOOP("notificationsAsk"));
    case Permission::unsupported:
        break;
    }
    return QStringLiteral(QT_TRID_NOOP("aboutUnavailable"));
}

QString NotificationSettingsSheetController::permissionSubtitle() const
{
    // Empty until settings have loaded, so the row stays blank instead of showing a default
    // status.
    return m_settings ? permissionSubtitleFor(m_settings->permissionStatus) : QString();
}

QString NotificationSettingsSheetController::permissionLabel() const
{
    return m_settings ? permissionLabelFor(m_settings->permissionStatus) : QString();
}

bool NotificationSettingsSheetController::permissionAllowed() const
{
    return m_settings && m_settings->permissionStatus == Permission::authorized;
}

std::shared_ptr<PushNotificationService> NotificationSettingsSheetController::service()
{
    // Created once and reused, so load and change both talk to the same service.
    if (!m_service)
        m_service = m_deps.push();
    return m_service;
}

void NotificationSettingsSheetController::open()
{
    // A second open while already open does not start another load.
    if (m_open)
        return;
    m_open = true;
    startDetached(load(), QStringLiteral("notification settings"));
}

void NotificationSettingsSheetController::close()
{
    // Only clears the flag. A running load or change sees it after its await and drops its result.
    m_open = false;
}

QCoro::Task<> NotificationSettingsSheetController::load()
{
    QPointer<NotificationSettingsSheetController> self(this);
    // Kept as a shared_ptr local so the service outlives the await even if the controller is
    // destroyed.
    const std::shared_ptr<PushNotificationService> push = service();
    m_loading = true;
    m_error.clear();
    Q_EMIT changed();
    std::optional<PushNotificationSettings> loaded;
    try {
        // A failure is logged and leaves loaded empty, which the code below turns into the load
        // error.
        loaded = co_await push->loadSettings();
    } catch (const std::exception& e) {
        qCWarning(lcDebug).noquote()
            << QStringLiteral("Notification settings load failed: %1").arg(errorText(e));
    }
    if (!self || !m_open)
        co_return;
    // A failed load keeps any settings from before and only sets the error.
    if (loaded)
        m_settings = loaded;
    else
        m_error = qtTrId("notificationsLoadFailed");
    m_loading = false;
    Q_EMIT changed();
}

void NotificationSettingsSheetController::toggle(bool enable)
{
    // Also ignored while loading, before the current settings are known.
    if (!m_open || m_busy || m_loading)
        return;
    // Set before the coroutine starts, so further toggles are refused until change finishes.
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();
    startDetached(change(enable), QStringLiteral("notification switch"));
}

QCoro::Task<> NotificationSettingsSheetController::change(bool enable)
{
    QPointer<NotificationSettingsSheetController> self(this);
    const std::shared_ptr<PushNotificationService> push = service();
    // When no deviceSecret function is given, an empty secret is sent.
    const QString secret = m_deps.deviceSecret ? m_deps.deviceSecret() : QString();
    std::optional<PushNotificationSettings> result;
    QString failure;
    try {
        result = co_await push->setNotificationsEnabled(enable, secret);
    } catch (const PushNotificationException& e) {
        failure = ErrorTexts::textFor(e.message);
    } catch (const std::exception& e) {
        qCWarning(lcDebug).noquote() << QStringLiteral("Notification switch failed: %1").arg(errorText(e));
        failure = qtTrId("notificationsUpdateFailed");
    }
    if (!self || !m_open)
        co_return;
    if (!result) {
        // Show what holds now, whatever the failure left behind.
        try {
            // If this reload also fails, result stays empty, the old settings are kept and only
            // the failure text is shown.
            result = co_await push->loadSettings();
        } catch (const std::exception& e) {
            qCWarning(lcDebug).noquote()
                << QStringLiteral("Notification settings reload failed: %1").arg(errorText(e));
        }
        if (!self || !m_open)
            co_return;
        m_error = failure;
    } else if (enable && !result->enabled()) {
        m_error = qtTrId("notificationsPermissionNotGranted");
    }
    if (result)
        m_settings = result;
    m_busy = false;
    Q_EMIT changed();
}

PreferenceStore& NotificationSettingsSheetController::preferences() const
{
    // A null injected store means the process-wide shared store.
    return m_deps.preferences ? *m_deps.preferences : PreferenceStore::shared();
}

bool NotificationSettingsSheetController::replyPreview() const
{
    return UnseenReplyNotifier::showsText(preferences());
}

void NotificationSettingsSheetController::setReplyPreview(bool show)
{
    // Nothing is written and no signal is sent when the value does not change.
    if (show == replyPreview())
        return;
    UnseenReplyNotifier::setShowsText(preferences(), show);
    Q_EMIT replyPreviewChanged();
}
