/*
 * Implements the developer tweaks sheet. Most action methods check that the sheet is open and that
 * their own operation, and usually the full app-state reset, is not running. They then set a busy
 * flag, emit changed() and start a detached coroutine. Each coroutine calls collaborators from
 * m_deps, then uses a QPointer to check the controller still exists and m_open to decide whether
 * to show a notice. The server-group panel loads once, on its first showing. A carrier override
 * choice is shown at once and rolled back if saving fails.
 */
#include "sheets/tweaks_sheet.h"

#include "base/async.h"
#include "base/logging.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "navigation/routes.h"
#include "platform/url_opener.h"
#include "services/intro_service.h"
#include "services/vpn_platform.h"
#include "services/vpn_session_notification_service.h"

#include <QPointer>

TweaksSheetDependencies TweaksSheetDependencies::standard()
{
    TweaksSheetDependencies d;
    d.tweaks = std::make_shared<TweaksService>();
    // A fresh IntroService is built for each call; the lambda captures nothing.
    d.resetIntro = []() -> QCoro::Task<> { co_await IntroService().resetIntro(); };
    d.setCarrierOverride = [](VlessCarrierOverride value) -> QCoro::Task<> {
        co_await TweaksService::setVlessCarrierOverride(value);
    };
    // The sheet's own tunnel control, for the native current group.
    auto platform = std::make_shared<VpnPlatform>();
    // Both group lambdas share the one VpnPlatform through the captured shared_ptr, which keeps it
    // alive as long as any copy of the dependencies exists.
    d.serverGroupsJson = [platform]() -> QCoro::Task<QString> {
        co_return co_await platform->serverGroupsJson();
    };
    d.currentGroupIndex = [platform]() -> QCoro::Task<std::optional<qint64>> {
        co_return co_await platform->currentServerGroupIndex();
    };
    d.sendTestNotification = [](QString title, QString body) -> QCoro::Task<> {
        co_await VpnSessionNotificationService::instance().sendTestNotification(title, body);
    };
    d.replaceAll = [](QString page) { Navigator::instance()->replaceAll(page); };
    d.copyText = [](QString text) { Clipboard::setText(text); };
    return d;
}

TweaksSheetController::TweaksSheetController(QObject* parent)
    : TweaksSheetController(TweaksSheetDependencies::standard(), parent)
{}

// The override starts from the app state's value, so the property is right even before open()
// runs.
TweaksSheetController::TweaksSheetController(TweaksSheetDependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_carrierOverride(AppState::instance().carrierOverride)
{}

TweaksSheetController::~TweaksSheetController() = default;

QString TweaksSheetController::summaryFor(const std::optional<ServerGroupInfo>& info)
{
    // A missing info, a missing index and a negative index all count as unavailable.
    if (!info || !info->groupIndex || *info->groupIndex < 0)
        return qtTrId("tweaksCurrentGroupUnavailable");
    // Group indexes are zero-based and the shown number adds one, so index 0 reads as group 1.
    return qtTrId("tweaksCurrentGroup").arg(*info->groupIndex + 1);
}

QString TweaksSheetController::addressesFor(const std::optional<ServerGroupInfo>& info)
{
    if (!info || !info->groupIndex || *info->groupIndex < 0)
        return qtTrId("tweaksNoTunnelContext");
    if (info->addresses.isEmpty())
        return qtTrId("tweaksNoServersForGroup");
    return info->addresses.join(QStringLiteral(", "));
}

QString TweaksSheetController::serverGroupsJson() const
{
    // Whitespace-only JSON also gives "[]", so the view and the copy button never get an empty
    // string.
    if (!m_info || m_info->prettyJson.trimmed().isEmpty())
        return QStringLiteral("[]");
    return m_info->prettyJson;
}

void TweaksSheetController::open()
{
    m_open = true;
    // Read again on each open, so the sheet shows the stored value rather than a choice kept from
    // an earlier opening.
    m_carrierOverride = AppState::instance().carrierOverride;
    Q_EMIT changed();
}

void TweaksSheetController::close()
{
    // close() emits nothing and leaves running operations alone; each one checks m_open when it
    // finishes.
    m_open = false;
}

void TweaksSheetController::resetFirstTimeUse()
{
    if (!m_open || m_resettingAppState)
        return;
    m_resettingAppState = true;
    Q_EMIT changed();
    startDetached(runFirstTimeUseReset(), QStringLiteral("first time use reset"));
}

QCoro::Task<> TweaksSheetController::runFirstTimeUseReset()
{
    QPointer<TweaksSheetController> self(this);
    // The whole bundle is copied into the frame, so the navigation on success still works after
    // the controller is destroyed.
    const auto deps = m_deps;
    QString failure;
    try {
        co_await deps.tweaks->resetFirstTimeUseState();
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (failure.isEmpty()) {
        // Leaves the sheet whether or not it is still shown: the old state is gone.
        deps.replaceAll(Route::LockScreen);
        co_return;
    }
    qCWarning(lcDebug).noquote() << QStringLiteral("First time use reset failed: %1").arg(failure);
    // Members are touched only on failure and only after checking self. On success
    // m_resettingAppState stays true, which keeps the other resets and the test notification
    // blocked.
    if (!self)
        co_return;
    m_resettingAppState = false;
    Q_EMIT changed();
    if (m_open)
        Notices::instance()->show(qtTrId("tweaksResetFailed").arg(failure), noticeMs);
}

void TweaksSheetController::resetMonthlyUnlinks()
{
    if (!m_open || m_resettingUnlinks || m_resettingAppState)
        return;
    m_resettingUnlinks = true;
    Q_EMIT changed();
    startDetached(runUnlinkReset(), QStringLiteral("unlink counter reset"));
}

QCoro::Task<> TweaksSheetController::runUnlinkReset()
{
    QPointer<TweaksSheetController> self(this);
    // Only the service pointer is needed; the copy keeps the service alive past the controller.
    const auto tweaks = m_deps.tweaks;
    QString failure;
    try {
        co_await tweaks->resetDeviceUnlinkCounter();
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    m_resettingUnlinks = false;
    Q_EMIT changed();
    if (!m_open)
        co_return;
    Notices::instance()->show(failure.isEmpty() ? qtTrId("tweaksUnlinksReset")
                                                : qtTrId("tweaksResetFailed").arg(failure),
                              noticeMs);
}

void TweaksSheetController::resetIntroPages()
{
    if (!m_open || m_resettingAppState)
        return;
    // Unlike the other resets, nothing marks this one as running, so each call starts its own
    // reset.
    startDetached(runIntroReset(), QStringLiteral("intro reset"));
}

QCoro::Task<> TweaksSheetController::runIntroReset()
{
    QPointer<TweaksSheetController> self(this);
    const auto deps = m_deps;
    try {
        co_await deps.resetIntro();
    } catch (const std::exception& e) {
        if (self && m_open)
            Notices::instance()->show(qtTrId("tweaksResetFailed").arg(errorText(e)), noticeMs);
        co_return;
    }
    // Reached only when resetIntro did not throw. It navigates through the copied bundle even if
    // the controller is gone.
    deps.replaceAll(Route::StartupGate);
}

void TweaksSheetController::toggleServerGroups()
{
    // Showing and hiding the panel works whether or not the sheet is open.
    m_serverGroupsShown = !m_serverGroupsShown;
    Q_EMIT changed();
    // m_serverGroupsRequested is never cleared, so data is fetched at most once per controller, on
    // the first showing; later toggles reuse m_info.
    if (m_serverGroupsShown && !m_serverGroupsRequested) {
        m_serverGroupsRequested = true;
        startDetached(loadServerGroups(), QStringLiteral("tweaks server groups"));
    }
}

QCoro::Task<> TweaksSheetController::loadServerGroups()
{
    QPointer<TweaksSheetController> self(this);
    const auto deps = m_deps;
    m_serverGroupsLoading = true;
    Q_EMIT changed();
    QString json;
    std::optional<qint64> index;
    // Both at once: neither waits for the other; each failure leaves its part empty.
    auto jsonTask = deps.serverGroupsJson();
    auto indexTask = deps.currentGroupIndex();
    // Each wait has its own catch, so a failure of the JSON task still lets the index task be
    // awaited.
    try {
        json = co_await std::move(jsonTask);
    } catch (const std::exception& e) {
        qCWarning(lcDebug).noquote() << QStringLiteral("Server-group panel: %1").arg(errorText(e));
    }
    try {
        index = co_await std::move(indexTask);
    } catch (const std::exception& e) {
        qCWarning(lcDebug).noquote() << QStringLiteral("Server-group panel: %1").arg(errorText(e));
    }
    // Results that arrive after the sheet closed are dropped.
    if (!self || !m_open)
        co_return;
    // Either part may be empty here. Both go to serverGroupInfo as they are, and summaryFor and
    // addressesFor turn a missing index into the unavailable texts.
    m_info = TweaksService::serverGroupInfo(json, index);
    m_serverGroupsLoading = false;
    Q_EMIT changed();
}

void TweaksSheetController::sendTestNotification()
{
    if (!m_open || m_sendingTest || m_resettingAppState)
        return;
    m_sendingTest = true;
    Q_EMIT changed();
    startDetached(runTestNotification(), QStringLiteral("test notification"));
}

QCoro::Task<> TweaksSheetController::runTestNotification()
{
    QPointer<TweaksSheetController> self(this);
    // Only the send function is copied; it is all the coroutine calls.
    const auto send = m_deps.sendTestNotification;
    try {
        co_await send(qtTrId("vpnExpiryNotifTitle"), qtTrId("vpnExpiryNotif1min"));
    } catch (const std::exception& e) {
        // A failed send is only logged: the flag is still cleared and the "scheduled" notice still
        // shows.
        qCWarning(lcDebug).noquote() << QStringLiteral("Test notification failed: %1").arg(errorText(e));
    }
    if (!self)
        co_return;
    m_sendingTest = false;
    Q_EMIT changed();
    if (m_open)
        Notices::instance()->show(qtTrId("tweaksTestNotificationScheduled"), noticeMs);
}

void TweaksSheetController::chooseCarrierOverride(const QString& wire)
{
    // The wire string is parsed before the open check. Choosing the value already shown sends
    // nothing.
    const VlessCarrierOverride value = Carrier::parseOverride(wire);
    if (!m_open || value == m_carrierOverride)
        return;
    m_carrierOverride = value; // shown at once
    Q_EMIT changed();
    // The chosen value travels with the save, so a second choice made before the first save ends
    // starts a second save.
    startDetached(saveCarrierOverride(value), QStringLiteral("carrier override"));
}

QCoro::Task<> TweaksSheetController::saveCarrierOverride(VlessCarrierOverride value)
{
    QPointer<TweaksSheetController> self(this);
    const auto save = m_deps.setCarrierOverride;
    try {
        co_await save(value);
    } catch (const std::exception& e) {
        qCWarning(lcDebug).noquote() << QStringLiteral("Carrier override not saved: %1").arg(errorText(e));
        // A failure after the sheet closed rolls nothing back; the next open reads the app state
        // again anyway.
        if (!self || !m_open)
            co_return;
        // The store refused: show what is in effect.
        m_carrierOverride = AppState::instance().carrierOverride;
        Q_EMIT changed();
        Notices::instance()->show(qtTrId("tweaksResetFailed").arg(errorText(e)), noticeMs);
    }
}

void TweaksSheetController::copyServerGroups()
{
    // Copies "[]" when nothing is loaded, and runs whether or not the sheet is open.
    m_deps.copyText(serverGroupsJson());
    Notices::instance()->show(qtTrId("tweaksServerGroupsCopied"), noticeMs);
}

void TweaksSheetController::openLanguageSheet()
{
    Navigator::instance()->push(Route::TweaksLanguageSheet, {}, Navigator::Kind::Sheet);
}
