#pragma once

#include "http_server.h"

#include <QJsonObject>
#include <QString>

// A request that ends with an error reply: the status and the `error` code (plus optional members).
struct ApiError {
    int status;
    QString code;
    QJsonObject extra = {};
};

// Reading request bodies and writing JSON replies; shared by every endpoint area.
namespace Api {

inline constexpr int kEmailMax = 254;

QByteArray compact(const QJsonObject& object);
HttpResponse ok(const QJsonObject& object);
HttpResponse okTrue(); // {"ok":true}
HttpResponse html(const QByteArray& body, int status = 200);

// The body as a JSON object; 400 invalid_json otherwise.
QJsonObject jsonBody(const HttpRequest& request);
// A text member that must be there: 400 missing_field or invalid_field (+ field).
QString text(const QJsonObject& body, const char* name);
// A text member that may be absent or null (then empty): 400 invalid_field (+ field) when not text.
QString optText(const QJsonObject& body, const char* name);

QString normalizedEmail(const QString& email);
bool isValidEmail(const QString& email);

} // namespace Api
