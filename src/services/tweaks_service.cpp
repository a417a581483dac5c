#include "services/tweaks_service.h"

#include "platform/preference_store.h"
#include "services/app_state.h"

QCoro::Task<> TweaksService::loadDevFlags(PreferenceStore* store)
{
    PreferenceStore& prefs = store ? *store : PreferenceStore::shared();
    auto& state = AppState::instance();
    const QVariant stored = prefs.value(QLatin1String(carrierOverrideKey));
    if (stored.isValid())
        state.carrierOverride = Carrier::parseOverride(stored.toString());
    else
        state.carrierOverride = prefs.value(QLatin1String(legacyQuicKey)).toBool()
                                    ? VlessCarrierOverride::forceQuic
                                    : VlessCarrierOverride::followServer;
    co_return;
}

QCoro::Task<> TweaksService::setVlessCarrierOverride(VlessCarrierOverride value, PreferenceStore* store)
{
    PreferenceStore& prefs = store ? *store : PreferenceStore::shared();
    prefs.setValue(QLatin1String(carrierOverrideKey), Carrier::wireValue(value));
    prefs.remove(QLatin1String(legacyQuicKey));
    AppState::instance().carrierOverride = value;
    co_return;
}
