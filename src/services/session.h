#pragma once

#include "services/auth_service.h"

#include <QCoroTask>
#include <QString>

class TunnelController;

// Signing in and ending a session, the same steps whichever screen or event starts them.
class Session {
public:
    enum class EndReason {
        Invalidated,    // the backend no longer accepts the token; the session manager cleared it
        SignedOut,      // the user signed out
        AccountDeleted, // the account is gone
        NewAccount,     // the device-limit dialog's way out: start over with another account
    };

    // `auth` reaches the stored token; null `tunnel` means the process's controller at each use.
    explicit Session(AuthService auth = AuthService(), TunnelController* tunnel = nullptr);

    static Session& instance();

    // Puts the token in use, loads the user's cached configuration and starts its forced refresh.
    // The start-up verification screen does this with a stored token before it probes the network.
    QCoro::Task<> begin(QString token);
    // begin(), then the home screen as the only page: a fresh sign-in leaves nothing to go back to.
    QCoro::Task<> signIn(QString token);

    // Ends the session. The user leaving (sign-out, deletion, new account) stops a running tunnel and
    // its warnings and shows the sign-in screen alone. An invalidation leaves the tunnel as it is and
    // shows the start-up verification screen alone — or the sign-in screen when the stored token could
    // not be deleted, since that screen would only read it again. `endedToken` is the token the
    // session manager cleared (invalidation only). A failing secure store never stops the ending.
    // With `requesterEntry`, the navigation happens only while that entry (the screen that asked) is
    // still on the stack: something else may have taken over meanwhile.
    QCoro::Task<> end(EndReason reason, QString endedToken = {}, int requesterEntry = 0);

private:
    TunnelController* tunnel() const;

    AuthService m_auth;
    TunnelController* m_tunnel;
};
