#pragma once

#include <optional>
#include <QByteArray>

// Ed25519 (pure, RFC 8032) through OpenSSL's EVP interface. Keys are raw: a 32-byte public key and a
// 32-byte private seed. None of these functions throws.
namespace Crypto {

inline constexpr int ed25519PublicKeySize = 32;
inline constexpr int ed25519SeedSize = 32;
inline constexpr int ed25519SignatureSize = 64;

// True only when `signature` is a valid signature of `message` under `publicKey`; false for keys or
// signatures of the wrong size and for any OpenSSL failure.
bool ed25519Verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);

// Signing and key handling serve the developer tools and tests; the client itself only verifies.
std::optional<QByteArray> ed25519Sign(const QByteArray& seed, const QByteArray& message);
std::optional<QByteArray> ed25519PublicKeyFromSeed(const QByteArray& seed);
// A new random seed; nothing when the generator fails.
std::optional<QByteArray> ed25519GenerateSeed();
// The private key as unencrypted PKCS#8 PEM text, and back.
std::optional<QByteArray> ed25519SeedToPem(const QByteArray& seed);
std::optional<QByteArray> ed25519SeedFromPem(const QByteArray& pem);

} // namespace Crypto
