#pragma once

#include "base/errors.h"

#include <optional>
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// A reply or stored text that should have been JSON of a given shape and was not. Text form:
// "FormatException: {what}".
class JsonFormatError : public ZembrioError {
public:
    explicit JsonFormatError(const QString& what);
};

namespace Json {
// The value as a whole number: a JSON number without a fractional part that fits 64 bits.
std::optional<qint64> integer(const QJsonValue& value);
// The UTF-8 JSON object in `bytes`; throws JsonFormatError for anything else.
QJsonObject parseObject(const QByteArray& bytes);
// A member that must be of one type when present: undefined when absent or null; throws
// JsonFormatError ("{name} is not {typeName}") for a value of another type.
QJsonValue member(const QJsonObject& object, const QString& name, QJsonValue::Type type,
                  const char* typeName);
} // namespace Json

namespace Jwt {
// The claims (middle part) of a three-part token, decoded from URL-safe Base64 with its padding
// restored; nullopt when the token does not have three parts or the claims are not a JSON object.
// The signature is never checked here: the backend does that.
std::optional<QJsonObject> claims(const QString& token);
} // namespace Jwt
