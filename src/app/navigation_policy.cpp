#include "app/navigation_policy.h"

#include "base/logging.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "navigation/routes.h"

NavigationPolicy::NavigationPolicy(Session* session, TunnelController* tunnel, Navigator* navigator,
                                   Notices* notices, QObject* parent)
    : QObject(parent)
    , m_tunnel(tunnel)
    , m_navigator(navigator)
    , m_notices(notices)
{
    if (session) {
        connect(session, &Session::signedIn, this, &NavigationPolicy::onSignedIn);
        connect(session, &Session::ended, this, &NavigationPolicy::onSessionEnded);
    }
    if (tunnel)
        tunnel->setFailureHandler(
            [this](TunnelFailure failure) { return onTunnelFailure(std::move(failure)); });
}

NavigationPolicy::~NavigationPolicy()
{
    if (m_tunnel)
        m_tunnel->setFailureHandler(nullptr);
}

void NavigationPolicy::onSignedIn()
{
    if (m_navigator)
        m_navigator->replaceAll(Route::VpnHomePage);
}

void NavigationPolicy::onSessionEnded(Session::EndReason reason, bool tokenDeleted, int requester)
{
    if (!m_navigator)
        return;
    if (requester && !m_navigator->contains(requester))
        return;
    // An invalidation comes from outside any screen, possibly before the interface exists.
    const bool invalidated = reason == Session::EndReason::Invalidated;
    if (invalidated && !m_navigator->isAttached())
        return;
    m_navigator->replaceAll(invalidated && tokenDeleted ? Route::LockScreen : Route::AuthPage);
}

void NavigationPolicy::notify(const QString& text)
{
    if (m_notices)
        m_notices->show(text);
}

namespace {
// What a failed switch leads to, by the kind of failure and its code.
enum class Reaction {
    Notice,         // the notice `textId`
    CarryNotice,    // the notice for a tunnel the core could not make carry (tunnelFailureText)
    AnsweredDialog, // the dialog `route`; the toggle waits until it is answered
    VerifyAgain,    // the start-up verification screen alone, the token kept
};
struct ReactionRow {
    TunnelFailure::Kind kind;
    const char* code;
    Reaction reaction;
    const char* textId = nullptr;
    const QString* route = nullptr;
};

using K = TunnelFailure::Kind;
const ReactionRow kReactions[] = {
    {K::Platform, "mac_app_not_installed", Reaction::Notice, QT_TRID_NOOP("homeMacInstallRequired")},
    {K::Platform, "tls_error", Reaction::CarryNotice},
    {K::Platform, "credential_refused", Reaction::CarryNotice},
    {K::Platform, "server_unreachable", Reaction::CarryNotice},
    {K::Platform, "core_not_running", Reaction::Notice, QT_TRID_NOOP("homeServiceNotRunning")},
    //% "The VPN service is not installed on this computer. Install it, then try again."
    {K::Platform, "tunnel_service_missing", Reaction::Notice, QT_TRID_NOOP("homeVpnServiceMissing")},
    //% "This account may not use the VPN service. "
    //% "Ask this computer's administrator to add it to the VPN users."
    {K::Platform, "tunnel_service_refused", Reaction::Notice, QT_TRID_NOOP("homeVpnServiceRefused")},
    {K::Platform, "state_unknown", Reaction::Notice, QT_TRID_NOOP("homeStateUnreadable")},
    {K::Credential, "device_limit_exceeded", Reaction::AnsweredDialog, nullptr, &Route::DeviceLimitDialog},
    {K::Credential, "state_not_initialized", Reaction::VerifyAgain},
    {K::Credential, "network_connection_issue", Reaction::Notice, QT_TRID_NOOP("lockServerUnreachable")},
    {K::StateUnreadable, "", Reaction::Notice, QT_TRID_NOOP("homeStateUnreadable")},
};

const ReactionRow* reactionFor(const TunnelFailure& failure)
{
    for (const ReactionRow& row : kReactions)
        if (row.kind == failure.kind && failure.code == QLatin1String(row.code))
            return &row;
    return nullptr;
}
} // namespace

QCoro::Task<> NavigationPolicy::onTunnelFailure(TunnelFailure failure)
{
    const ReactionRow* row = reactionFor(failure);
    if (!row) {
        if (failure.kind == TunnelFailure::Kind::Credential)
            qCWarning(lcHome).noquote()
                << QStringLiteral("[toggle] unhandled credential error code=%1").arg(failure.code);
        notify(qtTrId("homeConnectionFailed"));
        co_return;
    }
    switch (row->reaction) {
    case Reaction::Notice:
        notify(qtTrId(row->textId));
        break;
    case Reaction::CarryNotice:
        notify(tunnelFailureText(failure.code));
        break;
    case Reaction::AnsweredDialog:
        if (m_navigator && m_navigator->isAttached())
            co_await m_navigator->pushAndWait(*row->route, {}, Navigator::Kind::Dialog);
        break;
    case Reaction::VerifyAgain:
        if (m_navigator && m_navigator->isAttached())
            m_navigator->replaceAll(Route::LockScreen);
        break;
    }
}
