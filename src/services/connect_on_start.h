#pragma once

#include "models/vpn_state.h"

#include <QObject>
#include <QPointer>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

class PreferenceStore;
class Session;
class TunnelController;

// Switches the tunnel on once, when the application starts with a stored session that passes the
// start-up checks, if the user asked for it. It goes through the tunnel's own toggle, so a failure is
// reported as a tap's would be. A user who last switched the tunnel off is not overruled: that choice
// is remembered whenever it is made (not when the application quits, which a logout or a crash may
// cut short) and holds until the user switches the tunnel on again.
class ConnectOnStart : public QObject {
    Q_OBJECT

public:
    static inline const QString enabledKey = QStringLiteral("connect_on_start");
    static inline const QString lastSwitchOffKey = QStringLiteral("tunnel_last_switched_off");

    enum class Decision {
        Connect,
        SwitchOff,       // the user has not asked for it
        UserSwitchedOff, // the user's last switch of the tunnel turned it off
        SignedOut,
        Unverified,   // the device secret was not accepted
        TunnelActive, // up, coming up or going down already
        TunnelBusy,   // a switch is under way, or the state cannot be read
    };
    Q_ENUM(Decision)

    struct Inputs {
        bool enabled = false;
        bool lastSwitchedOff = false;
        bool signedIn = false;
        bool deviceVerified = false;
        VpnConnectionState state = VpnConnectionState::disconnected;
        bool tunnelBusy = false;
    };
    static Decision decide(const Inputs& inputs);

    // Null `preferences`: the process-wide store at each use.
    ConnectOnStart(Session* session, TunnelController* tunnel, PreferenceStore* preferences = nullptr,
                   QObject* parent = nullptr);

    static bool isEnabled(const PreferenceStore& preferences);
    static void setEnabled(PreferenceStore& preferences, bool enabled);

    // The first verified session of the process: reads the tunnel's state afresh, then decides. Later
    // calls, and any after a sign-in or the end of a session in this process, do nothing.
    QCoro::Task<> onVerified();

Q_SIGNALS:
    void decided(ConnectOnStart::Decision decision);

private:
    PreferenceStore& preferences() const;
    void rememberSwitch(bool on);

    QPointer<TunnelController> m_tunnel;
    PreferenceStore* m_preferences;
    bool m_spent = false;
};
