/*
 * Decodes URL-safe Base64 by hand, one six-bit value at a time, with strict checks on the alphabet
 * and the padding. Encoding goes through QByteArray's own Base64 support. The string overload
 * narrows the text to ASCII and hands it to the byte overload.
 */
#include "crypto/base64url.h"

namespace Crypto {
namespace {

int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '-')
        return 62;
    if (c == '_')
        return 63;
    return -1;
}

} // namespace

std::optional<QByteArray> base64UrlDecode(QByteArrayView text)
{
    qsizetype dataLen = text.size();
    // Only trailing "=" are stripped; an "=" left earlier fails later in sextet.
    while (dataLen > 0 && text[dataLen - 1] == '=')
        --dataLen;
    const qsizetype padding = text.size() - dataLen;
    const qsizetype rest = dataLen % 4;
    // A single character left over carries only 6 bits, which is less than one byte.
    if (rest == 1)
        return std::nullopt;
    const qsizetype needed = rest == 0 ? 0 : 4 - rest;
    // "YQ===" has 2 data characters, so it needs 2 padding characters; it has 3, so it yields
    // nothing.
    if (padding > needed)
        return std::nullopt;

    QByteArray out;
    out.reserve(dataLen / 4 * 3 + 2);
    quint32 acc = 0;
    int bits = 0;
    for (qsizetype i = 0; i < dataLen; ++i) {
        const int v = sextet(text[i]);
        if (v < 0)
            return std::nullopt;
        acc = (acc << 6) | quint32(v);
        bits += 6;
        // Every 8 bits gathered yield one byte, and old bits shift out of the 32-bit accumulator
        // unread. The leftover bits at the end, 4 for "YQ", are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.append(char((acc >> bits) & 0xff));
        }
    }
    return out;
}

std::optional<QByteArray> base64UrlDecode(QStringView text)
{
    QByteArray ascii;
    ascii.reserve(text.size());
    for (const QChar c : text) {
        // Any character above ASCII fails here, before the byte overload sees the text.
        if (c.unicode() > 0x7f)
            return std::nullopt;
        ascii.append(char(c.unicode()));
    }
    return base64UrlDecode(QByteArrayView(ascii));
}

QByteArray base64UrlEncode(const QByteArray& data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace Crypto
