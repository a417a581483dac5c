/*
 * Sends each authentication request as a compact JSON POST carrying the device secret from
 * AppState, logs its start and response status with the e-mail masked, and turns any non-success
 * reply into an AuthException holding the backend's error text. Login and e-mail verification then
 * pass the reply to storeTokenFrom, which writes the token to the secure store only when it
 * decodes to claims with an integer expiry. loadToken reads it back and deletes an entry that is
 * unreadable or whose expiry has passed by the injected clock. The current user's e-mail and
 * display name come from the token held in AppState, not from the store.
 */
#include "services/auth_service.h"

#include "base/clock.h"
#include "base/logging.h"
#include "platform/secure_store.h"
#include "services/app_state.h"
#include "services/jwt_claims.h"

#include <QJsonDocument>

namespace VerifyPurposes {
// Any value other than reset gives "register".
QString wireValue(VerifyPurpose purpose)
{
    return purpose == VerifyPurpose::reset ? QStringLiteral("reset") : QStringLiteral("register");
}
} // namespace VerifyPurposes

// The base error gets the prefixed text, while message keeps the text unprefixed.
AuthException::AuthException(const QString& text)
    : ZembrioError(QStringLiteral("AuthException: ") + text)
    , message(text)
{}

namespace {
// extra is appended as given, so it must bring its own leading space, as resendCode's "
// purpose=..." does; the e-mail is masked and escaped, never logged as typed.
void logStart(const QString& operation, const QString& email, const QString& extra = {})
{
    qCInfo(lcAuth).noquote() << QStringLiteral("[auth] %1 start: email=%2%3")
                                    .arg(operation, Log::escaped(Log::maskedEmail(email)), extra);
}

// Only the status and, when asked, the body's byte count are logged, never the body itself; login
// and register ask for the length, the other calls do not.
void logResponse(const QString& operation, const ApiResponse& reply, bool withBodyLength)
{
    QString line = QStringLiteral("[auth] %1 response: status=%2").arg(operation).arg(reply.statusCode);
    if (withBodyLength)
        line += QStringLiteral(" body_len=%1").arg(reply.body.size());
    qCInfo(lcAuth).noquote() << line;
}

// Any non-success status throws, with the backend's error string when the body has one and
// genericError otherwise.
void throwUnlessSuccess(const ApiResponse& reply)
{
    if (!reply.isSuccess())
        throw AuthException(AuthService::extractError(reply.body));
}
} // namespace

AuthService::AuthService(HTTPClient client, SecureStore* store, const Clock* clock)
    : m_client(std::move(client))
    , m_store(store)
    , m_clock(clock)
{}

SecureStore& AuthService::store() const
{
    return m_store ? *m_store : SecureStore::shared();
}

const Clock& AuthService::clock() const
{
    return m_clock ? *m_clock : Clock::system();
}

// Only a JSON object whose "error" member is a string yields that string; a body that is not JSON,
// an array, a missing member or a number such as {"error": 42} all give genericError.
QString AuthService::extractError(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject()) {
        const QJsonValue error = doc.object().value(QStringLiteral("error"));
        if (error.isString())
            return error.toString();
    }
    return genericError;
}

// Throws before anything is sent when AppState has no device secret or an empty one; the secret
// travels in the X-Device-Auth header.
QCoro::Task<ApiResponse> AuthService::postWithDevice(const QString& path, const QJsonObject& body)
{
    const auto& deviceAuth = AppState::instance().deviceAuth;
    if (!deviceAuth || deviceAuth->isEmpty())
        throw AuthException(QStringLiteral("device_not_initialized"));
    const HttpHeaders headers{{QStringLiteral("X-Device-Auth"), *deviceAuth}};
    co_return co_await m_client.post(path, QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
}

// The checks run in order: the token must be a non-empty string, decode to claims and carry an exp
// that Json::integer accepts; only then is it written under tokenKey, and any failure throws
// JsonFormatError.
QCoro::Task<QString> AuthService::storeTokenFrom(const ApiResponse& reply)
{
    const QJsonObject object = Json::parseObject(reply.body);
    const QJsonValue token = object.value(QStringLiteral("token"));
    if (!token.isString() || token.toString().isEmpty())
        throw JsonFormatError(QStringLiteral("token is missing or not a text"));
    const QString value = token.toString();
    // A success without a usable session is a failure: nothing is stored.
    const auto claims = Jwt::claims(value);
    if (!claims || !Json::integer(claims->value(QStringLiteral("exp"))))
        throw JsonFormatError(QStringLiteral("token is not a signed token with an expiry"));
    co_await store().write(tokenKey, value);
    co_return value;
}

// A TOTP code is sent only when present and non-empty, so an empty string behaves like no code at
// all.
QCoro::Task<QString> AuthService::login(const QString& email, const QString& password,
                                        const std::optional<QString>& totpCode)
{
    logStart(QStringLiteral("login"), email);
    QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    if (totpCode && !totpCode->isEmpty())
        body.insert(QStringLiteral("totp_code"), *totpCode);
    const ApiResponse reply = co_await postWithDevice(QStringLiteral("/api/v1/auth/login"), body);
    logResponse(QStringLiteral("login"), reply, true);
    // The response is logged before the status check, so refused attempts are recorded too; after
    // success only the token's length is logged.
    throwUnlessSuccess(reply);
    const QString token = co_await storeTokenFrom(reply);
    qCInfo(lcAuth).noquote() << QStringLiteral("[auth] login token stored (len=%1)").arg(token.size());
    co_return token;
}

// Registration stores no token; verifyEmail, by contrast, stores the one its reply carries.
QCoro::Task<> AuthService::registerAccount(const QString& email, const QString& password)
{
    logStart(QStringLiteral("register"), email);
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    const ApiResponse reply = co_await postWithDevice(QStringLiteral("/api/v1/auth/register"), body);
    logResponse(QStringLiteral("register"), reply, true);
    throwUnlessSuccess(reply);
}

QCoro::Task<QString> AuthService::verifyEmail(const QString& email, const QString& code)
{
    logStart(QStringLiteral("verifyEmail"), email);
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("code"), code}};
    const ApiResponse reply = co_await postWithDevice(QStringLiteral("/api/v1/auth/verify-email"), body);
    logResponse(QStringLiteral("verifyEmail"), reply, false);
    throwUnlessSuccess(reply);
    // A verified address signs the user in: the reply's token is checked and stored exactly as
    // after login.
    co_return co_await storeTokenFrom(reply);
}

// The purpose travels as its wire value, "register" or "reset", and is also added to the log line.
QCoro::Task<> AuthService::resendCode(const QString& email, VerifyPurpose purpose)
{
    const QString wire = VerifyPurposes::wireValue(purpose);
    logStart(QStringLiteral("resendCode"), email, QStringLiteral(" purpose=") + wire);
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("purpose"), wire}};
    const ApiResponse reply = co_await postWithDevice(QStringLiteral("/api/v1/auth/resend-code"), body);
    logResponse(QStringLiteral("resendCode"), reply, false);
    throwUnlessSuccess(reply);
}

QCoro::Task<> AuthService::forgotPassword(const QString& email)
{
    logStart(QStringLiteral("forgotPassword"), email);
    const QJsonObject body{{QStringLiteral("email"), email}};
    const ApiResponse reply = co_await postWithDevice(QStringLiteral("/api/v1/auth/forgot-password"), body);
    logResponse(QStringLiteral("forgotPassword"), reply, false);
    throwUnlessSuccess(reply);
}

// Checks the code only and stores nothing; resetPassword sends the code again together with the
// new password.
QCoro::Task<> AuthService::verifyResetCode(const QString& email, const QString& code)
{
    logStart(QStringLiteral("verifyResetCode"), email);
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("code"), code}};
    const ApiResponse reply = co_await postWithDevice(QStringLiteral("/api/v1/auth/verify-reset-code"), body);
    logResponse(QStringLiteral("verifyResetCode"), reply, false);
    throwUnlessSuccess(reply);
}

QCoro::Task<> AuthService::resetPassword(const QString& email, const QString& code,
                                         const QString& newPassword)
{
    logStart(QStringLiteral("resetPassword"), email);
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("code"), code},
                           {QStringLiteral("new_password"), newPassword}};
    const ApiResponse reply = co_await postWithDevice(QStringLiteral("/api/v1/auth/reset-password"), body);
    logResponse(QStringLiteral("resetPassword"), reply, false);
    throwUnlessSuccess(reply);
}

// Only the exp claim is checked, against the injected clock in whole seconds; a token that does
// not decode, lacks exp, or has it null or non-integer counts as invalid. Example: exp 1000 is
// valid at second 999 and invalid at 1000.
bool AuthService::isTokenValid(const QString& token) const
{
    const auto claims = Jwt::claims(token);
    if (!claims)
        return false;
    const QJsonValue exp = claims->value(QStringLiteral("exp"));
    if (exp.isUndefined() || exp.isNull())
        return false;
    const auto expSeconds = Json::integer(exp);
    if (!expSeconds)
        return false;
    // No grace period: at the second `exp` the token has expired.
    return clock().nowSeconds() < *expSeconds;
}

// Three outcomes: a valid stored token is returned; an invalid one is removed and none returned;
// when read gives nothing, the entry is removed only if the store still reports it present, so an
// absent token costs no removal.
QCoro::Task<std::optional<QString>> AuthService::loadToken()
{
    const auto stored = co_await store().read(tokenKey);
    if (!stored) {
        // An entry that exists but cannot be read is as good as expired: remove it so the user
        // signs in again instead of being stuck with it.
        if (co_await store().contains(tokenKey)) {
            co_await store().remove(tokenKey);
            qCInfo(lcAuth).noquote() << QStringLiteral("[auth] stored token expired, cleared");
        }
        co_return std::nullopt;
    }
    if (isTokenValid(*stored))
        co_return stored;
    co_await store().remove(tokenKey);
    qCInfo(lcAuth).noquote() << QStringLiteral("[auth] stored token expired, cleared");
    co_return std::nullopt;
}

// AppState is cleared first, so the in-memory session ends even if the store removal then fails.
QCoro::Task<> AuthService::clearToken()
{
    AppState::instance().authToken.reset();
    co_await store().remove(tokenKey);
}

// Reads the token held in AppState, not the stored one, and does not check its expiry; sub must be
// a string.
std::optional<QString> AuthService::currentUserEmail()
{
    const auto& token = AppState::instance().authToken;
    if (!token)
        return std::nullopt;
    const auto claims = Jwt::claims(*token);
    if (!claims)
        return std::nullopt;
    const QJsonValue sub = claims->value(QStringLiteral("sub"));
    if (!sub.isString())
        return std::nullopt;
    return sub.toString();
}

std::optional<QString> AuthService::displayNameFor(const std::optional<QString>& email)
{
    if (!email || email->isEmpty())
        return std::nullopt;
    const qsizetype at = email->indexOf(QLatin1Char('@'));
    QString local = at < 0 ? *email : email->left(at);
    if (local.isEmpty())
        return std::nullopt;
    // Upper-case the first character (a surrogate pair counts as one).
    const qsizetype firstLen = local.at(0).isHighSurrogate() && local.size() > 1 ? 2 : 1;
    return local.left(firstLen).toUpper() + local.mid(firstLen);
}

std::optional<QString> AuthService::currentUserDisplayName()
{
    return displayNameFor(currentUserEmail());
}
