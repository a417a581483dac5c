#pragma once

#include <optional>
#include <QByteArray>
#include <QCborMap>
#include <QNetworkRequest>
#include <QUrl>

class QNetworkReply;

// The checks and the shape of one `httpRequest` record (shared by the core and its stand-in): the
// client names only the method, the path under the backend's base URL, the body and the headers; it
// can never point the request at another host or split a header.
struct BackendExchange {
    QByteArray method;
    QNetworkRequest request;
    QByteArray body;
    QString path; // for the log

    // nullopt with *errorMessage set when the record is unusable (the caller answers invalid_request).
    static std::optional<BackendExchange> fromRecord(const QCborMap& record, const QUrl& baseUrl,
                                                     QString* errorMessage);
    // Plain http is for loopback stand-ins only; anything else must be https. Empty text when fine.
    static QString checkBaseUrl(const QUrl& url);
    // The status envelope of a finished reply: 2 big-endian bytes of HTTP status, then the body;
    // nullopt when no HTTP reply came.
    static std::optional<QByteArray> envelopeOf(QNetworkReply* reply);
};
