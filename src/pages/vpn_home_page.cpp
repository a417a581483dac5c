#include "pages/vpn_home_page.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/logging.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "services/auth_service.h"
#include "services/session_manager.h"
#include "services/vpn_credential_service.h"
#include "services/vpn_platform.h"
#include "services/vpn_session_notification_service.h"
#include "widgets/device_limit_dialog.h"

#include <optional>
#include <QCoreApplication>
#include <QGuiApplication>

namespace {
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

// ---- HomeScreenRegistry ----

HomeScreenRegistry::HomeScreenRegistry(QObject* parent)
    : QObject(parent)
{}

HomeScreenRegistry* HomeScreenRegistry::instance()
{
    static QPointer<HomeScreenRegistry> registry = new HomeScreenRegistry(qApp);
    return registry;
}

void HomeScreenRegistry::set(VpnHomePageController* controller)
{
    if (m_current == controller)
        return;
    m_current = controller;
    Q_EMIT currentChanged();
}

void HomeScreenRegistry::remove(VpnHomePageController* controller)
{
    if (m_current != controller)
        return;
    m_current = nullptr;
    Q_EMIT currentChanged();
}

// ---- VpnHomePageController ----

VpnHomePageController::VpnHomePageController(QObject* parent)
    : VpnHomePageController(std::make_shared<VpnPlatform>(), statusPollIntervalMs,
                            &VpnSessionNotificationService::instance(), &Clock::system(), parent)
{}

VpnHomePageController::VpnHomePageController(std::shared_ptr<VpnPlatform> vpn, int pollIntervalMs,
                                             VpnSessionNotificationService* warnings, const Clock* clock,
                                             QObject* parent)
    : QObject(parent)
    , m_vpn(std::move(vpn))
    , m_warnings(warnings)
    , m_clock(clock ? clock : &Clock::system())
    , m_browserProxy(new BrowserProxyPlatform(this))
{
    m_pollTimer.setInterval(pollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &VpnHomePageController::onPollTimer);
    m_displayName = AuthService::currentUserDisplayName().value_or(QString());
    publishStats();
}

VpnHomePageController::~VpnHomePageController()
{
    if (qGuiApp)
        disconnect(qGuiApp, nullptr, this, nullptr);
    // The proxy ends with the screen that owns it; the stop runs on after the screen is gone.
    startDetached(m_browserProxy->stop(), QStringLiteral("browser proxy stop"));
    m_pollTimer.stop();
    if (m_started)
        cancelWarnings();
    if (auto* registry = HomeScreenRegistry::instance())
        registry->remove(this);
}

VpnHomePageController* VpnHomePageController::current()
{
    auto* registry = HomeScreenRegistry::instance();
    return registry ? registry->current() : nullptr;
}

void VpnHomePageController::start()
{
    if (m_started)
        return;
    m_started = true;
    if (auto* registry = HomeScreenRegistry::instance())
        registry->set(this);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &VpnHomePageController::onApplicationStateChanged);
    startDetached(checkBrowser(), QStringLiteral("browser availability"));
    onPollTimer();
    m_pollTimer.start();
}

void VpnHomePageController::setEntryId(int id)
{
    if (m_entryId == id)
        return;
    m_entryId = id;
    Q_EMIT entryIdChanged();
}

void VpnHomePageController::setSelectedTab(int tab)
{
    if (tab < 0 || tab >= tabCount || tab == m_selectedTab)
        return;
    m_selectedTab = tab;
    Q_EMIT selectedTabChanged();
    // Samples stored while another tab was shown appear now, in one redraw.
    if (m_selectedTab == metricsTab && m_statsStale)
        publishStats();
}

QCoro::Task<> VpnHomePageController::checkBrowser()
{
    QPointer<VpnHomePageController> self(this);
    const bool available = co_await m_browserProxy->isSupported();
    if (!self || self->m_browserAvailable == available)
        co_return;
    self->m_browserAvailable = available;
    Q_EMIT self->browserAvailableChanged();
}

void VpnHomePageController::onApplicationStateChanged(Qt::ApplicationState state)
{
    // Hidden or suspended is the background; a window that merely lost the focus is not.
    if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)
        m_browserProxy->markBackgrounded();
}

bool VpnHomePageController::isShown() const
{
    return Navigator::instance()->contains(m_entryId);
}

void VpnHomePageController::setDisplayedState(VpnConnectionState state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
    Q_EMIT sheetAnimationRequested();
}

void VpnHomePageController::setToggleBusy(bool busy)
{
    if (m_toggleBusy == busy)
        return;
    m_toggleBusy = busy;
    Q_EMIT toggleBusyChanged();
}

bool VpnHomePageController::canToggle() const
{
    return !m_toggleBusy && m_state != VpnConnectionState::connecting &&
           m_state != VpnConnectionState::disconnecting;
}

void VpnHomePageController::toggle()
{
    if (!canToggle())
        return;
    startDetached(runToggle(), QStringLiteral("home toggle"));
}

void VpnHomePageController::onPollTimer()
{
    startDetached(refreshStatus(), QStringLiteral("home status refresh"));
}

void VpnHomePageController::resetMetrics()
{
    m_sampler.reset();
    if (m_selectedTab == metricsTab)
        publishStats();
    else
        m_statsStale = true;
}

void VpnHomePageController::publishStats()
{
    m_statsStale = false;
    m_shownMetrics = toVariantMap(m_sampler.displayMetrics());
    m_shownUpload = toVariantList(m_sampler.uploadSamples());
    m_shownDownload = toVariantList(m_sampler.downloadSamples());
    m_shownLatency = toVariantList(m_sampler.latencySamples());
    Q_EMIT shownStatsChanged();
}

void VpnHomePageController::scheduleWarnings()
{
    const auto expiresAt = m_vpn->cachedCredentialExpiresAt();
    if (!expiresAt || !m_warnings)
        return;
    // Localized now, in the language in effect when they are scheduled.
    startDetached(m_warnings->scheduleExpiryWarnings(
                      *expiresAt, qtTrId("vpnExpiryNotifTitle"), qtTrId("vpnExpiryNotif10min"),
                      qtTrId("vpnExpiryNotif5min"), qtTrId("vpnExpiryNotif1min")),
                  QStringLiteral("schedule expiry warnings"));
}

void VpnHomePageController::cancelWarnings()
{
    if (m_warnings)
        startDetached(m_warnings->cancelExpiryWarnings(), QStringLiteral("cancel expiry warnings"));
}

QCoro::Task<> VpnHomePageController::runToggle()
{
    if (!canToggle())
        co_return;
    // Both before the first wait: a second tap arriving meanwhile is ignored.
    setToggleBusy(true);
    ++m_toggleGeneration;
    setDisplayedState(m_state == VpnConnectionState::connected ? VpnConnectionState::disconnecting
                                                               : VpnConnectionState::connecting);

    QPointer<VpnHomePageController> self(this);
    const std::shared_ptr<VpnPlatform> vpn = m_vpn;
    std::optional<VpnConnectionState> result;
    std::optional<VpnPlatformException> platformError;
    std::optional<VpnCredentialException> credentialError;
    try {
        result = co_await vpn->toggle();
    } catch (const VpnPlatformException& e) {
        platformError = e;
    } catch (const VpnCredentialException& e) {
        credentialError = e;
    } catch (...) {
        if (self)
            self->setToggleBusy(false);
        throw;
    }
    if (!self)
        co_return;
    if (!isShown()) {
        setToggleBusy(false);
        co_return;
    }

    if (result) {
        setDisplayedState(*result);
        if (*result == VpnConnectionState::connected) {
            startDetached(refreshMetrics(), QStringLiteral("home metrics refresh"));
            scheduleWarnings();
        } else {
            resetMetrics();
            cancelWarnings();
        }
    } else if (platformError) {
        qCWarning(lcHome).noquote() << QStringLiteral("[toggle] VpnPlatformException: code=%1 msg=%2")
                                           .arg(platformError->code,
                                                platformError->message.value_or(QStringLiteral("null")));
        setDisplayedState(VpnConnectionState::disconnected);
        resetMetrics();
        Notices::instance()->show(platformError->code == QLatin1String("mac_app_not_installed")
                                      ? qtTrId("homeMacInstallRequired")
                                      : qtTrId("homeConnectionFailed"));
    } else if (credentialError) {
        const QString code = credentialError->code;
        qCWarning(lcHome).noquote() << QStringLiteral("[toggle] VpnCredentialException: code=%1").arg(code);
        setDisplayedState(VpnConnectionState::disconnected);
        resetMetrics();
        if (code == QLatin1String("device_limit_exceeded")) {
            // The busy flag stays set while the dialog is open: no second connect behind it.
            co_await showDeviceLimitDialog();
            if (!self)
                co_return;
        } else if (code == QLatin1String("state_not_initialized")) {
            qCWarning(lcHome).noquote()
                << "[toggle] state_not_initialized: re-routing through LockScreen without clearing token";
            setToggleBusy(false);
            Navigator::instance()->replace(m_entryId, QStringLiteral("LockScreen"));
            co_return; // this screen is gone now
        } else if (code == QLatin1String("invalid_auth")) {
            qCWarning(lcHome).noquote() << "[toggle] invalid_auth from server: invalidating session";
            co_await SessionManager::instance().invalidateSession();
            if (!self)
                co_return;
        } else if (code == QLatin1String("network_connection_issue")) {
            Notices::instance()->show(qtTrId("lockServerUnreachable"));
        } else {
            qCWarning(lcHome).noquote()
                << QStringLiteral("[toggle] unhandled credential error code=%1").arg(code);
            Notices::instance()->show(qtTrId("homeConnectionFailed"));
        }
    }
    setToggleBusy(false);
}

QCoro::Task<> VpnHomePageController::refreshStatus()
{
    // A read still in flight (a slow core) makes the next tick skip rather than pile up.
    if (m_toggleBusy || m_statusInFlight)
        co_return;
    m_statusInFlight = true;
    const quint64 generation = m_toggleGeneration;
    QPointer<VpnHomePageController> self(this);
    const std::shared_ptr<VpnPlatform> vpn = m_vpn;
    VpnConnectionState state = VpnConnectionState::disconnected;
    try {
        state = co_await vpn->status();
    } catch (...) {
        if (self)
            self->m_statusInFlight = false;
        throw;
    }
    if (!self)
        co_return;
    m_statusInFlight = false;
    if (!isShown() || m_toggleBusy || generation != m_toggleGeneration)
        co_return;
    if (state != m_state) {
        setDisplayedState(state);
        if (state != VpnConnectionState::connected) {
            resetMetrics();
            cancelWarnings();
        }
    }
    if (state == VpnConnectionState::connected)
        co_await refreshMetrics();
}

QCoro::Task<> VpnHomePageController::refreshMetrics()
{
    if (m_metricsBusy || m_state != VpnConnectionState::connected)
        co_return;
    m_metricsBusy = true;
    QPointer<VpnHomePageController> self(this);
    const std::shared_ptr<VpnPlatform> vpn = m_vpn;
    NetworkMetrics raw;
    try {
        raw = co_await vpn->metrics();
    } catch (...) {
        if (self)
            self->m_metricsBusy = false;
        throw;
    }
    if (!self)
        co_return;
    const QDateTime now = m_clock->now();
    m_metricsBusy = false;
    const NetworkMetrics display = m_sampler.compute(raw, now);
    if (!isShown() || m_state != VpnConnectionState::connected)
        co_return;
    m_sampler.commit(display, raw, now);
    if (m_selectedTab == metricsTab)
        publishStats();
    else
        m_statsStale = true;
}
