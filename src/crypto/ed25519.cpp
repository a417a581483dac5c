/*
 * Signs, verifies and converts Ed25519 keys through OpenSSL's EVP_PKEY interface. The caller keeps
 * the raw private seed rather than a key object, so each private-key operation first rebuilds the
 * key from that seed. Each function frees its OpenSSL objects through unique_ptr. Verify clears
 * the thread's error queue on every exit, and the other functions clear it on failure. A wrong
 * size or any failed OpenSSL call gives false or an empty optional, and PEM conversion goes
 * through memory BIOs.
 */
#include "crypto/ed25519.h"

#include <memory>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

namespace Crypto {
namespace {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

auto* bytes(const QByteArray& a)
{
    return reinterpret_cast<const unsigned char*>(a.constData());
}

PKey privateKey(const QByteArray& seed)
{
    // A seed of the wrong size yields a null key without calling OpenSSL, so callers need only
    // test for null.
    if (seed.size() != ed25519SeedSize)
        return PKey(nullptr, &EVP_PKEY_free);
    return PKey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes(seed), size_t(seed.size())),
                &EVP_PKEY_free);
}

// OpenSSL leaves failures on its per-thread error queue; drop them so they never surface later in
// an unrelated caller.
template <typename T> T clearErrors(T value)
{
    ERR_clear_error();
    return value;
}

} // namespace

bool ed25519Verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature)
{
    if (publicKey.size() != ed25519PublicKeySize || signature.size() != ed25519SignatureSize)
        return false;
    PKey key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), size_t(publicKey.size())),
        &EVP_PKEY_free);
    if (!key)
        return clearErrors(false);
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 signs the message itself, so no digest is named; the one-shot EVP_DigestVerify call
    // is used because Ed25519 takes no streamed updates.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return clearErrors(false);
    const int rc = EVP_DigestVerify(ctx.get(), bytes(signature), size_t(signature.size()), bytes(message),
                                    size_t(message.size()));
    // Only 1 counts as valid: 0 (a bad signature) and a negative value (an error) both give false.
    return clearErrors(rc == 1);
}

std::optional<QByteArray> ed25519Sign(const QByteArray& seed, const QByteArray& message)
{
    PKey key = privateKey(seed);
    if (!key)
        return clearErrors(std::optional<QByteArray>());
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return clearErrors(std::optional<QByteArray>());
    QByteArray signature(ed25519SignatureSize, Qt::Uninitialized);
    // `len` goes in as the buffer size and comes back as the number of bytes written; any length
    // other than the signature size is refused.
    size_t len = size_t(signature.size());
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &len, bytes(message),
                       size_t(message.size())) != 1 ||
        len != size_t(ed25519SignatureSize))
        return clearErrors(std::optional<QByteArray>());
    return signature;
}

std::optional<QByteArray> ed25519PublicKeyFromSeed(const QByteArray& seed)
{
    PKey key = privateKey(seed);
    if (!key)
        return clearErrors(std::optional<QByteArray>());
    QByteArray pub(ed25519PublicKeySize, Qt::Uninitialized);
    size_t len = size_t(pub.size());
    // The same in-and-out use of `len` applies here; a key that reports any other length is
    // refused.
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(pub.data()), &len) != 1 ||
        len != size_t(ed25519PublicKeySize))
        return clearErrors(std::optional<QByteArray>());
    return pub;
}

std::optional<QByteArray> ed25519GenerateSeed()
{
    QByteArray seed(ed25519SeedSize, Qt::Uninitialized);
    // The seed is simply fresh random bytes, since any value of the right size is a valid Ed25519
    // private key.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(seed.data()), int(seed.size())) != 1)
        return clearErrors(std::optional<QByteArray>());
    return seed;
}

std::optional<QByteArray> ed25519SeedToPem(const QByteArray& seed)
{
    PKey key = privateKey(seed);
    Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
    // Writes the key unencrypted, with no cipher and no password, as PKCS#8 PEM.
    if (!key || !bio ||
        PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return clearErrors(std::optional<QByteArray>());
    char* data = nullptr;
    // This points into the BIO's own buffer, so the bytes are copied into the QByteArray before
    // the BIO is freed.
    const long len = BIO_get_mem_data(bio.get(), &data);
    if (len <= 0 || !data)
        return clearErrors(std::optional<QByteArray>());
    return QByteArray(data, int(len));
}

std::optional<QByteArray> ed25519SeedFromPem(const QByteArray& pem)
{
    // A read-only memory BIO reads the caller's bytes in place, without copying them.
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
    if (!bio)
        return clearErrors(std::optional<QByteArray>());
    // No password callback: an encrypted key is refused rather than prompting on the terminal.
    PKey key(PEM_read_bio_PrivateKey(
                 bio.get(), nullptr, [](char*, int, int, void*) { return 0; }, nullptr),
             &EVP_PKEY_free);
    // Any other key type a PEM may hold, such as RSA or EC, is refused.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        return clearErrors(std::optional<QByteArray>());
    QByteArray seed(ed25519SeedSize, Qt::Uninitialized);
    size_t len = size_t(seed.size());
    // The raw private key of an Ed25519 key is its seed, so this gives back what ed25519SeedToPem
    // was given.
    if (EVP_PKEY_get_raw_private_key(key.get(), reinterpret_cast<unsigned char*>(seed.data()), &len) != 1 ||
        len != size_t(ed25519SeedSize))
        return clearErrors(std::optional<QByteArray>());
    return seed;
}

} // namespace Crypto
