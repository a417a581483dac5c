#pragma once

#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// AES-256-GCM through OpenSSL's EVP interface, with a 12-byte nonce and a 16-byte tag.
namespace Crypto {

inline constexpr int aesGcmKeySize = 32;
inline constexpr int aesGcmNonceSize = 12;
inline constexpr int aesGcmTagSize = 16;

struct AesGcmSealed {
    QByteArray ciphertext;
    QByteArray tag;
};

// Decrypts and authenticates `ciphertext` (which may be empty) together with `associatedData`.
// Yields nothing when the key, nonce or tag has the wrong size or authentication fails; `error`
// (if given) then says why. Never throws.
std::optional<QByteArray> aesGcmDecrypt(QByteArrayView key, QByteArrayView nonce, QByteArrayView ciphertext,
                                        QByteArrayView tag, QByteArrayView associatedData,
                                        QString* error = nullptr);

// Encrypts `plaintext`. The caller must never reuse a nonce with the same key: pass
// `randomBytes(aesGcmNonceSize)` unless a test needs a fixed one.
std::optional<AesGcmSealed> aesGcmEncrypt(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext,
                                          QByteArrayView associatedData, QString* error = nullptr);

// `count` bytes from OpenSSL's CSPRNG; empty when the generator fails.
QByteArray randomBytes(int count);

} // namespace Crypto
