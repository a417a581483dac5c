/*
 * Parses JSON request bodies and their text members, normalizes and checks email addresses, and
 * builds JSON and HTML replies. Each reading helper reports bad input by throwing ApiError, which
 * the router turns into the error reply.
 */
#include "backend_request.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace Api {

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

HttpResponse ok(const QJsonObject& object)
{
    return HttpResponse::json(200, compact(object));
}

HttpResponse okTrue()
{
    return ok({{QStringLiteral("ok"), true}});
}

HttpResponse html(const QByteArray& body, int status)
{
    HttpResponse r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = body;
    return r;
}

QJsonObject jsonBody(const HttpRequest& request)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    // An empty body or a top-level array also fails here, so every endpoint using this needs a
    // JSON object.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        throw ApiError{400, QStringLiteral("invalid_json")};
    return doc.object();
}

QString text(const QJsonObject& body, const char* name)
{
    const QString key = QString::fromLatin1(name);
    const QJsonValue value = body.value(key);
    // JSON null counts as missing, so {"email":null} answers missing_field rather than
    // invalid_field.
    if (value.isUndefined() || value.isNull())
        throw ApiError{400, QStringLiteral("missing_field"), {{QStringLiteral("field"), key}}};
    if (!value.isString())
        throw ApiError{400, QStringLiteral("invalid_field"), {{QStringLiteral("field"), key}}};
    return value.toString();
}

QString optText(const QJsonObject& body, const char* name)
{
    const QString key = QString::fromLatin1(name);
    const QJsonValue value = body.value(key);
    // Absent and null both come back as an empty string, so callers cannot tell them from an
    // explicit "".
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw ApiError{400, QStringLiteral("invalid_field"), {{QStringLiteral("field"), key}}};
    return value.toString();
}

QString normalizedEmail(const QString& email)
{
    return email.trimmed().toLower();
}

bool isValidEmail(const QString& email)
{
    static const QRegularExpression space(QStringLiteral("\\s"));
    // Only the first '@' is checked, and it needs one character on each side: "a@b" passes, while
    // "@b" and "a@" fail. Whitespace anywhere, or more than kEmailMax characters, also fails.
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return !email.isEmpty() && email.size() <= kEmailMax && at > 0 && at < email.size() - 1 &&
           !email.contains(space);
}

} // namespace Api
