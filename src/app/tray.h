#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWindow;
class VpnHomePageController;

// The system-tray icon: its menu shows the tunnel state, connects and disconnects through the home
// screen's own toggle, opens the window and quits. Where the desktop has a tray, closing the window
// leaves the application running in it; elsewhere closing the window quits.
class Tray : public QObject {
    Q_OBJECT

public:
    // Needs a QApplication (QSystemTrayIcon is a widgets class). Returns null, and changes nothing,
    // when the process runs a QGuiApplication or the desktop has no tray.
    static Tray* install(QWindow* window);

    Tray(QWindow* window, QObject* parent);
    ~Tray() override;

    // Texts and enabled states follow the current home screen; public for tests.
    QString stateText() const;
    QString toggleText() const;
    bool toggleEnabled() const;
    QAction* toggleAction() const { return m_toggle; }

public Q_SLOTS:
    void openWindow();
    void toggleTunnel();

private:
    void followHomeScreen();
    void refresh();

    QPointer<QWindow> m_window;
    QSystemTrayIcon* m_icon = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_state = nullptr;
    QAction* m_toggle = nullptr;
    QAction* m_open = nullptr;
    QAction* m_quit = nullptr;
    QPointer<VpnHomePageController> m_home;
    QList<QMetaObject::Connection> m_homeConnections;
};
