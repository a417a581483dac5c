#pragma once

#include <QCoroTask>

class PreferenceStore;

// Switches and resets for test users. Only the start-up part lives here so far.
class TweaksService {
public:
    static constexpr auto carrierOverrideKey = "dev_vless_carrier_override";
    static constexpr auto legacyQuicKey = "dev_quic_carrier";

    // Applies a stored carrier override to AppState.
    static QCoro::Task<> loadDevFlags(PreferenceStore* store = nullptr);
};
