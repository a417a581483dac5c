/*
 * Holds the process-wide app state and the text forms of the carrier settings. Parsing is lenient:
 * after trimming and lower-casing, any unrecognised text becomes http2 or followServer. The
 * effective carrier is the override when it forces one, and the server's carrier otherwise. Its
 * wire text is sent with every native API request. The unlinked flag is stored as the token it was
 * set for, so it lapses when the auth token changes.
 */
#include "services/app_state.h"

namespace Carrier {
QString wireValue(VlessCarrier carrier)
{
    return carrier == VlessCarrier::quic ? QStringLiteral("quic") : QStringLiteral("http2");
}

QString wireValue(VlessCarrierOverride value)
{
    switch (value) {
    case VlessCarrierOverride::forceHttp2:
        return QStringLiteral("force_http2");
    case VlessCarrierOverride::forceQuic:
        return QStringLiteral("force_quic");
    case VlessCarrierOverride::followServer:
        break;
    }
    return QStringLiteral("follow_server");
}

VlessCarrier parse(const std::optional<QString>& value)
{
    if (value && value->trimmed().toLower() == QLatin1String("quic"))
        return VlessCarrier::quic;
    return VlessCarrier::http2;
}

VlessCarrierOverride parseOverride(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("force_http2"))
        return VlessCarrierOverride::forceHttp2;
    if (t == QLatin1String("force_quic"))
        return VlessCarrierOverride::forceQuic;
    return VlessCarrierOverride::followServer;
}

QString toString(VlessCarrier carrier)
{
    return QStringLiteral("VlessCarrier.") + wireValue(carrier);
}

QString toString(VlessCarrierOverride value)
{
    static const char* names[] = {"followServer", "forceHttp2", "forceQuic"};
    // The array is indexed by the enum's integer value, so its order must follow the enum's order.
    return QStringLiteral("VlessCarrierOverride.") + QLatin1String(names[int(value)]);
}
} // namespace Carrier

AppState& AppState::instance()
{
    static AppState state;
    return state;
}

VlessCarrier AppState::effectiveVlessCarrier() const
{
    switch (carrierOverride) {
    case VlessCarrierOverride::forceQuic:
        return VlessCarrier::quic;
    case VlessCarrierOverride::forceHttp2:
        return VlessCarrier::http2;
    case VlessCarrierOverride::followServer:
        break;
    }
    return vlessCarrier;
}

QString AppState::effectiveVlessCarrierWireValue() const
{
    return Carrier::wireValue(effectiveVlessCarrier());
}

bool AppState::currentDeviceUnlinked() const
{
    // The two optionals are compared, so the flag holds only while authToken is the very token
    // recorded. Signing out or getting a new token clears it.
    return unlinkedToken.has_value() && unlinkedToken == authToken;
}

void AppState::setCurrentDeviceUnlinked(bool unlinked)
{
    if (unlinked)
        unlinkedToken = authToken;
    else
        unlinkedToken.reset();
}

void AppState::reset()
{
    *this = AppState();
}
