#pragma once

#include "base/errors.h"
#include "services/api_clients.h"

#include <QCoroTask>
#include <QString>

// What starting an enrolment yields: the shared secret for manual entry and the otpauth: address an
// authenticator app reads from a QR code. Both are only shown, never logged or stored.
struct TwoFactorEnrollment {
    QString secret;
    QString otpauthUri;
};

// A refused security operation. `message` is the sentence the sheets show. Text form:
// "SecurityServiceException: {message}".
class SecurityServiceException : public ZembrioError {
public:
    explicit SecurityServiceException(const QString& text)
        : ZembrioError(QStringLiteral("SecurityServiceException: ") + text)
        , message(text)
    {}
    QString message;
};

// The signed-in user's security operations: two-factor state, enrolment and removal, password change
// and account deletion. Keeps no state; every call reads the token (and, where needed, the device
// secret) from AppState.
class SecurityService {
public:
    explicit SecurityService(HTTPClient client = HTTPClient());

    QCoro::Task<bool> twoFactorStatus();
    QCoro::Task<TwoFactorEnrollment> twoFactorEnrollStart();
    QCoro::Task<> twoFactorEnrollVerify(QString code);
    QCoro::Task<> twoFactorDisable(QString code);
    // Passwords go as typed, untrimmed.
    QCoro::Task<> changePassword(QString oldPassword, QString newPassword);
    QCoro::Task<> deleteAccount(QString password);

    // The sentence shown for a refused reply, in the language in effect: the text for the backend's
    // code, or "Request failed ({status})." when the body carries no text code.
    static QString errorMessage(const ApiResponse& reply);
    // What a sheet shows for a failure: a SecurityServiceException's message, else `fallback`.
    static QString messageOr(const std::exception& error, const QString& fallback);

private:
    // Throws SecurityServiceException before anything is sent when the token (or secret) is missing.
    static HttpHeaders headers(bool includeDevice);
    QCoro::Task<ApiResponse> postChecked(QString path, QByteArray body, bool includeDevice);

    HTTPClient m_client;
};
