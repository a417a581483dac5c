/*
 * Calls the backend's device endpoints through the HTTP client: listing the account's devices,
 * unlinking this device and resetting the monthly unlink counter. Every call needs the signed-in
 * token from the app state; the two POSTs also send the stored device secret as X-Device-Auth,
 * read through DeviceSecretService with the same store. A failed reply becomes
 * DeviceServiceException carrying the backend's error code or genericError, and a 429 on unlink
 * becomes UnlinkLimitException. Reply members are checked by type, so a wrong type throws
 * JsonFormatError.
 */
#include "services/device_service.h"

#include "crypto/sha256.h"
#include "services/app_state.h"
#include "services/device_secret_service.h"
#include "services/jwt_claims.h"

#include <algorithm>
#include <cmath>
#include <QJsonArray>

namespace {
// A member that must be a JSON number when present: truncated to a whole number, `fallback` when
// absent or null. Beyond ±2^53 (where a JSON number stops holding whole numbers exactly) it is held at
// that edge: the value means nothing there, and differences of two such values still fit.
qint64 truncatedNumber(const QJsonObject& object, const QString& name, qint64 fallback)
{
    constexpr double edge = 9007199254740992.0; // 2^53
    const QJsonValue v = Json::member(object, name, QJsonValue::Double, "a number");
    // The value is truncated toward zero, then clamped: 12.9 gives 12, -3.7 gives -3, and 1e300
    // gives 2^53.
    return v.isUndefined() ? fallback : qint64(std::clamp(std::trunc(v.toDouble()), -edge, edge));
}

// A member that must be a whole number when present (a fractional value is a type error).
qint64 wholeNumber(const QJsonObject& object, const QString& name, qint64 fallback)
{
    const QJsonValue v = Json::member(object, name, QJsonValue::Double, "a number");
    if (v.isUndefined())
        return fallback;
    const auto whole = Json::integer(v);
    if (!whole)
        throw JsonFormatError(QStringLiteral("%1 is not an integer").arg(name));
    return *whole;
}

QString text(const QJsonObject& object, const QString& name)
{
    return Json::member(object, name, QJsonValue::String, "a text").toString();
}

QString failureMessage(const ApiResponse& reply)
{
    // A reply body without a readable error code falls back to genericError.
    return Api::errorCode(reply.body).value_or(DeviceService::genericError);
}
} // namespace

qint64 DevicesInfo::unlinksRemaining() const
{
    // The inner minimum caps the result at the limit when the used count is negative; the outer
    // maximum holds it at zero when more were used than allowed. Limit 3 with 5 used gives 0; with
    // -2 used it gives 3.
    return qMax<qint64>(0, qMin(unlinkLimit - unlinksUsedThisMonth, unlinkLimit));
}

DevicesInfo DevicesInfo::fromJson(const QByteArray& body)
{
    const QJsonObject object = Json::parseObject(body);
    DevicesInfo info;
    const QJsonArray list =
        Json::member(object, QStringLiteral("devices"), QJsonValue::Array, "a list").toArray();
    for (const QJsonValue& element : list) {
        // Elements that are not objects are skipped, while a wrong-typed member inside an object
        // still throws.
        if (!element.isObject())
            continue;
        const QJsonObject o = element.toObject();
        DeviceInfo device;
        device.deviceId = text(o, QStringLiteral("device_id"));
        device.linkedAt = truncatedNumber(o, QStringLiteral("linked_at"), 0);
        device.userAgent = text(o, QStringLiteral("user_agent"));
        info.devices.append(device);
    }
    // Without a count member, the number of devices read stands in, which leaves out skipped
    // elements.
    info.count = wholeNumber(object, QStringLiteral("count"), info.devices.size());
    info.maxDevices = wholeNumber(object, QStringLiteral("max_devices"), 2);
    info.unlinkLimit = truncatedNumber(object, QStringLiteral("unlink_limit"), 3);
    info.unlinksUsedThisMonth = truncatedNumber(object, QStringLiteral("unlinks_used_this_month"), 0);
    return info;
}

DeviceService::DeviceService(HTTPClient client, SecureStore* store)
    : m_client(std::move(client))
    , m_store(store)
{}

QString DeviceService::deviceIdForSecret(const QString& secret)
{
    return Crypto::sha256Hex(secret.toUtf8());
}

QString DeviceService::bearer()
{
    const QString token = AppState::instance().authToken.value_or(QString());
    // Checked before any request, so an absent or empty token fails without touching the network.
    if (token.isEmpty())
        throw DeviceServiceException(signInFirst);
    return QStringLiteral("Bearer ") + token;
}

QCoro::Task<DevicesInfo> DeviceService::fetchDevices()
{
    const HttpHeaders h{{QStringLiteral("Authorization"), bearer()}};
    const QString path = QStringLiteral("/api/v1/devices");
    const ApiResponse reply = co_await m_client.get(path, h);
    if (!reply.isSuccess())
        throw DeviceServiceException(failureMessage(reply));
    co_return DevicesInfo::fromJson(reply.body);
}

QCoro::Task<ApiResponse> DeviceService::postWithDevice(QString path)
{
    // Read before the secret, so a signed-out user gets signInFirst even when no secret is stored.
    const QString authorization = bearer();
    const std::optional<QString> secret = co_await DeviceSecretService(m_store).getStoredSecret();
    if (!secret || secret->isEmpty())
        throw DeviceServiceException(deviceNotInitialized);
    const HttpHeaders h{{QStringLiteral("Authorization"), authorization},
                        {QStringLiteral("X-Device-Auth"), *secret}};
    co_return co_await m_client.post(path, QByteArray(), h);
}

QCoro::Task<> DeviceService::unlinkCurrentDevice()
{
    const QString path = QStringLiteral("/api/v1/devices/unlink");
    const ApiResponse reply = co_await postWithDevice(path);
    // 429 is tested before the general failure so callers can tell a used-up monthly limit from
    // other refusals.
    if (reply.statusCode == 429)
        throw UnlinkLimitException(failureMessage(reply));
    if (!reply.isSuccess())
        throw DeviceServiceException(failureMessage(reply));
    // Nothing of the answer is used, but an answer of another shape is not an unlink.
    const QJsonObject object = Json::parseObject(reply.body);
    // A member may be absent; only one present with the wrong type throws.
    Json::member(object, QStringLiteral("limit"), QJsonValue::Double, "a number");
    Json::member(object, QStringLiteral("remaining"), QJsonValue::Double, "a number");
    Json::member(object, QStringLiteral("unlinked"), QJsonValue::Bool, "a boolean");
    Json::member(object, QStringLiteral("already_unlinked"), QJsonValue::Bool, "a boolean");
}

QCoro::Task<> DeviceService::resetUnlinkCounter()
{
    const QString path = QStringLiteral("/api/v1/devices/unlink-counter/reset");
    const ApiResponse reply = co_await postWithDevice(path);
    if (!reply.isSuccess())
        throw DeviceServiceException(failureMessage(reply));
}
