#include "services/session.h"

#include "base/async.h"
#include "base/logging.h"
#include "navigation/navigator.h"
#include "services/app_state.h"
#include "services/chat_draft_store.h"
#include "services/tunnel_controller.h"
#include "services/user_dynamic_config_service.h"

namespace {
const QString kHomePage = QStringLiteral("VpnHomePage");
const QString kSignInPage = QStringLiteral("AuthPage");
const QString kLockScreen = QStringLiteral("LockScreen");

void showAlone(const QString& page)
{
    Navigator::instance()->replaceAll(page);
}
} // namespace

Session::Session(AuthService auth, TunnelController* tunnel)
    : m_auth(std::move(auth))
    , m_tunnel(tunnel)
{}

Session& Session::instance()
{
    static Session session;
    return session;
}

TunnelController* Session::tunnel() const
{
    return m_tunnel ? m_tunnel : TunnelController::instance();
}

QCoro::Task<> Session::begin(QString token)
{
    AppState::instance().authToken = token;
    co_await UserDynamicConfigService::instance().loadCachedForCurrentUser();
    startDetached(UserDynamicConfigService::instance().refresh(true),
                  QStringLiteral("Dynamic-config refresh"));
}

QCoro::Task<> Session::signIn(QString token)
{
    co_await begin(std::move(token));
    showAlone(kHomePage);
}

QCoro::Task<> Session::end(EndReason reason, QString endedToken, int requesterEntry)
{
    if (reason == EndReason::Invalidated) {
        // The tunnel stays as it is: dropping protection unasked would be worse, and the tray still
        // shows and controls it.
        try {
            co_await UserDynamicConfigService::instance().clearCachedForCurrentUser(endedToken);
        } catch (const std::exception& e) {
            qCWarning(lcDynamicConfig).noquote()
                << QStringLiteral("[dynamic-config] clearing the ended user's cache failed: %1")
                       .arg(errorText(e));
        }
    } else {
        if (TunnelController* controller = tunnel())
            startDetached(controller->stopForSessionEnd(), QStringLiteral("stop the tunnel at session end"));
        // The user leaves: what they typed and did not send goes with them.
        if (const auto account = ChatDraftStore::currentAccount())
            co_await ChatDraftStore::forgetAccount(*account);
    }

    bool tokenDeleted = true;
    try {
        co_await m_auth.clearToken();
    } catch (const std::exception& e) {
        // The next sign-in overwrites it; the session ends here all the same.
        tokenDeleted = false;
        qCWarning(lcAuth).noquote()
            << QStringLiteral("[auth] clearing the stored token failed: %1").arg(errorText(e));
    }
    AppState::instance().authToken.reset();

    if (requesterEntry && !Navigator::instance()->contains(requesterEntry))
        co_return;
    // An invalidation comes from outside any screen, possibly before the interface exists.
    if (reason == EndReason::Invalidated && !Navigator::instance()->isAttached())
        co_return;
    if (reason == EndReason::Invalidated && tokenDeleted)
        showAlone(kLockScreen);
    else
        showAlone(kSignInPage);
}
