// dictionary: json
// Sign-in tokens and what is read from them: the claims, the expiry check, the user id behind the
// cached settings, the AI server's uuid, the chat nickname; and the error text of a refused call.
#include "fuzz_support.h"
#include "services/ai_model_service.h"
#include "services/auth_service.h"
#include "services/irc_config_service.h"
#include "services/jwt_claims.h"
#include "services/user_dynamic_config_service.h"
#include "support/fake_clock.h"
#include "support/fake_stores.h"

FUZZ_INITIALISE

namespace {
bool isNickCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

void readToken(const QString& token)
{
    static FakeClock clock;
    static InMemorySecureStore store;
    static const AuthService auth(HTTPClient(), &store, &clock);
    (void)Jwt::claims(token);
    (void)auth.isTokenValid(token);
    (void)UserDynamicConfigService::userIdFromToken(token);
    (void)AiModelService::uuidFromToken(token);
    const QString nick = IrcConfigService::nickFromToken(token);
    // Whatever the token holds, the nickname is one an IRC server takes.
    FUZZ_CHECK(!nick.isEmpty() && nick.size() <= IrcConfigService::maxNicknameLength);
    for (const QChar c : nick)
        FUZZ_CHECK(isNickCharacter(c));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: // a whole token as stored or received
        readToken(QString::fromStdString(in.ConsumeRemainingBytesAsString()));
        break;
    case 1: { // any claims, in a token of the usual form
        const QByteArray claims = Fuzz::restBytes(in);
        readToken(QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") +
                  QString::fromLatin1(
                      claims.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
                  QStringLiteral(".c2ln"));
        break;
    }
    default: {
        const QByteArray body = Fuzz::restBytes(in);
        FUZZ_CHECK(!AuthService::extractError(body).isNull());
        (void)AuthService::displayNameFor(QString::fromUtf8(body));
        break;
    }
    }
    return 0;
}
