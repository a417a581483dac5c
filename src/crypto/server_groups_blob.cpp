/*
 * Builds and opens the AES-GCM-sealed, versioned container laid out in the header. seal writes the
 * magic and the big-endian version, encrypts under that 8-byte header as associated data, and
 * appends nonce, ciphertext and tag. open checks the magic and size, slices the same fields back
 * out and authenticates the header along with the ciphertext.
 */
#include "crypto/server_groups_blob.h"

#include "crypto/aes_gcm.h"

#include <QtEndian>

namespace Crypto::ServerGroupsBlob {

bool isBlob(const QByteArray& data)
{
    return data.size() >= headerSize && data.startsWith(magic);
}

quint32 version(const QByteArray& data)
{
    // Reads bytes 4..7 with no size check, which is why isBlob must hold first.
    return qFromBigEndian<quint32>(data.constData() + 4);
}

std::optional<Opened> open(const QByteArray& key, const QByteArray& data, QString* error)
{
    if (!isBlob(data)) {
        if (error)
            *error = QStringLiteral("not a server-groups blob");
        return std::nullopt;
    }
    // Passing isBlob only guarantees 8 bytes; a nonce and a tag need 28 more.
    if (data.size() < minimumSize) {
        if (error)
            *error = QStringLiteral("blob too short: %1 bytes, need at least %2")
                         .arg(data.size())
                         .arg(minimumSize);
        return std::nullopt;
    }
    // Views into the blob: a large list is decrypted without copying it first.
    const QByteArrayView all(data);
    const QByteArrayView header = all.first(headerSize);
    const QByteArrayView nonce = all.sliced(headerSize, aesGcmNonceSize);
    const qsizetype cipherStart = headerSize + aesGcmNonceSize;
    // The ciphertext is whatever lies between nonce and tag; a blob of exactly minimumSize (36
    // bytes) has an empty one.
    const QByteArrayView ciphertext = all.sliced(cipherStart, all.size() - cipherStart - aesGcmTagSize);
    const QByteArrayView tag = all.last(aesGcmTagSize);
    auto plain = aesGcmDecrypt(key, nonce, ciphertext, tag, header, error);
    if (!plain)
        return std::nullopt;
    return Opened{version(data), std::move(*plain)};
}

std::optional<QByteArray> seal(const QByteArray& key, quint32 version, const QByteArray& plaintext,
                               const QByteArray& nonce, QString* error)
{
    // An empty nonce selects a fresh random one of aesGcmNonceSize bytes; a given nonce is used
    // unchanged.
    const QByteArray iv = nonce.isEmpty() ? randomBytes(aesGcmNonceSize) : nonce;
    QByteArray header(magic, 4);
    // Grows the 4 magic bytes to headerSize so the version can be written into bytes 4..7.
    header.resize(headerSize);
    qToBigEndian<quint32>(version, header.data() + 4);
    auto sealed = aesGcmEncrypt(key, iv, plaintext, header, error);
    if (!sealed)
        return std::nullopt;
    return header + iv + sealed->ciphertext + sealed->tag;
}

} // namespace Crypto::ServerGroupsBlob
