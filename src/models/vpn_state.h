#pragma once

#include <QCborValue>
#include <QString>

// The tunnel's state as the native core reports it. `unknown`: the core answered something that is
// not a state (or did not answer in time); the tunnel may be up or down.
enum class VpnConnectionState { disconnected, connecting, connected, disconnecting, unknown };

namespace VpnState {
// "disconnected", "connecting", "connected", "disconnecting" map to their values; any other text,
// null and values of other types to unknown.
VpnConnectionState fromNative(const QCborValue& value);
// "connected": the value's name.
QString name(VpnConnectionState state);
// "VpnConnectionState.connected": the text form used in logs.
QString toString(VpnConnectionState state);
// connecting, connected and disconnecting: a toggle in this state stops the tunnel.
inline bool isActive(VpnConnectionState state)
{
    return state == VpnConnectionState::connecting || state == VpnConnectionState::connected ||
           state == VpnConnectionState::disconnecting;
}
} // namespace VpnState
