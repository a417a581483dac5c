#pragma once

#include "base/errors.h"

#include <memory>
#include <optional>
#include <QByteArray>
#include <QCborMap>
#include <QCoroTask>
#include <QJsonObject>
#include <QMap>
#include <QString>

class NativeChannel;
class Clock;

using HttpHeaders = QMap<QString, QString>;

// One decoded backend reply.
struct ApiResponse {
    int statusCode = 0;
    QByteArray body;

    bool isSuccess() const { return statusCode >= 200 && statusCode <= 299; }
};

// The call produced no HTTP reply.
class ApiNetworkException : public ZembrioError {
public:
    explicit ApiNetworkException(const QString& cause);
    static QString fixedMessage();

    QString message; // always fixedMessage()
    QString cause;   // text form of the underlying failure
};

// The core's reply was too short to hold a status. Not a transport failure, never retried.
class ApiFormatException : public ZembrioError {
public:
    explicit ApiFormatException(int length);
};

// Sends one request record through the native core and decodes the status envelope.
class NativeApiClient {
public:
    // A null channel means the process's shared channel as it is at each call.
    explicit NativeApiClient(std::shared_ptr<NativeChannel> channel = nullptr);

    QCoro::Task<ApiResponse> invoke(QCborMap record, std::optional<QString> serverGroupsOverride);

    // The channel of the running process (the native core's "vpn" channel).
    static std::shared_ptr<NativeChannel> sharedChannel();
    static void setSharedChannel(std::shared_ptr<NativeChannel> channel);

private:
    std::shared_ptr<NativeChannel> m_channel;
};

// The backend request helper every service holds. Any status is a reply; only a missing reply fails,
// with ApiNetworkException. GETs and retryablePost are retried once after `retryDelayMs`.
class HTTPClient {
public:
    static constexpr int defaultRetryDelayMs = 750;

    // A null channel means the process's shared channel as it is at each call.
    explicit HTTPClient(std::shared_ptr<NativeChannel> channel = nullptr,
                        int retryDelayMs = defaultRetryDelayMs);

    QCoro::Task<ApiResponse> get(const QString& path, const HttpHeaders& headers = {},
                                 std::optional<QString> serverGroupsOverride = std::nullopt);
    QCoro::Task<ApiResponse> post(const QString& path, const QByteArray& body,
                                  const HttpHeaders& headers = {});
    QCoro::Task<ApiResponse> request(const QString& method, const QString& path, const QByteArray& body,
                                     const HttpHeaders& headers = {});
    QCoro::Task<ApiResponse> retryablePost(const QString& path, const QByteArray& body);

    int retryDelayMs() const { return m_retryDelayMs; }

private:
    QCoro::Task<ApiResponse> send(QCborMap record, bool retryable,
                                  std::optional<QString> serverGroupsOverride);

    NativeApiClient m_api;
    int m_retryDelayMs;
};

// Backend error helpers shared by the services.
namespace Api {
// The `error` member of a JSON object body when it is a text; nullopt otherwise.
std::optional<QString> errorCode(const QByteArray& body);
// The body as a JSON object; nullopt when it is not one.
std::optional<QJsonObject> jsonObject(const QByteArray& body);
// UTF-8 bytes of a compact JSON object.
QByteArray jsonBody(const QJsonObject& object);
} // namespace Api
