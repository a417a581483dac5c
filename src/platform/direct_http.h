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
// Any HTTP status is a reply; only a missing reply throws HttpsError. `timeoutMs` bounds the whole
// exchange (0 = no limit of our own).
QCoro::Task<DirectHttpResponse> post(const QUrl& url, const QByteArray& json,
                                     const QMap<QString, QString>& headers, int timeoutMs);
QCoro::Task<DirectHttpResponse> get(const QUrl& url, int timeoutMs);
// Waits for a reply made elsewhere (another network manager, its own TLS settings) under the same
// rules; the reply is deleted later.
QCoro::Task<DirectHttpResponse> finish(QNetworkReply* reply, int timeoutMs);
} // namespace DirectHttp
