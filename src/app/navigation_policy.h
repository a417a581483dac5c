#pragma once

#include "services/session.h"
#include "services/tunnel_controller.h"

#include <QObject>
#include <QPointer>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

class Navigator;
class Notices;

// Where what the process-wide services report leads: the pages, dialogs and notices that follow a
// sign-in, the end of a session and a tunnel that could not be switched. The services say what
// happened; this alone decides what the user sees next. Made by the start sequence (and by tests that
// watch where a flow leads) for the process's Session and TunnelController.
class NavigationPolicy : public QObject {
    Q_OBJECT

public:
    NavigationPolicy(Session* session, TunnelController* tunnel, Navigator* navigator, Notices* notices,
                     QObject* parent = nullptr);
    ~NavigationPolicy() override;

    // A fresh sign-in: the home screen alone, nothing to go back to.
    void onSignedIn();
    // The user leaving shows the sign-in screen alone. An invalidation shows the start-up
    // verification screen alone, or the sign-in screen when the stored token could not be deleted
    // (that screen would only read it again), and nothing before the interface exists. When a page
    // asked (`requester`), only while it still stands: something else may have taken over meanwhile.
    void onSessionEnded(Session::EndReason reason, bool tokenDeleted, int requester);
    // The notice, dialog or page for a tunnel that could not be switched; completes when the user has
    // answered a dialog.
    QCoro::Task<> onTunnelFailure(TunnelFailure failure);

private:
    void notify(const QString& text);

    QPointer<TunnelController> m_tunnel;
    QPointer<Navigator> m_navigator;
    QPointer<Notices> m_notices;
};
