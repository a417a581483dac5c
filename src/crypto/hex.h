#pragma once

#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace Crypto {

// Two hexadecimal digits (either case) per byte, for as many whole pairs as the text holds; a last
// single character is ignored. Nothing when any pair holds a character that is not a hex digit.
// The text is not trimmed: callers trim where surrounding white space is allowed.
std::optional<QByteArray> hexDecode(QByteArrayView text);
std::optional<QByteArray> hexDecode(QStringView text);

// Lowercase, two digits per byte.
QString hexEncode(const QByteArray& bytes);

} // namespace Crypto
