/*
 * Puts an icon with a context menu in the system tray and keeps the menu's state line,
 * connect/disconnect entry and tooltip in step with the TunnelController. install decides whether
 * a tray can exist at all. The constructor builds the menu, refreshes it on the tunnel's state and
 * busy signals and when the menu opens, and passes the menu to the tunnel's setWatching while it
 * is shown. Clicking the icon or the open entry goes through bringForward, which other callers
 * also use to restore the window.
 */
#include "app/tray.h"

#include "services/app_state.h"
#ifdef Q_OS_WIN
#include "platform/notifications.h"
#endif
#include "services/tunnel_controller.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWindow>

namespace {
// Any state without its own case, disconnected included, falls through to the plain
// secure-connection title.
QString stateTitle(VpnConnectionState state)
{
    switch (state) {
    case VpnConnectionState::connecting:
        return qtTrId("homeConnecting");
    case VpnConnectionState::connected:
        return qtTrId("homeConnectionSecured");
    case VpnConnectionState::disconnecting:
        return qtTrId("homeDisconnecting");
    case VpnConnectionState::unknown:
        return qtTrId("homeStatusUnknown");
    case VpnConnectionState::disconnected:
        break;
    }
    return qtTrId("homeSecureConnection");
}
} // namespace

Tray* Tray::install(QWindow* window, TunnelController* tunnel)
{
    // Checked through qobject_cast because a QGuiApplication-only process has no widgets to draw
    // the menu with.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return nullptr; // closing the window quits, as without a tray
    // Parented to the application object, so the tray lives as long as the process.
    return new Tray(window, tunnel, qApp);
}

Tray::Tray(QWindow* window, TunnelController* tunnel, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_tunnel(tunnel)
{
    // The menu has no parent, so the destructor deletes it.
    m_menu = new QMenu();
    // Created with empty texts; refresh fills them all in before the menu is first shown.
    m_state = m_menu->addAction(QString());
    m_state->setEnabled(false);
    m_state->setObjectName(QStringLiteral("trayState"));
    m_menu->addSeparator();
    m_toggle = m_menu->addAction(QString(), this, &Tray::toggleTunnel);
    m_toggle->setObjectName(QStringLiteral("trayToggle"));
    m_open = m_menu->addAction(QString(), this, &Tray::openWindow);
    m_open->setObjectName(QStringLiteral("trayOpen"));
    m_menu->addSeparator();
    m_quit = m_menu->addAction(QString(), qApp, &QCoreApplication::quit);
    m_quit->setObjectName(QStringLiteral("trayQuit"));
    // Texts are looked up when the menu opens, so a language change shows at once; while it is open
    // the tunnel's state is followed closely.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        if (m_tunnel)
            m_tunnel->setWatching(m_menu, true);
        refresh();
    });
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        if (m_tunnel)
            m_tunnel->setWatching(m_menu, false);
    });

    m_icon = new QSystemTrayIcon(QGuiApplication::windowIcon(), this);
    m_icon->setContextMenu(m_menu);
#ifdef Q_OS_WIN
    // Windows shows notifications as messages of a tray icon: this one, not a second icon.
    TrayNotifications::useTrayIcon(m_icon);
#endif
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            openWindow();
    });

    if (m_tunnel) {
        connect(m_tunnel, &TunnelController::stateChanged, this, &Tray::refresh);
        connect(m_tunnel, &TunnelController::busyChanged, this, &Tray::refresh);
    }
    refresh();

    // Only a shown icon turns off quitting on the last window; without a tray, closing the last
    // window still quits.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_icon->show();
        // The window's close button only hides it; the tray keeps the process.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
}

Tray::~Tray()
{
    delete m_menu;
}

QString Tray::stateText() const
{
    return stateTitle(m_tunnel ? m_tunnel->connectionState() : VpnConnectionState::disconnected);
}

QString Tray::toggleText() const
{
    const bool active = m_tunnel && VpnState::isActive(m_tunnel->connectionState());
    return active ? qtTrId("trayDisconnect") : qtTrId("trayConnect");
}

bool Tray::toggleEnabled() const
{
    // Without a tunnel, or while the tunnel refuses toggling, the entry is greyed out whatever the
    // state. Example: disconnected with no auth token gives false; connected without a token gives
    // true.
    if (!m_tunnel || !m_tunnel->canToggle())
        return false;
    // Connecting needs someone signed in; a running tunnel can always be stopped, an unreadable one
    // always read again.
    const VpnConnectionState state = m_tunnel->connectionState();
    return VpnState::isActive(state) || state == VpnConnectionState::unknown ||
           AppState::instance().authToken.has_value();
}

void Tray::refresh()
{
    m_state->setText(stateText());
    m_toggle->setText(toggleText());
    m_toggle->setEnabled(toggleEnabled());
    m_open->setText(qtTrId("trayOpen"));
    m_quit->setText(qtTrId("trayQuit"));
    if (m_icon)
        m_icon->setToolTip(qtTrId("appTitle") + QStringLiteral(" — ") + stateText());
}

void Tray::toggleTunnel()
{
    // Checked again because the slot is public and the state may have changed since the menu was
    // drawn.
    if (toggleEnabled())
        m_tunnel->toggle();
}

void Tray::openWindow()
{
    bringForward(m_window);
}

void Tray::bringForward(QWindow* window)
{
    // m_window is a QPointer, so a destroyed window arrives here as null and nothing happens.
    if (!window)
        return;
    // A minimised window is restored with showNormal; any other, hidden or visible, is simply
    // shown.
    if (window->visibility() == QWindow::Minimized)
        window->showNormal();
    else
        window->show();
    window->raise();
    window->requestActivate();
}
