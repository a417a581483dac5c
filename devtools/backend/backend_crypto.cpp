/*
 * Wraps OpenSSL for the backend's primitives: random bytes, SHA-256, HMAC, PBKDF2 password hashes,
 * Ed25519 signing and verification, HS256 JWTs, base32 and HOTP/TOTP codes. On failure these
 * functions return an empty array or false rather than throwing; randomBytes instead stops the
 * process. They build on one another: jwtSign, jwtVerify and hotp use hmac; verifyPassword uses
 * pbkdf2 and equalConstantTime; SigningKey::verify goes through ed25519Verify with the key's own
 * raw public key.
 */
#include "backend_crypto.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstring>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

namespace BackendCrypto {

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    // A count of zero returns an empty array without calling OpenSSL.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
        qFatal("RAND_bytes failed"); // no safe way to go on without randomness
    return out;
}

QString randomHex(int byteCount)
{
    return QString::fromLatin1(randomBytes(byteCount).toHex());
}

QByteArray base64UrlEncode(const QByteArray& data)
{
    // Uses the URL alphabet without '=' padding, so 32 bytes encode to 43 characters.
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool base64UrlDecode(const QByteArray& text, QByteArray* out)
{
    // The abort flag makes any character outside the alphabet a failure instead of being silently
    // skipped.
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding |
                                                           QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    *out = *result;
    return true;
}

QByteArray sha256(const QByteArray& data)
{
    QByteArray out(32, Qt::Uninitialized);
    unsigned int len = 0;
    EVP_Digest(data.constData(), size_t(data.size()), reinterpret_cast<unsigned char*>(out.data()), &len,
               EVP_sha256(), nullptr);
    return out;
}

QString sha256Hex(const QByteArray& data)
{
    return QString::fromLatin1(sha256(data).toHex());
}

static const EVP_MD* mdFor(Digest digest)
{
    switch (digest) {
    case Digest::Sha1:
        return EVP_sha1();
    case Digest::Sha256:
        return EVP_sha256();
    case Digest::Sha512:
        return EVP_sha512();
    }
    // Reached only for a value outside the three enumerators, which then hashes with SHA-256.
    return EVP_sha256();
}

QByteArray hmac(Digest digest, const QByteArray& key, const QByteArray& data)
{
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int len = 0;
    HMAC(mdFor(digest), key.constData(), int(key.size()),
         reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()),
         reinterpret_cast<unsigned char*>(out.data()), &len);
    // The buffer is trimmed to the real MAC length: 20 bytes for SHA-1, 32 for SHA-256, 64 for
    // SHA-512.
    out.truncate(int(len));
    return out;
}

bool equalConstantTime(const QByteArray& a, const QByteArray& b)
{
    // Different sizes fail at once. For equal sizes, CRYPTO_memcmp takes the same time wherever
    // the bytes differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

static QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations)
{
    // Derives a 32-byte key and returns an empty array if OpenSSL fails.
    QByteArray out(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        return {};
    return out;
}

QString hashPassword(const QString& password, int iterations)
{
    const QByteArray salt = randomBytes(16);
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, iterations);
    // Stored as "pbkdf2-sha256$iterations$salt$hash" with standard base64. A fresh 16-byte salt
    // makes each call's result differ, even for the same password.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool verifyPassword(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Anything other than exactly four '$'-separated fields with this scheme name fails.
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // Bounding iterations to 1..10,000,000 limits the work a stored value can demand.
    if (!ok || iterations < 1 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    const QByteArray actual = pbkdf2(password.toUtf8(), salt, iterations);
    // An empty derivation, meaning PBKDF2 failed, never matches.
    return !actual.isEmpty() && equalConstantTime(actual, expected);
}

// ---- Ed25519 ----

SigningKey::~SigningKey()
{
    EVP_PKEY_free(static_cast<EVP_PKEY*>(m_pkey));
}

// Accepts only an Ed25519 private key. On any failure it sets error and returns null; the caller
// owns the returned key.
std::unique_ptr<SigningKey> SigningKey::loadPem(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return nullptr;
    }
    const QByteArray pem = file.readAll();
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    EVP_PKEY* pkey = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!pkey) {
        *error = QStringLiteral("%1 is not a PEM private key").arg(path);
        return nullptr;
    }
    if (EVP_PKEY_id(pkey) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(pkey);
        *error = QStringLiteral("%1 is not an Ed25519 key").arg(path);
        return nullptr;
    }
    return std::unique_ptr<SigningKey>(new SigningKey(pkey));
}

QByteArray SigningKey::sign(const QByteArray& message) const
{
    QByteArray sig(64, Qt::Uninitialized);
    size_t len = size_t(sig.size());
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // The digest is passed as null and the one-shot DigestSign call is used, as Ed25519 requires.
    // The result is 64 bytes, or empty on failure.
    const bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(m_pkey)) == 1 &&
                    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                                   reinterpret_cast<const unsigned char*>(message.constData()),
                                   size_t(message.size())) == 1;
    EVP_MD_CTX_free(ctx);
    return ok ? sig.left(int(len)) : QByteArray();
}

QByteArray SigningKey::publicKey() const
{
    QByteArray out(32, Qt::Uninitialized);
    size_t len = size_t(out.size());
    // On failure this returns empty, and ed25519Verify then rejects it because it is not 32 bytes.
    if (EVP_PKEY_get_raw_public_key(static_cast<EVP_PKEY*>(m_pkey),
                                    reinterpret_cast<unsigned char*>(out.data()), &len) != 1)
        return {};
    return out.left(int(len));
}

bool SigningKey::verify(const QByteArray& message, const QByteArray& signature) const
{
    return ed25519Verify(publicKey(), message, signature);
}

bool ed25519Verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature)
{
    // Wrong-sized keys or signatures are rejected before any OpenSSL object is made.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()), 32);
    if (!pkey)
        return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ok = EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
                    EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.constData()), 64,
                                     reinterpret_cast<const unsigned char*>(message.constData()),
                                     size_t(message.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(pkey);
    return ok;
}

// ---- JWT ----

static const QByteArray kJwtHeader = base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");

QByteArray jwtSign(const QByteArray& claimsJson, const QByteArray& secret)
{
    // The signing input is the fixed encoded header, a dot and the encoded claims; the MAC over it
    // becomes the third part.
    const QByteArray signingInput = kJwtHeader + '.' + base64UrlEncode(claimsJson);
    return signingInput + '.' + base64UrlEncode(hmac(Digest::Sha256, secret, signingInput));
}

bool jwtVerify(const QByteArray& token, const QByteArray& secret, QByteArray* claimsJson)
{
    const QList<QByteArray> parts = token.split('.');
    // A token must have exactly three dot-separated parts, each valid base64url.
    if (parts.size() != 3)
        return false;
    QByteArray header, claims, signature;
    if (!base64UrlDecode(parts[0], &header) || !base64UrlDecode(parts[1], &claims) ||
        !base64UrlDecode(parts[2], &signature))
        return false;
    // The MAC is recomputed over the header and claims exactly as received, so re-encoding
    // differences also fail.
    const QByteArray expected = hmac(Digest::Sha256, secret, parts[0] + '.' + parts[1]);
    if (!equalConstantTime(signature, expected))
        return false;
    // Only HS256 is ever issued; refuse anything else (for example "none").
    const QJsonObject h = QJsonDocument::fromJson(header).object();
    if (h.value(QStringLiteral("alg")).toString() != QLatin1String("HS256"))
        return false;
    *claimsJson = claims;
    return true;
}

// ---- base32 ----

static const char kBase32Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

QString base32Encode(const QByteArray& data)
{
    QString out;
    quint32 buffer = 0;
    int bits = 0;
    for (const char c : data) {
        // The buffer may overflow past 32 bits, but only its low bits are read. Each 8 input bits
        // yield one or more 5-bit characters, so 10 bytes give 16 characters.
        buffer = (buffer << 8) | quint8(c);
        bits += 8;
        while (bits >= 5) {
            out += QLatin1Char(kBase32Alphabet[(buffer >> (bits - 5)) & 31]);
            bits -= 5;
        }
    }
    if (bits > 0)
        out += QLatin1Char(kBase32Alphabet[(buffer << (5 - bits)) & 31]);
    return out;
}

bool base32Decode(const QString& text, QByteArray* out)
{
    QByteArray result;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar ch : text) {
        // Decoding ignores case. A character with no Latin-1 form becomes 0, which the next line
        // rejects so that strchr cannot match the string terminator.
        const char c = char(ch.toUpper().toLatin1());
        // '=' padding and spaces are skipped, so grouped or padded secrets decode.
        if (c == '=' || c == ' ')
            continue;
        const char* pos = c ? std::strchr(kBase32Alphabet, c) : nullptr;
        if (!pos)
            return false;
        buffer = (buffer << 5) | quint32(pos - kBase32Alphabet);
        bits += 5;
        // Each full 8 bits yields a byte, and leftover bits under 8 are dropped, so 16 characters
        // give 80 bits, or 10 bytes.
        if (bits >= 8) {
            result += char((buffer >> (bits - 8)) & 0xff);
            bits -= 8;
        }
    }
    *out = result;
    return true;
}

// ---- HOTP / TOTP ----

QString hotp(const QByteArray& key, quint64 counter, int digits, Digest digest)
{
    // The counter is written big-endian into 8 bytes, most significant byte first.
    QByteArray message(8, '\0');
    for (int i = 7; i >= 0; --i) {
        message[i] = char(counter & 0xff);
        counter >>= 8;
    }
    const QByteArray mac = hmac(digest, key, message);
    // The low 4 bits of the last MAC byte pick an offset from 0 to 15. The four bytes from there,
    // with the top bit cleared, form a 31-bit number.
    const int offset = quint8(mac.at(mac.size() - 1)) & 0x0f;
    const quint32 binary = (quint32(quint8(mac.at(offset)) & 0x7f) << 24) |
                           (quint32(quint8(mac.at(offset + 1))) << 16) |
                           (quint32(quint8(mac.at(offset + 2))) << 8) | quint32(quint8(mac.at(offset + 3)));
    quint64 modulus = 1;
    for (int i = 0; i < digits; ++i)
        modulus *= 10;
    // The number is reduced modulo 10^digits and left-padded with zeros: with 6 digits, 1234567
    // gives "234567" and 42 gives "000042".
    return QStringLiteral("%1").arg(quint64(binary) % modulus, digits, 10, QLatin1Char('0'));
}

QString totp(const QByteArray& key, qint64 unixTime, int digits, int step, Digest digest)
{
    // The counter is the time divided by step, so with step 30, times 30 to 59 share counter 1.
    // Negative times clamp to counter 0.
    const quint64 counter = unixTime < 0 ? 0 : quint64(unixTime) / quint64(step);
    return hotp(key, counter, digits, digest);
}

} // namespace BackendCrypto
