/*
 * Seals and opens whole buffers with AES-256-GCM through OpenSSL's EVP calls, and supplies random
 * bytes. Each call first checks the key and nonce sizes and that every length fits an int. It then
 * runs init, associated data, a single update and final on a fresh context that the unique_ptr
 * frees on every return. A failure comes back as an empty optional, fills the optional error text
 * and clears OpenSSL's error queue. The fetched cipher is shared by all calls through a
 * function-local static.
 */
#include "crypto/aes_gcm.h"

#include <cstring>
#include <limits>
#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace Crypto {
namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The cipher is fetched once: an implicit fetch on every init costs a provider lookup per call.
const EVP_CIPHER* aes256Gcm()
{
    // The static local is initialised once, and this is thread-safe. If the fetch fails, the
    // built-in cipher object is used instead.
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    return cipher ? cipher : EVP_aes_256_gcm();
}

// Always returns false, so a check can end with `return fail(...)`. Clearing the queue keeps this
// failure from showing up in a later, unrelated OpenSSL call.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    ERR_clear_error();
    return false;
}

auto* bytes(QByteArrayView a)
{
    return reinterpret_cast<const unsigned char*>(a.data());
}

// For example, a 16-byte key gives "key must be 32 bytes, got 16".
bool checkSizes(QByteArrayView key, QByteArrayView nonce, QString* error)
{
    if (key.size() != aesGcmKeySize)
        return fail(error, QStringLiteral("key must be %1 bytes, got %2").arg(aesGcmKeySize).arg(key.size()));
    if (nonce.size() != aesGcmNonceSize)
        return fail(error,
                    QStringLiteral("nonce must be %1 bytes, got %2").arg(aesGcmNonceSize).arg(nonce.size()));
    return true;
}

// EVP lengths are ints; anything larger cannot be passed in one update.
bool fitsInt(QByteArrayView a)
{
    // A view's size is a qsizetype, which is wider than int on 64-bit builds, so the EVP int
    // length parameters cannot take every size.
    return a.size() <= std::numeric_limits<int>::max();
}

} // namespace

std::optional<QByteArray> aesGcmDecrypt(QByteArrayView key, QByteArrayView nonce, QByteArrayView ciphertext,
                                        QByteArrayView tag, QByteArrayView associatedData, QString* error)
{
    if (!checkSizes(key, nonce, error))
        return std::nullopt;
    if (tag.size() != aesGcmTagSize) {
        fail(error, QStringLiteral("tag must be %1 bytes, got %2").arg(aesGcmTagSize).arg(tag.size()));
        return std::nullopt;
    }
    if (!fitsInt(ciphertext) || !fitsInt(associatedData)) {
        fail(error, QStringLiteral("input too large"));
        return std::nullopt;
    }

    // A new context per call means no cipher state carries over between calls.
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), aes256Gcm(), nullptr, bytes(key), bytes(nonce)) != 1) {
        fail(error, QStringLiteral("cipher initialisation failed"));
        return std::nullopt;
    }
    int len = 0;
    // Associated data goes in with a null output buffer; when it is empty the update is skipped,
    // since there is nothing to feed.
    if (!associatedData.isEmpty() &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(associatedData), int(associatedData.size())) != 1) {
        fail(error, QStringLiteral("associated data rejected"));
        return std::nullopt;
    }
    // GCM is a stream mode, so the plaintext has exactly the ciphertext's length and one buffer of
    // that size is enough.
    QByteArray plain(ciphertext.size(), Qt::Uninitialized);
    int written = 0;
    // An empty ciphertext skips the update, but the tag is still checked below.
    if (!ciphertext.isEmpty() &&
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &written,
                          bytes(ciphertext), int(ciphertext.size())) != 1) {
        fail(error, QStringLiteral("decryption failed"));
        return std::nullopt;
    }
    // The tag is only read by OpenSSL, but the control interface takes a non-const pointer.
    unsigned char tagCopy[aesGcmTagSize];
    std::memcpy(tagCopy, tag.data(), aesGcmTagSize);
    // The expected tag must be set before the final call, because that call compares it.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, aesGcmTagSize, tagCopy) != 1) {
        fail(error, QStringLiteral("tag rejected"));
        return std::nullopt;
    }
    int finalLen = 0;
    // Final writes after the bytes already written and adds none for GCM; a failure here means the
    // tag did not match.
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + written, &finalLen) !=
        1) {
        // Never hand out plaintext that failed authentication.
        plain.fill('\0');
        fail(error, QStringLiteral("authentication failed"));
        return std::nullopt;
    }
    // Trims the buffer to written plus finalLen, the count OpenSSL reported.
    plain.truncate(written + finalLen);
    return plain;
}

std::optional<AesGcmSealed> aesGcmEncrypt(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext,
                                          QByteArrayView associatedData, QString* error)
{
    if (!checkSizes(key, nonce, error))
        return std::nullopt;
    if (!fitsInt(plaintext) || !fitsInt(associatedData)) {
        fail(error, QStringLiteral("input too large"));
        return std::nullopt;
    }

    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), aes256Gcm(), nullptr, bytes(key), bytes(nonce)) != 1) {
        fail(error, QStringLiteral("cipher initialisation failed"));
        return std::nullopt;
    }
    int len = 0;
    if (!associatedData.isEmpty() &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(associatedData), int(associatedData.size())) != 1) {
        fail(error, QStringLiteral("associated data rejected"));
        return std::nullopt;
    }
    AesGcmSealed out;
    // The ciphertext has the plaintext's length, as with decryption.
    out.ciphertext = QByteArray(plaintext.size(), Qt::Uninitialized);
    int written = 0;
    // With an empty plaintext only the associated data is authenticated, and final still produces
    // a tag.
    if (!plaintext.isEmpty() &&
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.ciphertext.data()), &written,
                          bytes(plaintext), int(plaintext.size())) != 1) {
        fail(error, QStringLiteral("encryption failed"));
        return std::nullopt;
    }
    int finalLen = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.ciphertext.data()) + written,
                            &finalLen) != 1) {
        fail(error, QStringLiteral("encryption failed"));
        return std::nullopt;
    }
    out.ciphertext.truncate(written + finalLen);
    // The tag can be read only after the final call, which is why this step comes last.
    out.tag = QByteArray(aesGcmTagSize, Qt::Uninitialized);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, aesGcmTagSize, out.tag.data()) != 1) {
        fail(error, QStringLiteral("tag unavailable"));
        return std::nullopt;
    }
    return out;
}

// A count of zero skips the generator and gives an empty array, so an empty result means failure
// only when `count` was positive.
QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
        return {};
    return out;
}

} // namespace Crypto
