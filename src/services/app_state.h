#pragma once

#include <functional>
#include <optional>
#include <QString>

// The tunnel carrier chosen by the server.
enum class VlessCarrier { http2, quic };
// The developer's override of the carrier.
enum class VlessCarrierOverride { followServer, forceHttp2, forceQuic };

namespace Carrier {
QString wireValue(VlessCarrier carrier);
QString wireValue(VlessCarrierOverride value);
// Trimmed and lower-cased "quic" gives quic; anything else, an absent value included, http2.
VlessCarrier parse(const std::optional<QString>& value);
// Trimmed and lower-cased "force_http2" / "force_quic"; anything else gives followServer.
VlessCarrierOverride parseOverride(const QString& text);
// "VlessCarrier.quic", "VlessCarrierOverride.forceQuic": the text form used in logs.
QString toString(VlessCarrier carrier);
QString toString(VlessCarrierOverride value);
} // namespace Carrier

// What the client currently knows about its sign-in and transport. A plain process-wide record:
// read and written directly, notifies nobody, persists nothing.
class AppState {
public:
    static AppState& instance();

    std::optional<QString> authToken;
    std::optional<QString> deviceAuth;
    std::optional<QString> unlinkedToken;
    VlessCarrier vlessCarrier = VlessCarrier::http2;
    VlessCarrierOverride carrierOverride = VlessCarrierOverride::followServer;

    VlessCarrier effectiveVlessCarrier() const;
    QString effectiveVlessCarrierWireValue() const;

    // Tied to the token: a new sign-in ends the unlinked state by itself.
    bool currentDeviceUnlinked() const;
    void setCurrentDeviceUnlinked(bool unlinked);

    // Back to the initial values (tests, and the developer reset of the whole app).
    void reset();
};
