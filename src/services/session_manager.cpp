/*
 * Turns the backend's refusal of the token into a single session ending. isInvalidAuth classifies
 * a reply, and invalidateSession clears the shared AppState token and then awaits the installed
 * handler with it.
 */
#include "services/session_manager.h"

#include "services/app_state.h"

#include <QJsonDocument>
#include <QJsonObject>

SessionManager& SessionManager::instance()
{
    static SessionManager manager;
    return manager;
}

bool SessionManager::isInvalidAuth(int status, const QByteArray& body)
{
    if (status != 401)
        return false;
    // A 401 whose body is not JSON, or is a JSON array, counts as an ordinary refusal and not as
    // an invalid token.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return false;
    const QJsonValue error = doc.object().value(QLatin1String("error"));
    return error.isString() && error.toString() == QLatin1String("invalid_auth");
}

QCoro::Task<> SessionManager::invalidateSession()
{
    auto& state = AppState::instance();
    if (!state.authToken)
        co_return;
    const QString token = *state.authToken;
    state.authToken.reset();
    if (onSessionInvalidated) {
        Handler handler = onSessionInvalidated; // the handler may be replaced while it runs
        co_await handler(token);
    }
}
