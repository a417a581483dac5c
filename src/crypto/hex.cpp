/*
 * Decodes hexadecimal text, given as bytes or as UTF-16, into raw bytes, and encodes bytes back as
 * lowercase hex. Both decoders share digit() and turn size/2 whole pairs into bytes.
 */
#include "crypto/hex.h"

namespace Crypto {
namespace {

// The value 0..15 of one hex digit in either case, or -1 for any other character.
int digit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

std::optional<QByteArray> decodeBytes(QByteArrayView text)
{
    const qsizetype pairs = text.size() / 2;
    QByteArray out(pairs, Qt::Uninitialized);
    for (qsizetype i = 0; i < pairs; ++i) {
        // The byte is read as unsigned first, so a byte of 0x80 or more becomes a code unit that
        // digit() rejects, not a negative value.
        const int hi = digit(char16_t(static_cast<unsigned char>(text[2 * i])));
        const int lo = digit(char16_t(static_cast<unsigned char>(text[2 * i + 1])));
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // The first digit of a pair is the high nibble: "a3" gives 10 << 4 | 3 = 0xA3.
        out[i] = char(hi << 4 | lo);
    }
    return out;
}

} // namespace

std::optional<QByteArray> hexDecode(QByteArrayView text)
{
    return decodeBytes(text);
}

std::optional<QByteArray> hexDecode(QStringView text)
{
    const qsizetype pairs = text.size() / 2;
    QByteArray out(pairs, Qt::Uninitialized);
    for (qsizetype i = 0; i < pairs; ++i) {
        const int hi = digit(text[2 * i].unicode());
        const int lo = digit(text[2 * i + 1].unicode());
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out[i] = char(hi << 4 | lo);
    }
    return out;
}

QString hexEncode(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace Crypto
