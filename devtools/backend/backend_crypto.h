#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Thin OpenSSL wrappers used by the backend stand-in: random bytes, digests, MACs, the password KDF,
// Ed25519 signing, JWT (HS256) and TOTP (RFC 6238).
namespace BackendCrypto {

QByteArray randomBytes(int count);
QString randomHex(int byteCount);

QByteArray base64UrlEncode(const QByteArray& data);            // URL-safe alphabet, no padding
bool base64UrlDecode(const QByteArray& text, QByteArray* out); // padding optional; false on bad input

QByteArray sha256(const QByteArray& data);
QString sha256Hex(const QByteArray& data);

enum class Digest { Sha1, Sha256, Sha512 };
QByteArray hmac(Digest digest, const QByteArray& key, const QByteArray& data);

// Constant-time comparison of two byte strings (length is not secret).
bool equalConstantTime(const QByteArray& a, const QByteArray& b);

// Salted PBKDF2-HMAC-SHA256. The stored form carries its own parameters:
// "pbkdf2-sha256$<iterations>$<salt b64>$<hash b64>".
inline constexpr int kDefaultPasswordIterations = 120000;
QString hashPassword(const QString& password, int iterations = kDefaultPasswordIterations);
bool verifyPassword(const QString& password, const QString& stored);

// Ed25519 key pair used to sign device secrets.
class SigningKey {
public:
    ~SigningKey();
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    // Loads a PKCS#8 PEM private key; null and *error set when the file is unusable or not Ed25519.
    static std::unique_ptr<SigningKey> loadPem(const QString& path, QString* error);
    QByteArray sign(const QByteArray& message) const;
    QByteArray publicKey() const; // 32 raw bytes
    bool verify(const QByteArray& message, const QByteArray& signature) const;

private:
    explicit SigningKey(void* pkey)
        : m_pkey(pkey)
    {}
    void* m_pkey; // EVP_PKEY*
};

// Verifies an Ed25519 signature with a raw 32-byte public key.
bool ed25519Verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);

// HS256 JSON Web Tokens.
QByteArray jwtSign(const QByteArray& claimsJson, const QByteArray& secret);
// Checks the header and signature; on success *claimsJson holds the decoded claims part.
bool jwtVerify(const QByteArray& token, const QByteArray& secret, QByteArray* claimsJson);

// RFC 4648 base32 without padding (authenticator secrets).
QString base32Encode(const QByteArray& data);
bool base32Decode(const QString& text, QByteArray* out);

// RFC 6238 TOTP: the HOTP value of the time step floor((unixTime) / step) with the given digits.
QString totp(const QByteArray& key, qint64 unixTime, int digits = 6, int step = 30,
             Digest digest = Digest::Sha1);
// HOTP (RFC 4226) for one counter value.
QString hotp(const QByteArray& key, quint64 counter, int digits, Digest digest);

} // namespace BackendCrypto
