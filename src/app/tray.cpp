#include "app/tray.h"

#include "pages/vpn_home_page.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWindow>

namespace {
QString stateTitle(VpnConnectionState state)
{
    switch (state) {
    case VpnConnectionState::connecting:
        return qtTrId("homeConnecting");
    case VpnConnectionState::connected:
        return qtTrId("homeConnectionSecured");
    case VpnConnectionState::disconnecting:
        return qtTrId("homeDisconnecting");
    case VpnConnectionState::disconnected:
        break;
    }
    return qtTrId("homeSecureConnection");
}
} // namespace

Tray* Tray::install(QWindow* window)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return nullptr; // closing the window quits, as without a tray
    return new Tray(window, qApp);
}

Tray::Tray(QWindow* window, QObject* parent)
    : QObject(parent)
    , m_window(window)
{
    m_menu = new QMenu();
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
    // Texts are looked up when the menu opens, so a language change shows at once.
    connect(m_menu, &QMenu::aboutToShow, this, &Tray::refresh);

    m_icon = new QSystemTrayIcon(QGuiApplication::windowIcon(), this);
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            openWindow();
    });

    connect(HomeScreenRegistry::instance(), &HomeScreenRegistry::currentChanged, this,
            &Tray::followHomeScreen);
    followHomeScreen();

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

void Tray::followHomeScreen()
{
    for (const auto& c : std::as_const(m_homeConnections))
        disconnect(c);
    m_homeConnections.clear();
    m_home = VpnHomePageController::current();
    if (m_home) {
        m_homeConnections << connect(m_home, &VpnHomePageController::stateChanged, this, &Tray::refresh)
                          << connect(m_home, &VpnHomePageController::toggleBusyChanged, this, &Tray::refresh);
    }
    refresh();
}

QString Tray::stateText() const
{
    return stateTitle(m_home ? m_home->connectionState() : VpnConnectionState::disconnected);
}

QString Tray::toggleText() const
{
    const bool active = m_home && m_home->connectionState() != VpnConnectionState::disconnected;
    return active ? qtTrId("trayDisconnect") : qtTrId("trayConnect");
}

bool Tray::toggleEnabled() const
{
    // Without a home screen there is nobody signed in to connect for.
    return m_home && m_home->canToggle();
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
    if (m_home)
        m_home->toggle();
}

void Tray::openWindow()
{
    if (!m_window)
        return;
    if (m_window->visibility() == QWindow::Minimized)
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->requestActivate();
}
