#pragma once

#include <QCborValue>
#include <QString>

// The tunnel's state as the native core reports it.
enum class VpnConnectionState { disconnected, connecting, connected, disconnecting };

namespace VpnState {
// "connecting", "connected", "disconnecting" map to their values; any other text, and null, to
// disconnected.
VpnConnectionState fromNative(const QCborValue& value);
// "connected": the value's name.
QString name(VpnConnectionState state);
// "VpnConnectionState.connected": the text form used in logs.
QString toString(VpnConnectionState state);
// connecting, connected and disconnecting: a toggle in this state stops the tunnel.
inline bool isActive(VpnConnectionState state)
{
    return state != VpnConnectionState::disconnected;
}
} // namespace VpnState
