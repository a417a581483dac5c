/*
 * Starts and ends the signed-in session. begin stores the token in AppState, awaits the user's
 * cached dynamic config and starts a background refresh; signIn adds the signedIn signal. end
 * either keeps the tunnel running and clears the ended user's config cache (Invalidated), or stops
 * the tunnel and forgets the account's chat drafts. In both cases it then clears the stored token,
 * resets AppState's token and emits ended. Both signals are guarded by a QPointer, since the
 * object may be gone after an await.
 */
#include "services/session.h"

#include "base/async.h"
#include "base/logging.h"
#include "services/app_state.h"
#include "services/chat_draft_store.h"
#include "services/tunnel_controller.h"
#include "services/user_dynamic_config_service.h"

#include <QPointer>

Session::Session(AuthService auth, TunnelController* tunnel, QObject* parent)
    : QObject(parent)
    , m_auth(std::move(auth))
    , m_tunnel(tunnel)
{}

Session& Session::instance()
{
    static Session session;
    return session;
}

TunnelController* Session::tunnel() const
{
    // An injected controller is used first, otherwise the process-wide one, which may be null.
    return m_tunnel ? m_tunnel : TunnelController::instance();
}

QCoro::Task<> Session::begin(QString token)
{
    // Set before the config load and refresh, so both run after the new token is in place.
    AppState::instance().authToken = token;
    co_await UserDynamicConfigService::instance().loadCachedForCurrentUser();
    // Not awaited: sign-in finishes on the cached config while the refresh runs on.
    startDetached(UserDynamicConfigService::instance().refresh(true),
                  QStringLiteral("Dynamic-config refresh"));
}

QCoro::Task<> Session::signIn(QString token)
{
    QPointer<Session> self(this);
    co_await begin(std::move(token));
    if (self)
        Q_EMIT signedIn();
}

QCoro::Task<> Session::end(EndReason reason, QString endedToken, int requester)
{
    QPointer<Session> self(this);
    if (reason == EndReason::Invalidated) {
        // The tunnel stays as it is: dropping protection unasked would be worse, and the tray still
        // shows and controls it.
        try {
            // A failure here is only logged, so clearing the token and the ended signal still
            // happen.
            co_await UserDynamicConfigService::instance().clearCachedForCurrentUser(endedToken);
        } catch (const std::exception& e) {
            qCWarning(lcDynamicConfig).noquote()
                << QStringLiteral("[dynamic-config] clearing the ended user's cache failed: %1")
                       .arg(errorText(e));
        }
    } else {
        // Detached: ending the session does not wait for the tunnel to stop.
        if (TunnelController* controller = tunnel())
            startDetached(controller->stopForSessionEnd(), QStringLiteral("stop the tunnel at session end"));
        // The user leaves: what they typed and did not send goes with them.
        if (const auto account = ChatDraftStore::currentAccount())
            co_await ChatDraftStore::forgetAccount(*account);
    }

    // Passed on with the signal, so listeners learn whether the stored token was actually removed.
    bool tokenDeleted = true;
    try {
        co_await m_auth.clearToken();
    } catch (const std::exception& e) {
        // The next sign-in overwrites it; the session ends here all the same.
        tokenDeleted = false;
        qCWarning(lcAuth).noquote()
            << QStringLiteral("[auth] clearing the stored token failed: %1").arg(errorText(e));
    }
    // Reset even when clearing the stored token failed, so the running app is signed out either
    // way.
    AppState::instance().authToken.reset();
    if (self)
        Q_EMIT ended(reason, tokenDeleted, requester);
}
