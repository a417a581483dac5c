/*
 * Renews the VPN session through the TunnelController as soon as the QML component completes, and
 * shows Loading, Success or Error. On success it keeps the new expiry, and remainingText formats
 * the time left against an injectable Clock. m_running allows one renewal at a time, and close is
 * refused while Loading.
 */
#include "pages/vpn_session_renew_page.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/errors.h"
#include "base/logging.h"
#include "navigation/navigator.h"
#include "services/error_code.h"
#include "services/tunnel_controller.h"

#include <QPointer>

VpnSessionRenewPageController::VpnSessionRenewPageController(QObject* parent)
    : VpnSessionRenewPageController(nullptr, nullptr, parent)
{}

// Null arguments fall back to the process's controller and the system clock; tests can pass their
// own.
VpnSessionRenewPageController::VpnSessionRenewPageController(TunnelController* tunnel, const Clock* clock,
                                                             QObject* parent)
    : PageController(parent)
    , m_tunnel(tunnel ? tunnel : TunnelController::instance())
    , m_clock(clock ? clock : &Clock::system())
{}

VpnSessionRenewPageController::~VpnSessionRenewPageController() = default;

QString VpnSessionRenewPageController::formatRemaining(std::chrono::milliseconds remaining)
{
    using namespace std::chrono;
    // For example, 59 s gives "< 1m", 90 min gives h=1, m=30 and "1h 30m", 45 min gives "45m", and
    // 120 min gives "2h". Negative values also give "< 1m".
    if (remaining < minutes(1))
        return QStringLiteral("< 1m");
    const auto h = duration_cast<hours>(remaining).count();
    const auto m = duration_cast<minutes>(remaining).count() % 60;
    if (h >= 1 && m >= 1)
        return QStringLiteral("%1h %2m").arg(h).arg(m);
    if (h == 0)
        return QStringLiteral("%1m").arg(m);
    return QStringLiteral("%1h").arg(h);
}

QString VpnSessionRenewPageController::remainingText() const
{
    if (!m_expiresAt)
        return {};
    // msecsTo turns negative once the expiry has passed, which formats as "< 1m".
    return formatRemaining(std::chrono::milliseconds(m_clock->now().msecsTo(*m_expiresAt)));
}

void VpnSessionRenewPageController::setState(RenewState state, const QString& detail)
{
    // One signal covers state, errorDetail and hasExpiry, and it is emitted on every call, even
    // when nothing changed.
    m_state = state;
    m_errorDetail = detail;
    Q_EMIT stateChanged();
}

void VpnSessionRenewPageController::renew()
{
    // runRenewal repeats this check because it is public and can be awaited directly.
    if (m_running)
        return;
    startDetached(runRenewal(), QStringLiteral("session renewal"));
}

void VpnSessionRenewPageController::close()
{
    if (m_state == Loading)
        return; // no way back while the tunnel is being switched
    closePage();
}

QCoro::Task<> VpnSessionRenewPageController::runRenewal()
{
    if (m_running)
        co_return;
    m_running = true;
    setState(Loading);
    qCInfo(lcRenew).noquote() << "[renew] starting reconnect";
    QPointer<VpnSessionRenewPageController> self(this);
    const QPointer<TunnelController> tunnel = m_tunnel;
    VpnPlatform::ReconnectResult result;
    std::optional<QString> failure;
    try {
        // A vanished controller is thrown, so it takes the same error path as a failed reconnect.
        if (!tunnel)
            throw ZembrioError(QStringLiteral("the tunnel controller is gone"));
        result = co_await tunnel->renew();
        qCInfo(lcRenew).noquote() << QStringLiteral("[renew] reconnect result: state=%1 expiresAt=%2")
                                         .arg(VpnState::toString(result.state),
                                              result.expiresAt.toString(Qt::ISODateWithMs));
    } catch (const std::exception& e) {
        qCWarning(lcRenew).noquote() << QStringLiteral("[renew] error: %1").arg(errorText(e));
        // The user reads a sentence in their language; the error's text form stays in the log.
        failure = userTextFor(e);
    }
    // If the screen was destroyed during the await, no member is touched.
    if (!self)
        co_return;
    m_running = false;
    // Off screen the state is left as it is, but m_running is already cleared, so a later renew
    // can start.
    if (!isShown())
        co_return;
    if (failure) {
        setState(Error, *failure);
        co_return;
    }
    // A reconnect that ends in any state other than connected is an Error with an empty detail.
    if (result.state != VpnConnectionState::connected) {
        setState(Error);
        co_return;
    }
    // The controller has scheduled the warnings for the new expiry.
    if (result.expiresAt.isValid())
        m_expiresAt = result.expiresAt;
    setState(Success);
    // succeeded follows the state change, so the view already shows Success when the check mark
    // enters.
    Q_EMIT succeeded();
}
