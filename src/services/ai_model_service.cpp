/*
 * Maps the three AI model levels to wire strings and cost labels. It keeps the signed-in user's
 * level in step across the backend, a per-user preference cache keyed by the token's uuid claim,
 * and the gateway named by the AI status. currentLevel prefers the cache, then the backend, then
 * lite. setLevel saves to the backend, applies live to the gateway, and caches only when that did
 * not fail; otherwise it puts the earlier cached level back on the backend.
 */
#include "services/ai_model_service.h"

#include "base/logging.h"
#include "platform/preference_store.h"
#include "services/app_state.h"
#include "services/jwt_claims.h"

QString AiModel::wire(AiModelLevel level)
{
    switch (level) {
    case AiModelLevel::lite:
        return QStringLiteral("lite");
    case AiModelLevel::standard:
        return QStringLiteral("standard");
    case AiModelLevel::advanced:
        // advanced falls out of the switch, so any value outside the three cases also yields
        // "advanced".
        break;
    }
    return QStringLiteral("advanced");
}

std::optional<AiModelLevel> AiModel::parse(const QString& text)
{
    // Matching against wire() keeps parse and wire in step; the comparison is exact and
    // case-sensitive, and an empty or unknown word gives nullopt.
    for (AiModelLevel level : {AiModelLevel::lite, AiModelLevel::standard, AiModelLevel::advanced})
        if (wire(level) == text)
            return level;
    return std::nullopt;
}

QString AiModel::toString(AiModelLevel level)
{
    // For example, standard gives "AiModelLevel.standard", which the log lines use.
    return QStringLiteral("AiModelLevel.") + wire(level);
}

QString AiModel::relativeCost(AiModelLevel level)
{
    switch (level) {
    case AiModelLevel::lite:
        return QStringLiteral("1×");
    case AiModelLevel::standard:
        return QStringLiteral("~10×");
    case AiModelLevel::advanced:
        break;
    }
    return QStringLiteral("~15×");
}

// A null store, empty status source or empty post function falls back to the shared preference
// store, the AI service's status source over this client, and defaultDropletPost.
AiModelService::AiModelService(HTTPClient client, PreferenceStore* preferences, AiStatusSource status,
                               DropletPost post)
    : m_client(std::move(client))
    , m_preferences(preferences ? preferences : &PreferenceStore::shared())
    , m_status(status ? std::move(status) : AiService::statusSource(m_client))
    , m_post(post ? std::move(post) : DropletPost(defaultDropletPost))
{}

std::optional<QString> AiModelService::uuidFromToken(const QString& token)
{
    // A token whose claims cannot be read, or whose uuid is not a string, yields no uuid and so no
    // cache key.
    const auto claims = Jwt::claims(token);
    if (!claims)
        return std::nullopt;
    const QJsonValue uuid = claims->value(QStringLiteral("uuid"));
    if (!uuid.isString())
        return std::nullopt;
    return uuid.toString();
}

std::optional<QString> AiModelService::cacheKey() const
{
    const auto token = AppState::instance().authToken;
    if (!token)
        return std::nullopt;
    const auto uuid = uuidFromToken(*token);
    if (!uuid)
        return std::nullopt;
    // Keying by uuid ties the cache to one account, so a value stored for one user is never read
    // for another.
    return cacheKeyPrefix + *uuid;
}

HttpHeaders AiModelService::headers() const
{
    HttpHeaders h;
    const QString token = AppState::instance().authToken.value_or(QString());
    // With no token the request goes out without an Authorization header.
    if (!token.isEmpty())
        h.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    return h;
}

void AiModelService::cache(AiModelLevel level)
{
    const auto key = cacheKey();
    if (!key)
        return;
    try {
        m_preferences->setValue(*key, AiModel::wire(level));
    } catch (const std::exception& e) {
        // The backend holds the choice; the next reading asks it again.
        qCWarning(lcAiModel).noquote()
            << QStringLiteral("[ai-model] cache write failed: %1").arg(errorText(e));
    }
}

std::optional<AiModelLevel> AiModelService::cachedLevel() const
{
    const auto key = cacheKey();
    // A stored value that is not a known wire string reads as no cached level.
    return key ? AiModel::parse(m_preferences->value(*key).toString()) : std::nullopt;
}

QCoro::Task<AiModelLevel> AiModelService::currentLevel()
{
    if (const auto cached = cachedLevel())
        co_return *cached;
    try {
        const ApiResponse reply = co_await m_client.get(levelPath, headers());
        if (reply.isSuccess()) {
            const QJsonValue level = Json::parseObject(reply.body).value(QStringLiteral("level"));
            // A missing or non-string "level" counts as no answer and ends in the lite default, as
            // do a non-success reply and any thrown error.
            if (const auto parsed = AiModel::parse(level.isString() ? level.toString() : QString())) {
                cache(*parsed);
                co_return *parsed;
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcAiModel).noquote()
            << QStringLiteral("[ai-model] currentLevel error: %1").arg(errorText(e));
    }
    co_return AiModelLevel::lite;
}

QCoro::Task<ApiResponse> AiModelService::put(AiModelLevel level)
{
    QJsonObject body;
    body.insert(QStringLiteral("level"), AiModel::wire(level));
    co_return co_await m_client.request(QStringLiteral("PUT"), levelPath, Api::jsonBody(body), headers());
}

QCoro::Task<> AiModelService::setLevel(AiModelLevel level)
{
    const std::optional<AiModelLevel> before = cachedLevel();
    const ApiResponse reply = co_await put(level);
    if (!reply.isSuccess())
        throw AiModelException(QStringLiteral("save_failed_%1").arg(reply.statusCode));
    // NotNeeded counts as success, so the level is cached both when applied live and when left for
    // the server to pick up.
    if (co_await applyToServer(level) != Apply::Failed) {
        cache(level);
        co_return;
    }
    // The server answers with the level it had: the backend says so again, and so does the app.
    if (before && *before != level) {
        try {
            const ApiResponse restored = co_await put(*before);
            if (!restored.isSuccess())
                qCWarning(lcAiModel).noquote() << QStringLiteral("[ai-model] putting back %1 refused: %2")
                                                      .arg(AiModel::toString(*before))
                                                      .arg(restored.statusCode);
        } catch (const std::exception& e) {
            qCWarning(lcAiModel).noquote() << QStringLiteral("[ai-model] putting back %1 failed: %2")
                                                  .arg(AiModel::toString(*before), errorText(e));
        }
    }
    throw AiModelException(QStringLiteral("apply_failed"));
}

QCoro::Task<AiModelService::Apply> AiModelService::applyToServer(AiModelLevel level)
{
    try {
        const AiStatus status = co_await m_status();
        if (!status.gatewayUsable())
            co_return Apply::NotNeeded; // the backend has the choice and the server picks it up itself
        const QString url =
            QStringLiteral("https://%1:%2/model-level").arg(*status.publicIpv4).arg(gatewayPort);
        qCInfo(lcAiModel).noquote()
            << QStringLiteral("[ai-model] apply %1 → %2").arg(AiModel::toString(level), url);
        JsonMembers body;
        body.append({QStringLiteral("level"), AiModel::wire(level)});
        const int code = co_await m_post(url, *status.gatewayAdminToken, std::move(body));
        // Any status from 200 to 299 counts as applied; other codes and any thrown error give
        // Failed.
        if (code >= 200 && code <= 299)
            co_return Apply::Applied;
        qCWarning(lcAiModel).noquote() << QStringLiteral("[ai-model] live apply non-2xx: %1").arg(code);
    } catch (const std::exception& e) {
        qCWarning(lcAiModel).noquote() << QStringLiteral("[ai-model] live apply error: %1").arg(errorText(e));
    }
    co_return Apply::Failed;
}

void AiModelService::clearCachedLevel()
{
    if (const auto key = cacheKey())
        m_preferences->remove(*key);
}
