// dictionary: json
// Backend replies about the AI server: its status (and the chat settings read from it), the week's
// usage, the skills catalogue and installations, and the model level.
#include "reply_fixture.h"
#include "services/ai_model_service.h"
#include "services/ai_service.h"
#include "services/ai_status_exception.h"
#include "services/irc_config_service.h"
#include "services/jwt_claims.h"
#include "services/skills_service.h"

#include <QDate>

FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // The first value chooses one of six readers, and the remaining bytes feed it.
    const int reader = in.ConsumeIntegralInRange(0, 5);
    try {
        switch (reader) {
        case 0: {
            const AiStatus status = AiService::parseStatus(Fuzz::restBytes(in));
            // A status the gateway can use must report ready. Any other pairing is a failure.
            if (status.gatewayUsable())
                FUZZ_CHECK(status.status == AiBackendStatus::ready);
            break;
        }
        case 1: {
            // Chat settings are read with the signed-in token, and every reply must still give a
            // nickname.
            const IrcConfig config = IrcConfigService::parseStatusResponse(
                Json::parseObject(Fuzz::restBytes(in)), Fuzz::signedInToken);
            FUZZ_CHECK(!config.nickname.isEmpty());
            break;
        }
        case 2: {
            // A fixed week start keeps runs reproducible.
            const QDate weekStart(2026, 12, 14);
            const AiWeeklyUsage usage =
                AiService::buildUsage(Json::parseObject(Fuzz::restBytes(in)), weekStart);
            // Whatever the reply, the usage must name a plan.
            FUZZ_CHECK(!usage.userPlan.isEmpty());
            break;
        }
        case 3:
            (void)SkillsService::parseCatalog(Fuzz::restBytes(in));
            break;
        case 4:
            (void)SkillsService::parseInstalled(Fuzz::restBytes(in));
            break;
        default: {
            Fuzz::ReplyFixture f;
            f.replyFrom(in);
            // The status provider returns a default AiStatus at once, so only the fetched reply
            // varies.
            AiModelService service(HTTPClient(f.core, 0), &f.preferences,
                                   [] { return []() -> QCoro::Task<AiStatus> { co_return AiStatus{}; }(); });
            (void)awaitTask(service.currentLevel()); // never fails
            break;
        }
        }
    } catch (const ZembrioError&) {
        // JsonFormatError, AiStatusException, SkillsException: the readers' documented refusals.
    }
    return 0;
}
