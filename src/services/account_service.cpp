#include "services/account_service.h"

#include "services/app_state.h"
#include "services/jwt_claims.h"

AccountService::AccountService(HTTPClient client)
    : m_client(std::move(client))
{}

QCoro::Task<AccountInfo> AccountService::fetchMe()
{
    const QString token = AppState::instance().authToken.value_or(QString());
    if (token.isEmpty())
        throw AccountException(QStringLiteral("not_authenticated"));
    // Built before the wait: g++ 12 cannot keep a QStringLiteral temporary across a co_await.
    const QString path = QStringLiteral("/api/v1/auth/me");
    const HttpHeaders headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token}};
    const ApiResponse reply = co_await m_client.get(path, headers);
    if (!reply.isSuccess())
        throw AccountException(Api::errorCode(reply.body).value_or(QStringLiteral("account_fetch_failed")));
    const QJsonObject object = Json::parseObject(reply.body);
    // Neither is kept, but a record with either of another type is not the one asked for.
    Json::member(object, QStringLiteral("email"), QJsonValue::String, "a text");
    Json::member(object, QStringLiteral("uuid"), QJsonValue::String, "a text");
    AccountInfo info;
    info.isTestUser = object.value(QStringLiteral("is_test_user")) == QJsonValue(true);
    co_return info;
}
