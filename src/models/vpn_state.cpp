/*
 * Converts between VpnConnectionState and the text form the native core sends and the logs use.
 */
#include "models/vpn_state.h"

namespace VpnState {
VpnConnectionState fromNative(const QCborValue& value)
{
    if (!value.isString())
        return VpnConnectionState::unknown;
    const QString text = value.toString();
    // The match is exact and case-sensitive: "Connected" maps to unknown.
    if (text == QLatin1String("disconnected"))
        return VpnConnectionState::disconnected;
    if (text == QLatin1String("connecting"))
        return VpnConnectionState::connecting;
    if (text == QLatin1String("connected"))
        return VpnConnectionState::connected;
    if (text == QLatin1String("disconnecting"))
        return VpnConnectionState::disconnecting;
    return VpnConnectionState::unknown;
}

QString name(VpnConnectionState state)
{
    switch (state) {
    case VpnConnectionState::connecting:
        return QStringLiteral("connecting");
    case VpnConnectionState::connected:
        return QStringLiteral("connected");
    case VpnConnectionState::disconnecting:
        return QStringLiteral("disconnecting");
    case VpnConnectionState::unknown:
        return QStringLiteral("unknown");
    case VpnConnectionState::disconnected:
        // The fallthrough return also covers a value outside the enum, so the function always
        // returns a name.
        break;
    }
    return QStringLiteral("disconnected");
}

QString toString(VpnConnectionState state)
{
    return QStringLiteral("VpnConnectionState.") + name(state);
}
} // namespace VpnState
