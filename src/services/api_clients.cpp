/*
 * Carries backend HTTP requests over the native core's channel instead of a network stack of its
 * own. HTTPClient builds a CBOR request record, and send hands it to NativeApiClient::invoke. For
 * GETs and retryablePost, send retries once after a delay when the transport fails. invoke adds
 * the current server groups and carrier, calls the channel's httpRequest method, and decodes the
 * reply envelope: two big-endian status bytes followed by the body. Clients without their own
 * channel read the process-wide channel from a static slot at every call.
 */
#include "services/api_clients.h"

#include "base/async.h"
#include "base/logging.h"
#include "platform/native_channel.h"
#include "services/app_state.h"
#include "services/server_groups_service.h"
#include "services/session_manager.h"

#include <QElapsedTimer>
#include <QJsonDocument>

namespace {
const QString kMethod = QStringLiteral("httpRequest");

std::shared_ptr<NativeChannel>& sharedChannelSlot()
{
    // Function-local static: setSharedChannel replaces it for every client that was built without
    // a channel of its own.
    static std::shared_ptr<NativeChannel> channel;
    return channel;
}
} // namespace

ApiNetworkException::ApiNetworkException(const QString& cause)
    : ZembrioError(fixedMessage())
    , message(fixedMessage())
    , cause(cause)
{}

QString ApiNetworkException::fixedMessage()
{
    return QStringLiteral("Network connection issue. Please check your connection and try again later.");
}

ApiFormatException::ApiFormatException(int length)
    : ZembrioError(QStringLiteral("FormatException: native API reply too short (%1 bytes)").arg(length))
{}

NativeApiClient::NativeApiClient(std::shared_ptr<NativeChannel> channel)
    : m_channel(std::move(channel))
{}

std::shared_ptr<NativeChannel> NativeApiClient::sharedChannel()
{
    return sharedChannelSlot();
}

void NativeApiClient::setSharedChannel(std::shared_ptr<NativeChannel> channel)
{
    sharedChannelSlot() = std::move(channel);
}

QCoro::Task<ApiResponse> NativeApiClient::invoke(QCborMap record, std::optional<QString> serverGroupsOverride)
{
    const QString path = record.value(QStringLiteral("path")).toString();
    QElapsedTimer stopwatch;
    stopwatch.start();
    qCInfo(lcApi).noquote() << QStringLiteral("[api] invoke start: method=%1 path=%2").arg(kMethod, path);

    // These are inserted into the invoke's own copy of the record, so a retry reads the current
    // server groups and carrier again unless an override is given.
    record.insert(QStringLiteral("serverGroups"),
                  serverGroupsOverride ? *serverGroupsOverride
                                       : ServerGroupsService::instance().currentJsonOrEmptyList());
    record.insert(QStringLiteral("vlessCarrier"), AppState::instance().effectiveVlessCarrierWireValue());

    QCborValue result;
    try {
        // The channel of this moment: a client made before the start sequence connected the core
        // still reaches it.
        const std::shared_ptr<NativeChannel> channel = m_channel ? m_channel : sharedChannel();
        if (!channel)
            throw NativeChannelError(NativeChannelError::Kind::MissingImplementation);
        result = co_await channel->call(kMethod, record);
    } catch (const NativeChannelError& e) {
        const qint64 ms = stopwatch.elapsed();
        switch (e.kind) {
        case NativeChannelError::Kind::MissingImplementation:
            qCWarning(lcApi).noquote()
                << QStringLiteral("[api] invoke missing plugin: method=%1 path=%2 elapsed=%3ms")
                       .arg(kMethod, path)
                       .arg(ms);
            break;
        case NativeChannelError::Kind::Platform:
            qCWarning(lcApi).noquote()
                << QStringLiteral(
                       "[api] invoke platform error: method=%1 path=%2 code=%3 msg=%4 elapsed=%5ms")
                       .arg(kMethod, path, e.code, e.message)
                       .arg(ms);
            break;
        case NativeChannelError::Kind::Timeout:
            qCWarning(lcApi).noquote()
                << QStringLiteral("[api] invoke timeout: method=%1 path=%2 elapsed=%3ms")
                       .arg(kMethod, path)
                       .arg(ms);
            break;
        case NativeChannelError::Kind::Disconnected:
            // A connection that dropped mid-call produced no reply either: a transport failure.
            qCWarning(lcApi).noquote()
                << QStringLiteral(
                       "[api] invoke platform error: method=%1 path=%2 code=%3 msg=%4 elapsed=%5ms")
                       .arg(kMethod, path, QStringLiteral("channel_closed"), e.toString())
                       .arg(ms);
            break;
        }
        // Every kind of channel error ends as ApiNetworkException, which is the only exception
        // send retries.
        throw ApiNetworkException(e.toString());
    }
    const qint64 ms = stopwatch.elapsed();

    // A null or undefined result means no reply, so it is also a retryable transport failure.
    if (result.isNull() || result.isUndefined()) {
        qCWarning(lcApi).noquote() << QStringLiteral(
                                          "[api] invoke null result: method=%1 path=%2 elapsed=%3ms")
                                          .arg(kMethod, path)
                                          .arg(ms);
        throw ApiNetworkException(QStringLiteral("native API returned null"));
    }
    // The envelope is bytes; anything else from the core is malformed.
    const QByteArray envelope = result.toByteArray();
    qCInfo(lcApi).noquote() << QStringLiteral("[api] invoke ok: method=%1 path=%2 envelope=%3B elapsed=%4ms")
                                   .arg(kMethod, path)
                                   .arg(envelope.size())
                                   .arg(ms);
    // Fewer than 2 bytes cannot hold a status. A non-bytes result reads as an empty array and
    // reports length 0. ApiFormatException is not ApiNetworkException, so send does not retry it.
    if (!result.isByteArray() || envelope.size() < 2)
        throw ApiFormatException(envelope.size());

    ApiResponse response;
    // Big-endian status. Example: bytes 0x01 0x94 give 256 + 148 = 404.
    response.statusCode = (quint8(envelope[0]) << 8) | quint8(envelope[1]);
    response.body = envelope.mid(2);

    // On invalid auth, session invalidation is started without being awaited, and the reply is
    // still returned to the caller.
    if (SessionManager::isInvalidAuth(response.statusCode, response.body)) {
        qCWarning(lcApi).noquote()
            << QStringLiteral("[api] invalid_auth on %1 %2 — invalidating session").arg(kMethod, path);
        startDetached(SessionManager::instance().invalidateSession(), QStringLiteral("invalidateSession"));
    }
    co_return response;
}

HTTPClient::HTTPClient(std::shared_ptr<NativeChannel> channel, int retryDelayMs)
    : m_api(std::move(channel))
    , m_retryDelayMs(retryDelayMs)
{}

namespace {
QCborMap makeRecord(const QString& method, const QString& path, const QByteArray& body,
                    const HttpHeaders& headers)
{
    QCborMap record;
    record.insert(QStringLiteral("method"), method);
    record.insert(QStringLiteral("path"), path);
    // A null body is replaced by an empty one, so the record always carries a body.
    record.insert(QStringLiteral("body"), body.isNull() ? QByteArray("") : body);
    // With no headers, the headers member is left out entirely.
    if (!headers.isEmpty()) {
        QCborMap map;
        for (auto it = headers.begin(); it != headers.end(); ++it)
            map.insert(it.key(), it.value());
        record.insert(QStringLiteral("headers"), map);
    }
    return record;
}
} // namespace

QCoro::Task<ApiResponse> HTTPClient::get(const QString& path, const HttpHeaders& headers,
                                         std::optional<QString> serverGroupsOverride)
{
    // GETs are retryable and are the only calls that pass a server-groups override.
    co_return co_await send(makeRecord(QStringLiteral("GET"), path, {}, headers), true, serverGroupsOverride);
}

QCoro::Task<ApiResponse> HTTPClient::post(const QString& path, const QByteArray& body,
                                          const HttpHeaders& headers)
{
    // POST and request are never retried, because the request may already have taken effect.
    co_return co_await send(makeRecord(QStringLiteral("POST"), path, body, headers), false, std::nullopt);
}

QCoro::Task<ApiResponse> HTTPClient::request(const QString& method, const QString& path,
                                             const QByteArray& body, const HttpHeaders& headers)
{
    co_return co_await send(makeRecord(method, path, body, headers), false, std::nullopt);
}

QCoro::Task<ApiResponse> HTTPClient::retryablePost(const QString& path, const QByteArray& body)
{
    // retryablePost sends no headers.
    co_return co_await send(makeRecord(QStringLiteral("POST"), path, body, {}), true, std::nullopt);
}

QCoro::Task<ApiResponse> HTTPClient::send(QCborMap record, bool retryable,
                                          std::optional<QString> serverGroupsOverride)
{
    // Only ApiNetworkException is caught. The wait happens after the handler, since a coroutine
    // cannot co_await inside a catch block. The second attempt's failure propagates, so there is
    // at most one retry.
    try {
        co_return co_await m_api.invoke(record, serverGroupsOverride);
    } catch (const ApiNetworkException& e) {
        if (!retryable)
            throw;
        qCInfo(lcApi).noquote() << QStringLiteral("[api] retrying after transport failure: path=%1 cause=%2")
                                       .arg(record.value(QStringLiteral("path")).toString(), e.cause);
    }
    co_await sleepFor(m_retryDelayMs);
    co_return co_await m_api.invoke(record, serverGroupsOverride);
}

namespace Api {
std::optional<QJsonObject> jsonObject(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    // Invalid JSON and top-level arrays both give nullopt.
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::optional<QString> errorCode(const QByteArray& body)
{
    const auto object = jsonObject(body);
    if (!object)
        return std::nullopt;
    const QJsonValue error = object->value(QLatin1String("error"));
    // A numeric or object error gives nullopt, as does a missing one.
    if (!error.isString())
        return std::nullopt;
    return error.toString();
}

QByteArray jsonBody(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
} // namespace Api
