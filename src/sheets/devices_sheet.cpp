/*
 * Loads the account's device list when the sheet opens and unlinks this device on request. opened
 * reads the unlinked flag from AppState and starts load. load fetches DevicesInfo, works out
 * whether this device's id, derived from the stored device secret, is in the list, and stores the
 * data that devices() turns into QML maps. askToUnlink shows a confirm dialog, then unlink calls
 * the service, stops a running tunnel, records the unlink in AppState and reloads. Each coroutine
 * checks stillOpen on a QPointer after its awaits before touching members.
 */
#include "sheets/devices_sheet.h"

#include "base/async.h"
#include "base/logging.h"
#include "l10n/error_texts.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "navigation/routes.h"
#include "services/app_state.h"
#include "services/parsed_device.h"
#include "services/tunnel_controller.h"

#include <QDateTime>

DevicesSheetController::DevicesSheetController(QObject* parent)
    : DevicesSheetController(std::make_shared<DeviceService>(), nullptr, parent)
{}

DevicesSheetController::DevicesSheetController(std::shared_ptr<DeviceService> service,
                                               TunnelController* tunnel, QObject* parent)
    : SheetController(parent)
    , m_service(std::move(service))
    , m_tunnel(tunnel)
{}

DevicesSheetController::~DevicesSheetController() = default;

TunnelController* DevicesSheetController::tunnel() const
{
    // A null injected tunnel is resolved to the shared instance at each call, not once at
    // construction.
    return m_tunnel ? m_tunnel : TunnelController::instance();
}

QString DevicesSheetController::linkedDate(qint64 linkedAt)
{
    // Seconds since the epoch are read in local time, so the date follows the user's calendar: in
    // a UTC+2 zone, a linkedAt of 23:30 UTC on the 4th shows as the 5th.
    const QDate date = QDateTime::fromSecsSinceEpoch(linkedAt).toLocalTime().date();
    // Month and day are padded to two digits and the year is left as is: year 2024, month 3, day 7
    // gives "2024-03-07".
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

DevicesSheetController::Presence DevicesSheetController::presenceOf(const QList<DeviceInfo>& devices,
                                                                    const std::optional<QString>& secret)
{
    // With no stored secret there is nothing to match, and this case is kept apart from a definite
    // absence.
    if (!secret || secret->isEmpty())
        return Presence::unknown;
    // The list carries device ids rather than secrets, so the secret is mapped to its id first.
    const QString id = DeviceService::deviceIdForSecret(*secret);
    for (const DeviceInfo& device : devices)
        if (device.deviceId == id)
            return Presence::yes;
    return Presence::no;
}

QVariantList DevicesSheetController::devices() const
{
    QVariantList rows;
    if (!m_info)
        return rows;
    for (const DeviceInfo& device : m_info->devices) {
        const ParsedDevice parsed = ParsedDevice::parse(device.userAgent);
        rows.append(QVariantMap{
            {QStringLiteral("label"),
             parsed.isKnown() ? parsed.displayLabel() : qtTrId("devicesUnknownDevice")},
            {QStringLiteral("osLine"), parsed.displayOsLine()},
            {QStringLiteral("linkedDate"), device.linkedAt >= 1 ? linkedDate(device.linkedAt) : QString()},
            {QStringLiteral("icon"), parsed.platformIcon()},
            {QStringLiteral("current"), !m_currentId.isEmpty() && device.deviceId == m_currentId},
        });
    }
    return rows;
}

bool DevicesSheetController::showUnlinkSection() const
{
    // Shown after a successful load when this device is listed, or once it has been unlinked, so
    // the result stays visible after the device has left the list.
    return !m_loading && m_loadError.isEmpty() && (m_presence == Presence::yes || m_unlinked);
}

bool DevicesSheetController::canUnlink() const
{
    // Requires loaded data, a device not yet unlinked, no call in flight and at least one
    // remaining unlink.
    return m_info && !m_unlinked && !busy() && unlinksRemaining() >= 1;
}

void DevicesSheetController::opened()
{
    // Read before the fetch starts so the unlinked property matches AppState while the list is
    // still loading.
    m_unlinked = AppState::instance().currentDeviceUnlinked();
    startDetached(load(), QStringLiteral("devices sheet load"));
}

QCoro::Task<> DevicesSheetController::load()
{
    QPointer<DevicesSheetController> self(this);
    // Held by value so the service stays alive across the await even if the controller is
    // destroyed.
    const std::shared_ptr<DeviceService> service = m_service;
    try {
        DevicesInfo info = co_await service->fetchDevices();
        if (!stillOpen(self))
            co_return;
        const std::optional<QString> secret = AppState::instance().deviceAuth;
        m_presence = presenceOf(info.devices, secret);
        m_currentId = secret && !secret->isEmpty() ? DeviceService::deviceIdForSecret(*secret) : QString();
        m_info = std::move(info);
        m_loadError.clear();
        // Read again here so the flag matches AppState as it stood when the list arrived.
        m_unlinked = AppState::instance().currentDeviceUnlinked();
    } catch (const DeviceServiceException& e) {
        if (!stillOpen(self))
            co_return;
        // Service errors have their message mapped to localised text. Any other exception gets the
        // generic load failure.
        m_loadError = ErrorTexts::textFor(e.message);
    } catch (const std::exception&) {
        if (!stillOpen(self))
            co_return;
        m_loadError = qtTrId("devicesLoadFailed");
    }
    // Reached on success and on failure alike, so loading always ends and the view is notified
    // once.
    m_loading = false;
    Q_EMIT changed();
}

void DevicesSheetController::askToUnlink()
{
    if (isOpen() && canUnlink() && !m_asking)
        startDetached(runAskToUnlink(), QStringLiteral("devices sheet unlink"));
}

QCoro::Task<> DevicesSheetController::runAskToUnlink()
{
    QPointer<DevicesSheetController> self(this);
    // Set before the dialog opens so askToUnlink ignores repeated presses while it is up.
    m_asking = true;
    const QVariantMap dialog{{QStringLiteral("namePrefix"), QStringLiteral("devices_unlink")},
                             {QStringLiteral("title"), qtTrId("devicesUnlinkConfirmTitle")},
                             {QStringLiteral("text"),
                              qtTrId("devicesUnlinkConfirmBody").arg(unlinksRemaining()).arg(maxDevices())},
                             {QStringLiteral("confirmText"), qtTrId("devicesUnlinkConfirmAction")}};
    const QVariant confirmed =
        co_await Navigator::instance()->pushAndWait(Route::ConfirmDialog, dialog, Navigator::Kind::Dialog);
    if (!stillOpen(self))
        co_return;
    m_asking = false;
    if (confirmed.toBool())
        co_await unlink();
}

QCoro::Task<> DevicesSheetController::unlink()
{
    if (busy())
        co_return;
    QPointer<DevicesSheetController> self(this);
    const std::shared_ptr<DeviceService> service = m_service;
    // Held as a QPointer because the tunnel controller may be deleted while the unlink call is
    // pending.
    const QPointer<TunnelController> controller(tunnel());
    setBusy(true);
    setErrorText({});
    // Emitted right away so canUnlink, which depends on busy, is read again at once.
    Q_EMIT changed();
    QString error;
    try {
        co_await service->unlinkCurrentDevice();
    } catch (const UnlinkLimitException&) {
        error = qtTrId("devicesUnlinkLimitReached");
    } catch (const std::exception&) {
        error = qtTrId("devicesUnlinkFailed");
    }
    if (!error.isEmpty()) {
        // A failure changes nothing locally; it is shown only if the sheet is still open.
        if (!stillOpen(self))
            co_return;
        setErrorText(error);
        setBusy(false);
        Q_EMIT changed();
        co_return;
    }
    // The tunnel's credential went with the slot.
    if (controller && controller->connectionState() != VpnConnectionState::disconnected) {
        try {
            co_await controller->stopForSessionEnd();
        } catch (const std::exception& e) {
            // A tunnel that fails to stop is only logged, because the unlink on the backend has
            // already succeeded.
            qCWarning(lcDebug).noquote()
                << QStringLiteral("stopping the tunnel after unlinking failed: %1").arg(::errorText(e));
        }
    }
    // Until the next sign-in: the next connection fetches a fresh credential, which links again. Also
    // when the sheet was closed meanwhile: the cached credential went with the slot all the same.
    AppState::instance().setCurrentDeviceUnlinked(true);
    if (!stillOpen(self))
        co_return;
    m_unlinked = true;
    setBusy(false);
    Q_EMIT changed();
    Notices::instance()->show(qtTrId("devicesUnlinkSuccess"));
    // Reloads so the list and the counts reflect the freed slot. load re-reads the unlinked flag
    // that was just set.
    co_await load();
}
