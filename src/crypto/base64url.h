#pragma once

#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

// Base64 with the URL-safe alphabet ("-" and "_"), as RFC 4648 section 5 defines it.
namespace Crypto {

// Decodes URL-safe Base64 whose padding may be left out, given in full or given in part ("YQ", "YQ=",
// "YQ==" all decode to "a"). Nothing for characters outside the alphabet (including "+", "/" and
// white space), "=" anywhere but at the end, more "=" than the length needs, or a length that leaves
// a single character in the last group. Unused low bits of the last character are not checked.
std::optional<QByteArray> base64UrlDecode(QByteArrayView text);
std::optional<QByteArray> base64UrlDecode(QStringView text);

// URL-safe alphabet, no padding.
QByteArray base64UrlEncode(const QByteArray& data);

} // namespace Crypto
