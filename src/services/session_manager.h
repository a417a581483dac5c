#pragma once

#include <functional>
#include <QByteArray>
#include <QCoroTask>
#include <QString>

// Recognises the reply that says the sign-in token is no longer accepted, and ends the session once.
class SessionManager {
public:
    using Handler = std::function<QCoro::Task<>(QString clearedToken)>;

    static SessionManager& instance();

    // Status 401 with a JSON object body whose `error` is "invalid_auth".
    static bool isInvalidAuth(int status, const QByteArray& body);

    // Clears the token before anything is awaited, so concurrent callers see it cleared and the
    // handler runs once per session.
    QCoro::Task<> invalidateSession();

    Handler onSessionInvalidated;
};
