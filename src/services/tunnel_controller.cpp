#include "services/tunnel_controller.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/logging.h"
#include "services/session_manager.h"
#include "services/vpn_credential_service.h"
#include "services/vpn_session_notification_service.h"

#include "base/signal_wait.h"
#include <QCoreApplication>
#include <QPointer>

namespace {
QPointer<TunnelController>& instanceSlot()
{
    static QPointer<TunnelController> controller;
    return controller;
}

QVariantList toVariantList(const QList<qint64>& values)
{
    QVariantList list;
    list.reserve(values.size());
    for (qint64 v : values)
        list << QVariant::fromValue(v);
    return list;
}

QVariantMap toVariantMap(const NetworkMetrics& m)
{
    return {
        {QStringLiteral("uploadBytesPerSecond"), m.uploadBytesPerSecond},
        {QStringLiteral("downloadBytesPerSecond"), m.downloadBytesPerSecond},
        {QStringLiteral("uploadAvgBytesPerSecond10s"), m.uploadAvgBytesPerSecond10s},
        {QStringLiteral("downloadAvgBytesPerSecond10s"), m.downloadAvgBytesPerSecond10s},
        {QStringLiteral("totalUploadBytes"), m.totalUploadBytes},
        {QStringLiteral("totalDownloadBytes"), m.totalDownloadBytes},
        {QStringLiteral("totalBytes"), m.totalBytes},
        {QStringLiteral("latestLatencyMs"), m.latestLatencyMs},
        {QStringLiteral("avgLatencyMs10s"), m.avgLatencyMs10s},
    };
}
} // namespace

QString tunnelFailureText(const QString& code)
{
    if (code == VpnPlatform::tlsErrorCode)
        //% "The server's identity could not be verified, so nothing was sent. Please try again later."
        return qtTrId("tunnelTlsError");
    if (code == VpnPlatform::credentialRefusedCode)
        //% "The server did not accept your access. Please try again."
        return qtTrId("tunnelCredentialRefused");
    //% "No server could be reached. Please check your connection and try again."
    return qtTrId("tunnelServerUnreachable");
}

TunnelController::TunnelController(std::shared_ptr<VpnPlatform> vpn, VpnSessionNotificationService* warnings,
                                   const Clock* clock, Timing timing, QObject* parent)
    : QObject(parent)
    , m_vpn(vpn ? std::move(vpn) : std::make_shared<VpnPlatform>())
    , m_warnings(warnings)
    , m_clock(clock ? clock : &Clock::system())
    , m_timing(timing)
{
    m_pollTimer.setInterval(m_timing.unwatchedPollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &TunnelController::onPollTimer);
    publishStats();
}

TunnelController::~TunnelController()
{
    m_pollTimer.stop();
    if (instanceSlot() == this)
        instanceSlot() = nullptr;
}

TunnelController* TunnelController::instance()
{
    // The start sequence makes it before any view; a view or tool run on its own gets one on first use.
    if (!instanceSlot())
        instanceSlot() = new TunnelController({}, nullptr, nullptr, Timing{}, qApp);
    return instanceSlot();
}

void TunnelController::setInstance(TunnelController* controller)
{
    instanceSlot() = controller;
}

TunnelController* TunnelController::create(QQmlEngine*, QJSEngine*)
{
    TunnelController* controller = instance();
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

VpnSessionNotificationService& TunnelController::warnings() const
{
    return m_warnings ? *m_warnings : VpnSessionNotificationService::instance();
}

void TunnelController::start()
{
    if (m_started)
        return;
    m_started = true;
    // Assume the core pushes until it says otherwise: then nothing wakes while nothing happens.
    m_pushing = true;
    startDetached(followPushes(), QStringLiteral("tunnel state follower"));
}

QCoro::Task<> TunnelController::followPushes()
{
    QPointer<TunnelController> self(this);
    const std::shared_ptr<VpnPlatform> vpn = m_vpn;
    const int retryMs = m_timing.watchedPollMs;
    // The first wait asks with a state the core never reports, so it answers at once.
    VpnConnectionState known = VpnConnectionState::unknown;
    while (true) {
        const quint64 generation = m_toggleGeneration;
        const VpnPlatform::StatusUpdate update = co_await vpn->statusUpdate(known);
        if (!self)
            co_return;
        if (update.kind == VpnPlatform::StatusUpdate::Kind::Unsupported) {
            m_pushing = false;
            m_pushedState.reset();
            updatePollInterval();
            onPollTimer();
            co_return;
        }
        if (update.kind == VpnPlatform::StatusUpdate::Kind::Failed) {
            // No core yet, or it went away: as a poll would, look again a moment later.
            known = VpnConnectionState::unknown;
            co_await sleepFor(retryMs);
            if (!self)
                co_return;
            continue;
        }
        known = update.state;
        m_pushedState = update.state;
        // A toggle under way reports the outcome itself; what the core pushed meanwhile is applied
        // when it ends (setBusy).
        if (!m_busy && generation == m_toggleGeneration && update.state != m_state) {
            qCInfo(lcHome).noquote() << QStringLiteral("[status] the core reports %1 (was %2)")
                                            .arg(VpnState::toString(update.state),
                                                 VpnState::toString(m_state));
            setState(update.state, true);
        }
    }
}

void TunnelController::setWatching(QObject* who, bool watching)
{
    if (!who || m_watchers.contains(who) == watching)
        return;
    if (watching) {
        m_watchers.insert(who);
        connect(who, &QObject::destroyed, this, &TunnelController::forget, Qt::UniqueConnection);
    } else {
        m_watchers.remove(who);
        if (!m_statsViewers.contains(who))
            disconnect(who, &QObject::destroyed, this, &TunnelController::forget);
    }
    const bool wasSlow = m_pollTimer.interval() != m_timing.watchedPollMs;
    updatePollInterval();
    // Someone just looked: show the truth now rather than at the next slow tick.
    if (watching && wasSlow && m_started && !m_pushing)
        onPollTimer();
}

void TunnelController::setShowingStats(QObject* who, bool showing)
{
    if (!who || m_statsViewers.contains(who) == showing)
        return;
    if (showing) {
        m_statsViewers.insert(who);
        connect(who, &QObject::destroyed, this, &TunnelController::forget, Qt::UniqueConnection);
        // Nothing was fetched while the statistics were hidden: a fresh sample is fetched now, and it
        // brings the stored ones with it in one redraw. Otherwise what is stored appears at once.
        if (m_started && connected() && !m_busy)
            startDetached(refreshMetrics(), QStringLiteral("tunnel metrics refresh"));
        else if (m_statsStale)
            publishStats();
    } else {
        m_statsViewers.remove(who);
        if (!m_watchers.contains(who))
            disconnect(who, &QObject::destroyed, this, &TunnelController::forget);
    }
    updatePollInterval();
}

void TunnelController::forget(QObject* who)
{
    const bool wasViewer = m_statsViewers.remove(who);
    if (m_watchers.remove(who) || wasViewer)
        updatePollInterval();
}

void TunnelController::updatePollInterval()
{
    if (m_pushing) {
        // The state comes by itself; only the figures shown are fetched, once a second.
        const bool sampling = connected() && isShowingStats();
        m_pollTimer.setInterval(m_timing.watchedPollMs);
        if (sampling && !m_pollTimer.isActive())
            m_pollTimer.start();
        else if (!sampling)
            m_pollTimer.stop();
        return;
    }
    const int interval = m_watchers.isEmpty() ? m_timing.unwatchedPollMs : m_timing.watchedPollMs;
    if (m_started && !m_pollTimer.isActive())
        m_pollTimer.start(interval);
    if (m_pollTimer.interval() == interval)
        return;
    m_pollTimer.setInterval(interval); // restarts a running timer with the new interval
}

void TunnelController::setState(VpnConnectionState state, bool confirmed)
{
    const VpnConnectionState previous = m_state;
    if (previous != state) {
        m_state = state;
        Q_EMIT stateChanged();
        if (m_pushing)
            updatePollInterval();
    }
    // An unreadable state says nothing about the tunnel: its warnings and figures stay as they are.
    if (!confirmed || state == VpnConnectionState::unknown)
        return;
    if (state == VpnConnectionState::connected) {
        // Also back from an unreadable spell: the warnings were kept, no need to set them again.
        if (!m_warningsScheduled)
            scheduleWarnings();
    } else {
        if (m_warningsScheduled || previous == VpnConnectionState::connected)
            cancelWarnings();
        resetMetrics();
    }
}

void TunnelController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    // A change the core pushed while the toggle ran, and that its outcome did not show.
    // Only a settled state: a passing one is followed by another push anyway.
    if (!busy && m_pushing && m_pushedState && *m_pushedState != m_state &&
        (*m_pushedState == VpnConnectionState::connected ||
         *m_pushedState == VpnConnectionState::disconnected))
        setState(*m_pushedState, true);
    Q_EMIT busyChanged();
}

bool TunnelController::canToggle() const
{
    // Connecting without a toggle of ours under way is the core bringing a dropped tunnel back, with
    // the machine's traffic held back meanwhile: the user can always switch that off.
    return !m_busy && m_state != VpnConnectionState::disconnecting;
}

void TunnelController::toggle()
{
    if (!canToggle())
        return;
    startDetached(runToggle(), QStringLiteral("tunnel toggle"));
}

void TunnelController::onPollTimer()
{
    if (m_pushing)
        startDetached(refreshMetrics(), QStringLiteral("tunnel metrics refresh"));
    else
        startDetached(refreshStatus(), QStringLiteral("tunnel status refresh"));
}

void TunnelController::resetMetrics()
{
    m_sampler.reset();
    if (m_statsViewers.isEmpty())
        m_statsStale = true;
    else
        publishStats();
}

void TunnelController::publishStats()
{
    m_statsStale = false;
    m_shownMetrics = toVariantMap(m_sampler.displayMetrics());
    m_shownUpload = toVariantList(m_sampler.uploadSamples());
    m_shownDownload = toVariantList(m_sampler.downloadSamples());
    m_shownLatency = toVariantList(m_sampler.latencySamples());
    Q_EMIT shownStatsChanged();
}

void TunnelController::scheduleWarnings()
{
    const auto expiresAt = m_vpn->cachedCredentialExpiresAt();
    // A tunnel found running at start-up has no credential of ours: its expiry is unknown.
    if (!expiresAt)
        return;
    m_warningsScheduled = true;
    // Localized now, in the language in effect when they are scheduled.
    startDetached(warnings().scheduleExpiryWarnings(
                      *expiresAt, qtTrId("vpnExpiryNotifTitle"), qtTrId("vpnExpiryNotif10min"),
                      qtTrId("vpnExpiryNotif5min"), qtTrId("vpnExpiryNotif1min")),
                  QStringLiteral("schedule expiry warnings"));
}

void TunnelController::cancelWarnings()
{
    m_warningsScheduled = false;
    startDetached(warnings().cancelExpiryWarnings(), QStringLiteral("cancel expiry warnings"));
}

ScopeExit TunnelController::holdBusy()
{
    setBusy(true);
    ++m_toggleGeneration;
    return ScopeExit(this, [this] { setBusy(false); });
}

QCoro::Task<> TunnelController::report(TunnelFailure failure)
{
    if (m_failureHandler) {
        const FailureHandler handler = m_failureHandler; // may be replaced while it runs
        co_await handler(std::move(failure));
    }
}

TunnelFailure TunnelController::failureOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const VpnPlatformException& e) {
        qCWarning(lcHome).noquote() << QStringLiteral("[toggle] VpnPlatformException: code=%1 msg=%2")
                                           .arg(e.code, e.message.value_or(QStringLiteral("null")));
        return {TunnelFailure::Kind::Platform, e.code};
    } catch (const VpnCredentialException& e) {
        qCWarning(lcHome).noquote() << QStringLiteral("[toggle] VpnCredentialException: code=%1").arg(e.code);
        return {TunnelFailure::Kind::Credential, e.code};
    } catch (const std::exception& e) {
        // A reply of the wrong shape (a credential that is HTML, of wrong types or already expired)
        // or some other fault: never a silent return to idle.
        qCWarning(lcHome).noquote() << QStringLiteral("[toggle] failed: %1").arg(errorText(e));
    }
    return {};
}

QCoro::Task<> TunnelController::runToggle()
{
    return runSwitch(false);
}

QCoro::Task<> TunnelController::runConnect()
{
    return runSwitch(true);
}

QCoro::Task<> TunnelController::runSwitch(bool connectOnly)
{
    if (!canToggle() || (connectOnly && VpnState::isActive(m_state)))
        co_return;
    if (m_state == VpnConnectionState::unknown) {
        co_await recheckUnknownState();
        co_return;
    }
    // Before the first wait: a second tap arriving meanwhile is ignored.
    ScopeExit busy = holdBusy();
    // The core stops a tunnel that is in any way active (also one it is bringing back by itself).
    const bool switchingOn = !VpnState::isActive(m_state);
    setState(m_state == VpnConnectionState::connected ? VpnConnectionState::disconnecting
                                                      : VpnConnectionState::connecting,
             false);
    Q_EMIT switchStarted(switchingOn);

    QPointer<TunnelController> self(this);
    const std::shared_ptr<VpnPlatform> vpn = m_vpn;
    std::optional<VpnConnectionState> result;
    std::exception_ptr error;
    try {
        if (connectOnly)
            result = co_await vpn->start();
        else
            result = co_await vpn->toggle();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    std::optional<TunnelFailure> failure;
    if (error)
        failure = failureOf(error);

    if (result) {
        setState(*result, true);
        if (*result == VpnConnectionState::connected && isShowingStats())
            startDetached(refreshMetrics(), QStringLiteral("tunnel metrics refresh"));
        // The switch went wrong somewhere on the core's side; the next poll shows where it is.
        if (*result == VpnConnectionState::unknown)
            co_await report(TunnelFailure{});
        co_return;
    }
    switch (failure->kind) {
    case TunnelFailure::Kind::Platform:
        setState(failure->code == VpnPlatform::stateUnknownCode ? VpnConnectionState::unknown
                                                                : VpnConnectionState::disconnected,
                 true);
        co_await report(*failure);
        break;
    case TunnelFailure::Kind::Credential:
        setState(VpnConnectionState::disconnected, true);
        if (failure->code == QLatin1String("invalid_auth")) {
            qCWarning(lcHome).noquote() << "[toggle] invalid_auth from server: invalidating session";
            co_await SessionManager::instance().invalidateSession();
            break;
        }
        if (failure->code == QLatin1String("state_not_initialized"))
            qCWarning(lcHome).noquote()
                << "[toggle] state_not_initialized: re-routing through LockScreen without clearing token";
        // A dialog keeps the toggle busy until it is answered: no second connect behind it.
        co_await report(*failure);
        break;
    case TunnelFailure::Kind::Unexpected:
    case TunnelFailure::Kind::StateUnreadable:
        // Whatever the tunnel did is unknown until the poll right after this reads it.
        setState(VpnConnectionState::unknown, false);
        co_await report(*failure);
        if (!self)
            co_return;
        busy.end();
        startDetached(refreshStatus(), QStringLiteral("tunnel status refresh"));
        break;
    }
}

QCoro::Task<> TunnelController::recheckUnknownState()
{
    ScopeExit busy = holdBusy();
    QPointer<TunnelController> self(this);
    const std::shared_ptr<VpnPlatform> vpn = m_vpn;
    const VpnConnectionState state = co_await vpn->status();
    if (!self)
        co_return;
    qCInfo(lcHome).noquote()
        << QStringLiteral("[toggle] state was unknown, read again: %1").arg(VpnState::toString(state));
    setState(state, true);
    if (state == VpnConnectionState::unknown)
        co_await report({TunnelFailure::Kind::StateUnreadable, {}});
}

QCoro::Task<VpnPlatform::ReconnectResult> TunnelController::renew()
{
    QPointer<TunnelController> self(this);
    // Polls stay out of the way while the tunnel is switched off and on again.
    while (m_busy) {
        co_await waitForSignal(this, &TunnelController::busyChanged);
        if (!self)
            throw ZembrioError(QStringLiteral("the tunnel controller is gone"));
    }
    ScopeExit busy = holdBusy();
    const std::shared_ptr<VpnPlatform> vpn = m_vpn;
    const VpnPlatform::ReconnectResult result = co_await vpn->reconnect();
    if (!self)
        co_return result;
    // Connected again, perhaps without the state ever looking different: the new credential's
    // expiry replaces the old warnings.
    m_warningsScheduled = false;
    setState(result.state, true);
    co_return result;
}

QCoro::Task<> TunnelController::stopForSessionEnd()
{
    QPointer<TunnelController> self(this);
    cancelWarnings();
    while (m_busy) {
        co_await waitForSignal(this, &TunnelController::busyChanged);
        if (!self)
            co_return;
    }
    ScopeExit busy = holdBusy();
    if (VpnState::isActive(m_state))
        setState(VpnConnectionState::disconnecting, false);
    const std::shared_ptr<VpnPlatform> vpn = m_vpn;
    const VpnConnectionState state = co_await vpn->stop();
    if (!self)
        co_return;
    setState(state, true);
}

QCoro::Task<> TunnelController::refreshStatus()
{
    // A read still in flight (a slow core) makes the next tick skip rather than pile up.
    if (m_busy || m_statusInFlight)
        co_return;
    m_statusInFlight = true;
    ScopeExit inFlight(this, [this] { m_statusInFlight = false; });
    const quint64 generation = m_toggleGeneration;
    QPointer<TunnelController> self(this);
    const std::shared_ptr<VpnPlatform> vpn = m_vpn;
    const VpnConnectionState state = co_await vpn->status();
    if (!self)
        co_return;
    inFlight.end();
    if (m_busy || generation != m_toggleGeneration)
        co_return;
    if (state != m_state) {
        qCInfo(lcHome).noquote() << QStringLiteral("[status] the core reports %1 (was %2)")
                                        .arg(VpnState::toString(state), VpnState::toString(m_state));
        setState(state, true);
    }
    // The figures cost a round trip to the core each: fetched only while someone shows them.
    if (state == VpnConnectionState::connected && isShowingStats())
        co_await refreshMetrics();
}

QCoro::Task<> TunnelController::refreshMetrics()
{
    if (m_metricsBusy || m_state != VpnConnectionState::connected)
        co_return;
    m_metricsBusy = true;
    ScopeExit fetching(this, [this] { m_metricsBusy = false; });
    QPointer<TunnelController> self(this);
    const std::shared_ptr<VpnPlatform> vpn = m_vpn;
    const NetworkMetrics raw = co_await vpn->metrics();
    if (!self)
        co_return;
    const QDateTime now = m_clock->now();
    fetching.end();
    if (m_state != VpnConnectionState::connected)
        co_return;
    m_sampler.apply(raw, now);
    if (m_statsViewers.isEmpty())
        m_statsStale = true;
    else
        publishStats();
}
