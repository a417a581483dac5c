// dictionary: json
// Backend replies about the account and its tunnel: the VPN credential and the per-user settings
// (as fetched, and as cached from an earlier reply).
#include "reply_fixture.h"
#include "services/user_dynamic_config_service.h"
#include "services/vpn_credential_service.h"

FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    Fuzz::ReplyFixture f;
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: {
        f.replyFrom(in);
        VpnCredentialService service(f.core, &f.clock, 0);
        try {
            const VpnCredential credential = awaitTask(service.credential(true));
            // Only a complete credential is ever handed out.
            FUZZ_CHECK(credential.uuidHex.size() == 32);
            FUZZ_CHECK(credential.expiresAt.isValid());
            FUZZ_CHECK(credential.speedLimitKbps >= 0 &&
                       credential.speedLimitKbps <= VpnCredentialService::maxSpeedLimitKbps);
        } catch (const VpnCredentialException&) {
        } catch (const VpnCredentialFormatException&) {
        }
        break;
    }
    case 1: {
        f.replyFrom(in);
        UserDynamicConfigService service(HTTPClient(f.core, 0), &f.preferences, &f.clock, 0);
        awaitTask(service.refresh(true)); // never fails
        // Whatever was cached reads back.
        awaitTask(service.loadCachedForCurrentUser());
        break;
    }
    default: {
        const auto userId = UserDynamicConfigService::userIdFromToken(Fuzz::signedInToken);
        FUZZ_CHECK(userId.has_value());
        f.preferences.setValue(UserDynamicConfigService::cacheKeyPrefix + *userId,
                               QString::fromStdString(in.ConsumeRemainingBytesAsString()));
        UserDynamicConfigService service(HTTPClient(f.core, 0), &f.preferences, &f.clock, 0);
        awaitTask(service.loadCachedForCurrentUser()); // never fails
        break;
    }
    }
    return 0;
}
