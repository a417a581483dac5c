#pragma once

#include "base/errors.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QUrl>

class QNetworkReply;

// The client's own HTTPS client, for the few requests that do not go through the native core
// (device-secret fetch, push registration, direct-web probe).

// The request produced no HTTP reply (connection, TLS or time limit). Text form:
// "HttpsError: {message}".
class HttpsError : public ZembrioError {
public:
    HttpsError(const QString& message, bool timedOut = false);
    QString message;
    bool timedOut;
};

struct DirectHttpResponse {
    int statusCode = 0;
    QByteArray body;
};

namespace DirectHttp {
// The replies expected here are small JSON documents; a body beyond this is cut off and the request
// fails with HttpsError rather than filling memory.
constexpr qint64 maxBodyBytes = 2 * 1024 * 1024;

// Any HTTP status is a reply; only a missing reply (or one whose body is over maxBodyBytes) throws
// HttpsError. `timeoutMs` bounds the whole
// exchange (0 = no limit of our own).
QCoro::Task<DirectHttpResponse> post(const QUrl& url, const QByteArray& json,
                                     const QMap<QString, QString>& headers, int timeoutMs);
QCoro::Task<DirectHttpResponse> get(const QUrl& url, int timeoutMs);
// Waits for a reply made elsewhere (another network manager, its own TLS settings) under the same
// rules; the reply is deleted later.
QCoro::Task<DirectHttpResponse> finish(QNetworkReply* reply, int timeoutMs);
} // namespace DirectHttp
