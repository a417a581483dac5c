#pragma once

#include "base/errors.h"
#include "services/api_clients.h"

#include <QCoroTask>
#include <QString>

// A refused or impossible support request. Text form: "SupportServiceException: {message}"; screens
// show `message` alone.
class SupportServiceException : public ZembrioError {
public:
    explicit SupportServiceException(const QString& text);
    QString message;
};

// Sends a support request written in the help page to the backend.
class SupportService {
public:
    static inline const QString supportPath = QStringLiteral("/api/v1/support");
    static constexpr int descriptionMaxChars = 4000;
    static constexpr int emailMaxChars = 254;

    explicit SupportService(HTTPClient client = HTTPClient());

    // Sends once (never retried). Fails with SupportServiceException, or ApiNetworkException when no
    // reply came.
    QCoro::Task<> submitRequest(QString alternativeEmail, QString description);

    // The user-facing message of a refused reply: the backend's `error` through the table of known
    // codes, else "Request failed ({status}).".
    static QString messageForReply(const ApiResponse& reply);

    // Form checks, on the trimmed texts: the catalogue id of the problem, or an empty text when valid.
    static QString descriptionProblem(const QString& description);
    static QString alternativeEmailProblem(const QString& email);

private:
    HTTPClient m_client;
};
