#pragma once

#include "services/api_clients.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

// The settings of one chat connection.
struct IrcConfig {
    QString host; // empty when the backend gave none
    int port = 6697;
    QString channel = QStringLiteral("#openclaw");
    QString nickname;

    bool operator==(const IrcConfig&) const = default;
};

// Reads the chat settings from the AI server's status: only a ready server has them; gaps are filled
// with defaults and a missing nickname is derived from the sign-in token.
class IrcConfigService {
public:
    static inline const QString statusPath = QStringLiteral("/api/v1/ai/status");
    static inline const QString fallbackNickname = QStringLiteral("qimouser");
    static constexpr int defaultPort = 6697;
    static inline const QString defaultChannel = QStringLiteral("#openclaw");
    static constexpr int maxNicknameLength = 16;

    explicit IrcConfigService(HTTPClient client = HTTPClient());

    // Throws AiStatusException when the server is not ready (or the token is refused), and the
    // transport or format error otherwise.
    QCoro::Task<IrcConfig> fetchConfig(QString token);

    static IrcConfig parseStatusResponse(const QJsonObject& reply, const QString& token);
    // The nickname in a sign-in token: the local part of `email` (else `sub`), characters outside
    // [a-zA-Z0-9_] replaced by "_", at most 16; the fallback when nothing usable is there.
    static QString nickFromToken(const QString& token);

private:
    HTTPClient m_client;
};
