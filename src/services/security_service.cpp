/*
 * Sends the signed-in user's two-factor, password-change and account-deletion requests to the
 * backend. Every operation first builds its headers from AppState through headers(). That call
 * throws before anything is sent when the bearer token is empty, or when the device secret is
 * empty where it is required. The POST operations go through postChecked, which turns any
 * non-success reply into a SecurityServiceException carrying the sentence from errorMessage.
 * twoFactorStatus makes the same check itself for its GET. messageOr turns any caught exception
 * back into a sentence a sheet can show.
 */
#include "services/security_service.h"

#include "services/app_state.h"
#include "services/droplet_client.h"
#include "services/jwt_claims.h"

#include "l10n/error_texts.h"

namespace {
const QString kStatusPath = QStringLiteral("/api/v1/auth/2fa/status");
const QString kEnrollStartPath = QStringLiteral("/api/v1/auth/2fa/enroll-start");
const QString kEnrollVerifyPath = QStringLiteral("/api/v1/auth/2fa/enroll-verify");
const QString kDisablePath = QStringLiteral("/api/v1/auth/2fa/disable");
const QString kChangePasswordPath = QStringLiteral("/api/v1/auth/change-password");
const QString kDeleteAccountPath = QStringLiteral("/api/v1/auth/delete-account");

// Enrolment verification and disabling share this body: the typed code as the only member of a
// JSON object.
QByteArray codeBody(const QString& code)
{
    return Api::jsonBody(QJsonObject{{QStringLiteral("code"), code}});
}
} // namespace

SecurityService::SecurityService(HTTPClient client)
    : m_client(std::move(client))
{}

QString SecurityService::errorMessage(const ApiResponse& reply)
{
    // A text error code in the body picks the localized sentence. Only when there is none does the
    // HTTP status go into the generic failure text.
    if (const auto code = Api::errorCode(reply.body))
        return ErrorTexts::textFor(*code);
    return ErrorTexts::requestFailed(reply.statusCode);
}

QString SecurityService::messageOr(const std::exception& error, const QString& fallback)
{
    // Only SecurityServiceException carries a user-facing sentence; every other exception type
    // gets the caller's fallback.
    if (const auto* refused = dynamic_cast<const SecurityServiceException*>(&error))
        return refused->message;
    return fallback;
}

HttpHeaders SecurityService::headers(bool includeDevice)
{
    const AppState& state = AppState::instance();
    const QString token = state.authToken.value_or(QString());
    // An empty stored token counts the same as no token.
    if (token.isEmpty())
        throw SecurityServiceException(ErrorTexts::textFor(QStringLiteral("not_signed_in")));
    HttpHeaders h{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token}};
    // Only changePassword and deleteAccount pass true here; the two-factor calls send the bearer
    // token alone.
    if (includeDevice) {
        const QString secret = state.deviceAuth.value_or(QString());
        if (secret.isEmpty())
            throw SecurityServiceException(ErrorTexts::textFor(QStringLiteral("device_not_initialized")));
        h.insert(QStringLiteral("X-Device-Auth"), secret);
    }
    return h;
}

QCoro::Task<ApiResponse> SecurityService::postChecked(QString path, QByteArray body, bool includeDevice)
{
    // The headers are built before the request, so a missing credential throws without anything
    // reaching the network.
    const HttpHeaders h = headers(includeDevice);
    const ApiResponse reply = co_await m_client.post(path, body, h);
    if (!reply.isSuccess())
        throw SecurityServiceException(errorMessage(reply));
    co_return reply;
}

QCoro::Task<bool> SecurityService::twoFactorStatus()
{
    const HttpHeaders h = headers(false);
    const ApiResponse reply = co_await m_client.get(kStatusPath, h);
    if (!reply.isSuccess())
        throw SecurityServiceException(errorMessage(reply));
    const QJsonObject object = Json::parseObject(reply.body);
    // The result is the boolean "enabled" member of the reply object.
    co_return Json::member(object, QStringLiteral("enabled"), QJsonValue::Bool, "a boolean").toBool(false);
}

QCoro::Task<TwoFactorEnrollment> SecurityService::twoFactorEnrollStart()
{
    // The request body is empty; the reply's "secret" and "otpauth_uri" text members become the
    // enrolment.
    const ApiResponse reply = co_await postChecked(kEnrollStartPath, QByteArray(), false);
    const QJsonObject object = Json::parseObject(reply.body);
    TwoFactorEnrollment enrollment;
    enrollment.secret = Json::member(object, QStringLiteral("secret"), QJsonValue::String, "a text").toString();
    enrollment.otpauthUri =
        Json::member(object, QStringLiteral("otpauth_uri"), QJsonValue::String, "a text").toString();
    co_return enrollment;
}

QCoro::Task<> SecurityService::twoFactorEnrollVerify(QString code)
{
    co_await postChecked(kEnrollVerifyPath, codeBody(code), false);
}

QCoro::Task<> SecurityService::twoFactorDisable(QString code)
{
    co_await postChecked(kDisablePath, codeBody(code), false);
}

QCoro::Task<> SecurityService::changePassword(QString oldPassword, QString newPassword)
{
    // The keys go in this order.
    const QByteArray body = DropletClient::encode(
        {{QStringLiteral("old_password"), oldPassword}, {QStringLiteral("new_password"), newPassword}});
    // This call and deleteAccount also send the device secret as X-Device-Auth. Unlike the JSON
    // bodies elsewhere, this body is built by DropletClient::encode from the ordered pairs above.
    co_await postChecked(kChangePasswordPath, body, true);
}

QCoro::Task<> SecurityService::deleteAccount(QString password)
{
    // The password is the body's only member; no trimming or other checks are made here.
    const QByteArray body = Api::jsonBody(QJsonObject{{QStringLiteral("password"), password}});
    co_await postChecked(kDeleteAccountPath, body, true);
}
