#pragma once

#include "base/errors.h"
#include "services/ai_service.h"
#include "services/api_clients.h"
#include "services/droplet_client.h"

#include <optional>
#include <QCoroTask>
#include <QString>

class PreferenceStore;

// How capable (and costly) a model answers the chat, in this order.
enum class AiModelLevel { lite, standard, advanced };

namespace AiModel {
QString wire(AiModelLevel level); // "lite", "standard", "advanced"
// The level whose wire text is exactly `text`.
std::optional<AiModelLevel> parse(const QString& text);
QString toString(AiModelLevel level);     // "AiModelLevel.lite", ...
QString relativeCost(AiModelLevel level); // "1×", "~10×", "~15×"
} // namespace AiModel

// Text form: "AiModelException: {code}".
class AiModelException : public ZembrioError {
public:
    explicit AiModelException(const QString& errorCode)
        : ZembrioError(QStringLiteral("AiModelException: ") + errorCode)
        , code(errorCode)
    {}
    QString code;
};

// The signed-in user's model level: kept by the backend, cached per user in the preferences
// ("ai_model_level:{uuid}"), and pushed to the user's server when it is ready.
//
// Forgetting the cached level of the signed-in user takes one line anywhere:
//     AiModelService().clearCachedLevel();
class AiModelService {
public:
    static inline const QString levelPath = QStringLiteral("/api/v1/ai/model-level");
    static inline const QString cacheKeyPrefix = QStringLiteral("ai_model_level:");
    static constexpr int gatewayPort = 18800;

    // Null arguments: the shared preference store, the backend's status and the product's gateway call.
    explicit AiModelService(HTTPClient client = HTTPClient(), PreferenceStore* preferences = nullptr,
                            AiStatusSource status = {}, DropletPost post = {});

    // The cached level, else the backend's, else lite. Never fails.
    QCoro::Task<AiModelLevel> currentLevel();
    // Saves the level at the backend (AiModelException "save_failed_{status}" when refused) and
    // applies it to a ready server. When the server does not take it (AiModelException
    // "apply_failed"), the server keeps the level it had: that level is put back at the backend and
    // stays the cached one, so what the app shows is the level that holds. Otherwise the new level is
    // cached.
    QCoro::Task<> setLevel(AiModelLevel level);
    // Removes the signed-in user's cached level; nothing without a usable token. A store that cannot
    // write throws PlatformError.
    void clearCachedLevel();

    // The `uuid` claim of a three-part sign-in token.
    static std::optional<QString> uuidFromToken(const QString& token);

private:
    enum class Apply { Applied, NotNeeded, Failed };

    std::optional<QString> cacheKey() const;
    std::optional<AiModelLevel> cachedLevel() const;
    void cache(AiModelLevel level);
    QCoro::Task<ApiResponse> put(AiModelLevel level);
    QCoro::Task<Apply> applyToServer(AiModelLevel level);
    HttpHeaders headers() const;

    HTTPClient m_client;
    PreferenceStore* m_preferences;
    AiStatusSource m_status;
    DropletPost m_post;
};
