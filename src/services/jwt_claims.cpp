/*
 * Small JSON helpers and reading of a token's claims. parseObject and member throw JsonFormatError
 * when the shape is wrong, while integer and Jwt::claims return nullopt on failure. Jwt::claims
 * splits the token on dots, decodes the middle part and parses it, and never checks the signature.
 */
#include "services/jwt_claims.h"

#include "crypto/base64url.h"

#include <cmath>
#include <QJsonDocument>
#include <QStringList>

JsonFormatError::JsonFormatError(const QString& what)
    : ZembrioError(QStringLiteral("FormatException: ") + what)
{}

namespace Json {
std::optional<qint64> integer(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Whole numbers that fit are kept exactly by the parser; anything else arrives as a double.
    const QVariant v = value.toVariant();
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    const double d = value.toDouble();
    // The bounds stay just inside the qint64 range, so the cast below is defined. Fractions fail
    // the trunc test: 3.0 gives 3, while 2.5, NaN and 1e19 give nullopt.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9.2e18 || d > 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(d);
}

QJsonObject parseObject(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonFormatError(error.errorString());
    if (!doc.isObject())
        throw JsonFormatError(QStringLiteral("expected a JSON object"));
    return doc.object();
}

QJsonValue member(const QJsonObject& object, const QString& name, QJsonValue::Type type, const char* typeName)
{
    const QJsonValue v = object.value(name);
    // A JSON null counts as absent, so callers only have to test for one case.
    if (v.isUndefined() || v.isNull())
        return QJsonValue(QJsonValue::Undefined);
    if (v.type() != type)
        throw JsonFormatError(QStringLiteral("%1 is not %2").arg(name, QLatin1String(typeName)));
    return v;
}
} // namespace Json

namespace Jwt {
std::optional<QJsonObject> claims(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    // Empty parts still count, so "a..c" passes this test and fails later, at decoding or parsing.
    if (parts.size() != 3)
        return std::nullopt;
    const auto decoded = Crypto::base64UrlDecode(parts[1]);
    if (!decoded)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded);
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}
} // namespace Jwt
