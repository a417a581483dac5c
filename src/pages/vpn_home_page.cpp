/*
 * Drives the home screen's side of the tunnel and browser. While the page is visible it tells the
 * TunnelController to watch the state, and to show statistics only on the Metrics tab. At
 * completion it asks the owned browser proxy once whether it is supported. It marks the proxy
 * backgrounded when the application is hidden or suspended and pushes the browser and profile
 * routes. The destructor withdraws this screen's registrations and stops the proxy.
 */
#include "pages/vpn_home_page.h"

#include "base/async.h"
#include "base/gui_application.h"
#include "navigation/navigator.h"
#include "navigation/routes.h"
#include "services/auth_service.h"
#include "services/tunnel_controller.h"

#include <QGuiApplication>

VpnHomePageController::VpnHomePageController(QObject* parent)
    : VpnHomePageController(nullptr, parent)
{}

// A null tunnel falls back to TunnelController::instance(). m_tunnel can still be null, so each
// use checks it.
VpnHomePageController::VpnHomePageController(TunnelController* tunnel, QObject* parent)
    : PageController(parent)
    , m_tunnel(tunnel ? tunnel : TunnelController::instance())
    , m_displayName(AuthService::currentUserDisplayName().value_or(QString()))
    , m_browserProxy(new BrowserProxyPlatform(this))
{
    // Each tunnel state change is passed on as sheetAnimationRequested.
    if (m_tunnel)
        connect(m_tunnel, &TunnelController::stateChanged, this,
                &VpnHomePageController::sheetAnimationRequested);
}

VpnHomePageController::~VpnHomePageController()
{
    // Disconnects every application signal from this screen before it is destroyed.
    if (QGuiApplication* app = guiApplication())
        disconnect(app, nullptr, this, nullptr);
    // The proxy ends with the screen that owns it; the stop runs on after the screen is gone.
    startDetached(m_browserProxy->stop(), QStringLiteral("browser proxy stop"));
    // Withdraws both registrations made for this screen, so the tunnel no longer watches or shows
    // statistics on its account.
    if (m_tunnel) {
        m_tunnel->setShowingStats(this, false);
        m_tunnel->setWatching(this, false);
    }
}

void VpnHomePageController::componentComplete()
{
    // Runs after QML has set the initial visible and selectedTab, so the first registration uses
    // those values.
    updateStatsShown();
    if (QGuiApplication* app = guiApplication())
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &VpnHomePageController::onApplicationStateChanged);
    startDetached(checkBrowser(), QStringLiteral("browser availability"));
}

QCoro::Task<> VpnHomePageController::checkBrowser()
{
    // The screen may be destroyed while isSupported awaits, so only self is used afterwards, and
    // the signal fires only on a real change.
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

void VpnHomePageController::setSelectedTab(int tab)
{
    // Valid tabs are 0 to tabCount - 1. For example, 4 or -1 is ignored, as is the tab already
    // selected.
    if (tab < 0 || tab >= tabCount || tab == m_selectedTab)
        return;
    m_selectedTab = tab;
    Q_EMIT selectedTabChanged();
    updateStatsShown();
}

void VpnHomePageController::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged();
    updateStatsShown();
}

void VpnHomePageController::updateStatsShown()
{
    if (!m_tunnel)
        return;
    // The connect button and its status show the tunnel's state on every tab; the figures only on
    // the Metrics tab.
    m_tunnel->setWatching(this, m_visible);
    // For example, visible on tab 2 sets both flags, visible on tab 0 sets watching only, and
    // hidden clears both.
    m_tunnel->setShowingStats(this, m_visible && m_selectedTab == metricsTab);
}

void VpnHomePageController::openBrowser()
{
    // The proxy goes to the browser screen as a QObject* under "proxy". This screen stays its
    // parent, so every browser screen opened here shares the one proxy.
    Navigator::instance()->push(
        Route::BrowserPage,
        {{QStringLiteral("proxy"), QVariant::fromValue(static_cast<QObject*>(m_browserProxy))}});
}

void VpnHomePageController::openProfile()
{
    // Opened as a sheet rather than a full page.
    Navigator::instance()->push(Route::ProfileSheet, {}, Navigator::Kind::Sheet);
}
