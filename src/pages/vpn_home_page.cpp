#include "pages/vpn_home_page.h"

#include "services/auth_service.h"
#include "services/tunnel_controller.h"

VpnHomePageController::VpnHomePageController(QObject* parent)
    : VpnHomePageController(nullptr, parent)
{}

VpnHomePageController::VpnHomePageController(TunnelController* tunnel, QObject* parent)
    : QObject(parent)
    , m_tunnel(tunnel ? tunnel : TunnelController::instance())
    , m_displayName(AuthService::currentUserDisplayName().value_or(QString()))
{
    if (m_tunnel)
        connect(m_tunnel, &TunnelController::stateChanged, this,
                &VpnHomePageController::sheetAnimationRequested);
}

VpnHomePageController::~VpnHomePageController()
{
    if (m_tunnel)
        m_tunnel->setShowingStats(this, false);
}

void VpnHomePageController::componentComplete()
{
    updateStatsShown();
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
    if (m_tunnel)
        m_tunnel->setShowingStats(this, m_visible && m_selectedTab == metricsTab);
}
