#pragma once

#include "base/errors.h"
#include "services/api_clients.h"

#include <QCoroTask>
#include <QString>

// The signed-in account, as far as the client uses it.
struct AccountInfo {
    bool isTestUser = false; // only the JSON value true counts
};

// A failed fetchMe: "not_authenticated", the backend's `error`, or "account_fetch_failed".
// Text form: "AccountException: {code}".
class AccountException : public ZembrioError {
public:
    explicit AccountException(const QString& errorCode)
        : ZembrioError(QStringLiteral("AccountException: ") + errorCode)
        , code(errorCode)
    {}
    QString code;
};

// Reads the signed-in account's record. Keeps nothing.
class AccountService {
public:
    explicit AccountService(HTTPClient client = HTTPClient());

    QCoro::Task<AccountInfo> fetchMe();

private:
    HTTPClient m_client;
};
