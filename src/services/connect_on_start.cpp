/*
 * Decides once per process whether to switch the tunnel on at start-up, and if so asks the tunnel
 * controller to connect. The session's verified signal runs onVerified, which refreshes the
 * tunnel's status, gathers the preference flags, the app state's sign-in and device checks and the
 * tunnel's state into Inputs, and passes them to decide. A sign-in or session end in this run sets
 * m_spent, as does the first decision. rememberSwitch records each switch the tunnel starts, so a
 * last switch-off holds at the next start.
 */
#include "services/connect_on_start.h"

#include "base/async.h"
#include "base/errors.h"
#include "base/logging.h"
#include "platform/preference_store.h"
#include "services/app_state.h"
#include "services/session.h"
#include "services/tunnel_controller.h"

#include <QMetaEnum>

ConnectOnStart::Decision ConnectOnStart::decide(const Inputs& inputs)
{
    // The checks run in a fixed order and the first that holds names the decision: a signed-out
    // user with the option off gets SwitchOff, not SignedOut.
    if (!inputs.enabled)
        return Decision::SwitchOff;
    if (inputs.lastSwitchedOff)
        return Decision::UserSwitchedOff;
    if (!inputs.signedIn)
        return Decision::SignedOut;
    if (!inputs.deviceVerified)
        return Decision::Unverified;
    if (VpnState::isActive(inputs.state))
        return Decision::TunnelActive;
    // Only from a state read as down; a tunnel the core finds up by the time it connects is left alone.
    if (inputs.tunnelBusy || inputs.state != VpnConnectionState::disconnected)
        return Decision::TunnelBusy;
    return Decision::Connect;
}

ConnectOnStart::ConnectOnStart(Session* session, TunnelController* tunnel, PreferenceStore* preferences,
                               QObject* parent)
    : QObject(parent)
    , m_tunnel(tunnel)
    , m_preferences(preferences)
{
    if (session) {
        connect(session, &Session::verified, this,
                [this] { startDetached(onVerified(), QStringLiteral("connect on start")); });
        // Signed in or out within this run: the application did not start with this session.
        connect(session, &Session::signedIn, this, [this] { m_spent = true; });
        connect(session, &Session::ended, this, [this] { m_spent = true; });
    }
    if (tunnel)
        connect(tunnel, &TunnelController::switchStarted, this, &ConnectOnStart::rememberSwitch);
}

bool ConnectOnStart::isEnabled(const PreferenceStore& preferences)
{
    return preferences.value(enabledKey).toBool();
}

void ConnectOnStart::setEnabled(PreferenceStore& preferences, bool enabled)
{
    preferences.setValue(enabledKey, enabled);
}

PreferenceStore& ConnectOnStart::preferences() const
{
    return m_preferences ? *m_preferences : PreferenceStore::shared();
}

void ConnectOnStart::rememberSwitch(bool on)
{
    // Switching on removes the key rather than writing false, so only a switch-off leaves it set;
    // a store failure is only logged and never fails the switch.
    try {
        if (on)
            preferences().remove(lastSwitchOffKey);
        else
            preferences().setValue(lastSwitchOffKey, true);
    } catch (const std::exception& e) {
        qCWarning(lcHome).noquote()
            << QStringLiteral("[connect-on-start] the last switch was not kept: %1").arg(errorText(e));
    }
}

QCoro::Task<> ConnectOnStart::onVerified()
{
    if (m_spent || !m_tunnel)
        co_return;
    // Set before the first await, so a second verified signal arriving while the status refresh is
    // pending returns at once instead of deciding twice.
    m_spent = true;
    QPointer<ConnectOnStart> self(this);
    const QPointer<TunnelController> tunnel = m_tunnel;
    // The state as the core has it now: the one shown may not have been read yet.
    co_await tunnel->refreshStatus();
    // The object or the tunnel may have been destroyed while suspended, so the guarded pointers
    // are checked before either is touched.
    if (!self || !tunnel)
        co_return;
    const AppState& app = AppState::instance();
    const PreferenceStore& store = preferences();
    const Decision decision =
        decide({isEnabled(store), store.value(lastSwitchOffKey).toBool(), app.authToken.has_value(),
                app.deviceAuth.has_value(), tunnel->connectionState(), tunnel->busy()});
    qCInfo(lcHome).noquote() << QStringLiteral("[connect-on-start] %1")
                                    .arg(QString::fromLatin1(
                                        QMetaEnum::fromType<Decision>().valueToKey(int(decision))));
    // Emitted before connecting, so listeners learn the decision even if the connect then fails or
    // takes long.
    Q_EMIT decided(decision);
    if (decision == Decision::Connect)
        co_await tunnel->runConnect();
}
