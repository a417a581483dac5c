#pragma once

#include <QByteArray>
#include <QString>

namespace Crypto {

// The 32-byte SHA-256 digest of `data`.
QByteArray sha256(const QByteArray& data);
// The same digest as 64 lowercase hexadecimal digits.
QString sha256Hex(const QByteArray& data);

} // namespace Crypto
