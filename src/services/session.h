#pragma once

#include "services/auth_service.h"

#include <QObject>
#include <QString>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

class TunnelController;

// Signing in and ending a session, the same steps whichever screen or event starts them. It reports
// what happened (signedIn, ended); where the user goes then is the application's policy.
class Session : public QObject {
    Q_OBJECT

public:
    enum class EndReason {
        Invalidated,    // the backend no longer accepts the token; the session manager cleared it
        SignedOut,      // the user signed out
        AccountDeleted, // the account is gone
        NewAccount,     // the device-limit dialog's way out: start over with another account
    };
    Q_ENUM(EndReason)

    // `auth` reaches the stored token; null `tunnel` means the process's controller at each use.
    explicit Session(AuthService auth = AuthService(), TunnelController* tunnel = nullptr,
                     QObject* parent = nullptr);

    static Session& instance();

    // Puts the token in use, loads the user's cached configuration and starts its forced refresh.
    // The start-up verification screen does this with a stored token before it probes the network.
    QCoro::Task<> begin(QString token);
    // begin(), then signedIn(): a fresh sign-in.
    QCoro::Task<> signIn(QString token);

    // Ends the session. The user leaving (sign-out, deletion, new account) stops a running tunnel and
    // its warnings; an invalidation leaves the tunnel as it is. `endedToken` is the token the session
    // manager cleared (invalidation only). A failing secure store never stops the ending. Then
    // ended(), with `requester`: the page that asked (its stack entry; 0 for none), whose reaction
    // depends on that page still standing.
    QCoro::Task<> end(EndReason reason, QString endedToken = {}, int requester = 0);
    // The start-up checks passed for the session begun with a stored token: the user enters.
    void markVerified() { Q_EMIT verified(); }

Q_SIGNALS:
    void signedIn();
    void verified();
    // `tokenDeleted`: the stored token is gone as well (a failing store may have kept it).
    void ended(Session::EndReason reason, bool tokenDeleted, int requester);

private:
    TunnelController* tunnel() const;

    AuthService m_auth;
    TunnelController* m_tunnel;
};
