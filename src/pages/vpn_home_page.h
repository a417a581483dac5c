#pragma once

#include "pages/page_controller.h"

#include "services/browser_proxy_platform.h"

#include <QCoroTask>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>

class TunnelController;

// The home screen's own state: the greeting, the selected tab, the browser proxy it owns and whether
// the browser can be offered, and when the sheet should move. The tunnel itself (state, toggle, statistics)
// belongs to the TunnelController, which the view reads directly; this controller tells it while the
// tunnel's state and while the statistics are on screen.
class VpnHomePageController : public PageController, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    // Whether the page can be seen (not covered by another full page, window shown and not minimized).
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    // The signed-in user's display name, empty when there is none.
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(bool browserAvailable READ browserAvailable NOTIFY browserAvailableChanged)
    // The one browser proxy of this screen, lent to every browser screen opened from it.
    Q_PROPERTY(BrowserProxyPlatform* browserProxy READ browserProxy CONSTANT)

public:
    static constexpr int metricsTab = 2;
    static constexpr int tabCount = 4;

    // Null `tunnel`: the process's controller.
    explicit VpnHomePageController(QObject* parent = nullptr);
    explicit VpnHomePageController(TunnelController* tunnel, QObject* parent = nullptr);
    ~VpnHomePageController() override;

    void classBegin() override {}
    void componentComplete() override;

    int selectedTab() const { return m_selectedTab; }
    void setSelectedTab(int tab);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    QString displayName() const { return m_displayName; }
    bool browserAvailable() const { return m_browserAvailable; }
    BrowserProxyPlatform* browserProxy() const { return m_browserProxy; }

    // The globe button: a browser screen on this screen's proxy.
    Q_INVOKABLE void openBrowser();
    // The profile button.
    Q_INVOKABLE void openProfile();

Q_SIGNALS:
    void selectedTabChanged();
    void visibleChanged();
    void browserAvailableChanged();
    // The sheet should move to its size for the tunnel's state (after every state change).
    void sheetAnimationRequested();

private:
    void updateStatsShown();
    QCoro::Task<> checkBrowser();
    void onApplicationStateChanged(Qt::ApplicationState state);

    QPointer<TunnelController> m_tunnel;
    int m_selectedTab = 0;
    bool m_visible = true;
    QString m_displayName;
    bool m_browserAvailable = false;
    BrowserProxyPlatform* m_browserProxy; // a child
};
