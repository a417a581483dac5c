#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWindow;
class TunnelController;

// The system-tray icon: its menu shows the tunnel's state, connects and disconnects through the
// process's TunnelController (also after the session ended, so a running tunnel can always be
// stopped), opens the window and quits. Where the desktop has a tray, closing the window
// leaves the application running in it; elsewhere closing the window quits.
class Tray : public QObject {
    Q_OBJECT

public:
    // Needs a QApplication (QSystemTrayIcon is a widgets class). Returns null, and changes nothing,
    // when the process runs a QGuiApplication or the desktop has no tray.
    static Tray* install(QWindow* window, TunnelController* tunnel);

    Tray(QWindow* window, TunnelController* tunnel, QObject* parent);

    // Shows the window (also from the tray or minimised), raises it and asks for the keyboard focus:
    // what the tray's "open", a tapped notification and a second start of the application do.
    static void bringForward(QWindow* window);
    ~Tray() override;

    // Texts and enabled states follow the tunnel; public for tests.
    QString stateText() const;
    QString toggleText() const;
    bool toggleEnabled() const;
    QAction* toggleAction() const { return m_toggle; }

public Q_SLOTS:
    void openWindow();
    void toggleTunnel();

private:
    void refresh();

    QPointer<QWindow> m_window;
    QSystemTrayIcon* m_icon = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_state = nullptr;
    QAction* m_toggle = nullptr;
    QAction* m_open = nullptr;
    QAction* m_quit = nullptr;
    QPointer<TunnelController> m_tunnel;
};
