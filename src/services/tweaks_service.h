#pragma once

#include "services/app_state.h"

#include <QCoroTask>

class PreferenceStore;

// Switches and resets for test users. Only the start-up part lives here so far.
class TweaksService {
public:
    static constexpr auto carrierOverrideKey = "dev_vless_carrier_override";
    static constexpr auto legacyQuicKey = "dev_quic_carrier";

    // Applies a stored carrier override to AppState.
    static QCoro::Task<> loadDevFlags(PreferenceStore* store = nullptr);

    // Stores the override (dropping the older truth-value form) and applies it to AppState, so the
    // next backend request, tunnel start and proxy start use it. A store that cannot write throws
    // PlatformError and leaves AppState as it was.
    static QCoro::Task<> setVlessCarrierOverride(VlessCarrierOverride value,
                                                 PreferenceStore* store = nullptr);
};
