/*
 * Obtains the tunnel credential for the signed-in user. fetch hands back the cached credential
 * while more than reuseMarginSeconds remain and the device is not marked unlinked; otherwise it
 * posts auth token, device secret and user agent to the credential endpoint and checks the reply.
 * All state sits in a State held by shared_ptr, so a running call keeps client, clock and cache
 * alive by itself. Transport failures, non-2xx replies and a bad uuid or expiry become
 * VpnCredentialException; wrongly typed or already expired replies become
 * VpnCredentialFormatException. A success replaces the cache and clears the unlinked flag.
 */
#include "services/vpn_credential_service.h"

#include "base/clock.h"
#include "base/logging.h"
#include "platform/native_channel.h"
#include "services/app_state.h"
#include "services/device_secret_service.h"

#include <algorithm>
#include <QCborValue>
#include <QJsonObject>

VpnCredentialException::VpnCredentialException(const QString& errorCode)
    : ZembrioError(QStringLiteral("VpnCredentialException: %1").arg(errorCode))
    , code(errorCode)
{}

VpnCredentialFormatException::VpnCredentialFormatException(const QString& detail)
    : ZembrioError(QStringLiteral("FormatException: %1").arg(detail))
{}

namespace {
// A missing value logs as NULL; a present one goes through Log::secret, a null QString being
// passed as an empty one.
QString stateText(const std::optional<QString>& value)
{
    return value ? Log::secret(value->isNull() ? QStringLiteral("") : *value) : QStringLiteral("NULL");
}

// A JSON value that must be an integer when present; missing and null give `fallback`.
qint64 integerMember(const QJsonObject& object, QLatin1String key, qint64 fallback)
{
    // Missing and null never throw; a present value such as 1.5 or "123" throws, while 1700000000
    // passes.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    // JSON numbers all read as "double" here; the CBOR form keeps whether the text was an integer.
    const QCborValue number = QCborValue::fromJsonValue(value);
    if (!number.isInteger())
        throw VpnCredentialFormatException(QStringLiteral("%1 is not an integer").arg(key));
    return number.toInteger();
}

// Missing or null give a null QString of size 0, so a missing uuid_hex fails fetch's 32-character
// check rather than throwing here.
QString textMember(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return QString();
    if (!value.isString())
        throw VpnCredentialFormatException(QStringLiteral("%1 is not a text").arg(key));
    return value.toString();
}

// Seconds since 1970 that QDateTime can hold without overflow (the year 9999 at most).
constexpr qint64 maxExpirySeconds = 253402300799;
} // namespace

// A null clock means the system clock, fixed here once; the retry delay goes to the client used
// for retryablePost.
VpnCredentialService::VpnCredentialService(std::shared_ptr<NativeChannel> channel, const Clock* clock,
                                           int retryDelayMs)
    : m_state(std::make_shared<State>(State{HTTPClient(std::move(channel), retryDelayMs),
                                            clock ? clock : &Clock::system(), std::nullopt}))
{}

std::optional<VpnCredential> VpnCredentialService::cachedCredential() const
{
    return m_state->cached;
}

QCoro::Task<VpnCredential> VpnCredentialService::credential(bool forceRefresh)
{
    return fetch(m_state, forceRefresh);
}

QCoro::Task<VpnCredential> VpnCredentialService::fetch(std::shared_ptr<State> state, bool forceRefresh)
{
    AppState& app = AppState::instance();

    // Reuse needs more than 120000 ms left: a credential ending 100 s from now is fetched anew. An
    // unlinked device or a forced call always fetches.
    if (!forceRefresh && !app.currentDeviceUnlinked() && state->cached &&
        state->clock->now().msecsTo(state->cached->expiresAt) > reuseMarginSeconds * 1000) {
        // A copy: QCoro 0.8 moves from a non-const lvalue handed to co_return, which would empty the cache.
        co_return VpnCredential(*state->cached);
    }

    const std::optional<QString> token = app.authToken;
    const std::optional<QString> secret = app.deviceAuth;
    qCInfo(lcCredential).noquote() << QStringLiteral("[credential] state check: authToken=%1 deviceSecret=%2")
                                          .arg(stateText(token), stateText(secret));
    // Both checks throw before any request; the log names which value is missing, the code is the
    // same.
    if (!token || token->isEmpty()) {
        qCWarning(lcCredential).noquote()
            << QStringLiteral("[credential] authToken missing in AppState — state_not_initialized");
        throw VpnCredentialException(QStringLiteral("state_not_initialized"));
    }
    if (!secret || secret->isEmpty()) {
        qCWarning(lcCredential).noquote()
            << QStringLiteral("[credential] deviceSecret missing in AppState — state_not_initialized");
        throw VpnCredentialException(QStringLiteral("state_not_initialized"));
    }

    const QString userAgent = DeviceSecretService::buildUserAgent();
    QJsonObject body;
    body.insert(QLatin1String("auth_token"), *token);
    body.insert(QLatin1String("device_secret"), *secret);
    body.insert(QLatin1String("user_agent"), userAgent);

    qCInfo(lcCredential).noquote() << QStringLiteral("[credential] calling /api/v1/vpn-auth/credential");
    ApiResponse reply;
    // Only network exceptions are translated; any other exception from the client passes to the
    // caller unchanged.
    try {
        reply = co_await state->http.retryablePost(path, Api::jsonBody(body));
    } catch (const ApiNetworkException&) {
        throw VpnCredentialException(QStringLiteral("network_connection_issue"));
    }
    qCInfo(lcCredential).noquote() << QStringLiteral("[credential] response status=%1").arg(reply.statusCode);

    if (!reply.isSuccess()) {
        // A failure body without a readable error code is reported as retryable.
        const QString code = Api::errorCode(reply.body).value_or(QStringLiteral("retryable"));
        qCWarning(lcCredential).noquote() << QStringLiteral("[credential] error code=%1").arg(code);
        throw VpnCredentialException(code);
    }

    const std::optional<QJsonObject> object = Api::jsonObject(reply.body);
    if (!object)
        throw VpnCredentialFormatException(QStringLiteral("credential reply is not a JSON object"));
    const QString uuidHex = textMember(*object, QLatin1String("uuid_hex"));
    const qint64 expiresAt = integerMember(*object, QLatin1String("expires_at"), 0);
    // Negative limits become 0 and anything above 2^31 becomes 2147483648.
    const qint64 speedLimit = std::clamp<qint64>(integerMember(*object, QLatin1String("speed_limit_kbps"), 0),
                                                 0, maxSpeedLimitKbps);
    qCInfo(lcCredential).noquote()
        << QStringLiteral("[credential] success uuid_hex_len=%1 expires_at=%2 speed_limit_kbps=%3")
               .arg(uuidHex.size())
               .arg(expiresAt)
               .arg(speedLimit);

    // Only the length is checked, not the digits; a missing expires_at reads 0 and is refused here
    // as invalid_auth.
    if (uuidHex.size() != 32 || expiresAt <= 0) {
        qCWarning(lcCredential).noquote()
            << QStringLiteral("[credential] invalid response: uuid_hex_len=%1 expires_at=%2")
                   .arg(uuidHex.size())
                   .arg(expiresAt);
        throw VpnCredentialException(QStringLiteral("invalid_auth"));
    }

    // Clock skew aside, a credential that has already run out cannot carry a tunnel.
    if (expiresAt <= state->clock->nowSeconds()) {
        qCWarning(lcCredential).noquote()
            << QStringLiteral("[credential] invalid response: already expired at %1").arg(expiresAt);
        throw VpnCredentialFormatException(QStringLiteral("the credential has already expired"));
    }

    VpnCredential credential;
    credential.uuidHex = uuidHex;
    // Capped at the year-9999 second for QDateTime: 300000000000 is stored as 253402300799.
    credential.expiresAt = QDateTime::fromSecsSinceEpoch(std::min(expiresAt, maxExpirySeconds), Qt::UTC);
    credential.speedLimitKbps = speedLimit;
    // Written only after every check passed, so any refused reply leaves the previous credential
    // in the cache.
    state->cached = credential;
    app.setCurrentDeviceUnlinked(false);
    co_return credential;
}

void VpnCredentialService::forgetCached()
{
    m_state->cached.reset();
}
