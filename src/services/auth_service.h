#pragma once

#include "base/errors.h"
#include "services/api_clients.h"

#include <optional>
#include <QCoroTask>
#include <QJsonObject>
#include <QString>

class Clock;
class SecureStore;

// The purpose of an e-mail code.
enum class VerifyPurpose { register_, reset };

namespace VerifyPurposes {
QString wireValue(VerifyPurpose purpose); // "register", "reset"
}

// A refused authentication call. `message` is the backend's error code or sentence, or a fallback.
// Text form: "AuthException: {message}".
class AuthException : public ZembrioError {
public:
    explicit AuthException(const QString& message);
    QString message;
};

// E-mail and password sign-in, registration, codes, password reset, and the stored sign-in token.
// Every call carries this device's secret and nothing else; the service keeps no state.
class AuthService {
public:
    static inline const QString tokenKey = QStringLiteral("auth_token");
    static inline const QString genericError = QStringLiteral("Something went wrong. Please try again.");

    // Null store/clock: the process-wide ones, looked up at each use.
    explicit AuthService(HTTPClient client = HTTPClient(), SecureStore* store = nullptr,
                         const Clock* clock = nullptr);

    // Returns the token and stores it; the caller puts it into AppState.
    QCoro::Task<QString> login(const QString& email, const QString& password,
                               const std::optional<QString>& totpCode = std::nullopt);
    QCoro::Task<> registerAccount(const QString& email, const QString& password);
    QCoro::Task<QString> verifyEmail(const QString& email, const QString& code);
    QCoro::Task<> resendCode(const QString& email, VerifyPurpose purpose);
    QCoro::Task<> forgotPassword(const QString& email);
    QCoro::Task<> verifyResetCode(const QString& email, const QString& code);
    QCoro::Task<> resetPassword(const QString& email, const QString& code, const QString& newPassword);

    // The stored token while it is still valid; an expired or unreadable one is deleted.
    QCoro::Task<std::optional<QString>> loadToken();
    QCoro::Task<> clearToken();

    // Claims of the signed-in token (AppState).
    static std::optional<QString> currentUserEmail();
    static std::optional<QString> currentUserDisplayName();

    // Pure helpers, shared with the screens and tests.
    static QString extractError(const QByteArray& body);
    static std::optional<QString> displayNameFor(const std::optional<QString>& email);
    bool isTokenValid(const QString& token) const;

private:
    QCoro::Task<ApiResponse> postWithDevice(const QString& path, const QJsonObject& body);
    QCoro::Task<QString> storeTokenFrom(const ApiResponse& reply);
    SecureStore& store() const;
    const Clock& clock() const;

    HTTPClient m_client;
    SecureStore* m_store;
    const Clock* m_clock;
};
