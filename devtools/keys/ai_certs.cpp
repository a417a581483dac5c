/*
 * Builds a private certificate authority and the server certificates it signs, using OpenSSL, and
 * moves every key and certificate in and out as PEM bytes. Helpers in the unnamed namespace do
 * three jobs: they wrap OpenSSL handles in unique_ptr with Free so each early return releases
 * them; they convert between PEM and handles through memory BIOs; and newCert fills in the parts
 * shared by all certificates (serial, validity, public key, subject CN). makeCa and caCertForKey
 * both end in signedCaCert, which self-signs. issueServerCert parses the CA back from PEM, signs a
 * fresh P-256 key with it and returns both as PEM. dhParameters stands apart and only serialises a
 * named group.
 */
#include "ai_certs.h"

#include <memory>
#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <QHostAddress>
#include <QRegularExpression>

namespace AiCerts {
namespace {

// One deleter with an overload per OpenSSL type, so each smart pointer alias below calls the
// matching free function; EVP_PKEY_CTX has no alias and is spelled out in dhParameters.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Free>;
using CertPtr = std::unique_ptr<X509, Free>;
using BioPtr = std::unique_ptr<BIO, Free>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Free>;

// Turns day counts into the second offsets that X509_gmtime_adj takes: 30 days gives 2592000.
constexpr long secondsPerDay = 86400;

// Copies the memory BIO's contents out, because the BIO still owns its buffer and the BioPtr frees
// it when the caller returns.
QByteArray bioBytes(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

// Writes the key with no cipher and no passphrase callback, the unencrypted form that keyFromPem
// reads back without a password.
std::optional<QByteArray> keyToPem(EVP_PKEY* key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return std::nullopt;
    return bioBytes(bio.get());
}

std::optional<QByteArray> certToPem(X509* cert)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1)
        return std::nullopt;
    return bioBytes(bio.get());
}

// Returns null both when the BIO cannot be made and when the text is not a PEM private key;
// callers turn that null into their own error text.
KeyPtr keyFromPem(const QByteArray& pem)
{
    BioPtr bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    return KeyPtr(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

CertPtr certFromPem(const QByteArray& pem)
{
    BioPtr bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    return CertPtr(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

// Builds one X.509 v3 extension from its OpenSSL config-string form and appends it to cert. The
// issuer goes into the context so values such as keyid:always and hash can read key identifiers.
// No config database is set, so values that refer to config sections cannot be used.
bool addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    // X509_add_ext stores a copy, so ExtPtr frees this one whether adding succeeds or not.
    ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

// A certificate with a random serial, the given validity window (seconds from now) and subject CN.
CertPtr newCert(EVP_PKEY* publicKey, const QString& commonName, long notBeforeOffset, long notAfterOffset)
{
    CertPtr cert(X509_new());
    // Version value 2 means X.509 v3, which the extensions added later need.
    if (!cert || X509_set_version(cert.get(), 2) != 1)
        return nullptr;
    quint64 serial = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial) != 1)
        return nullptr;
    // Clearing the top bit keeps the 64-bit serial positive as an ASN.1 INTEGER, and the OR with 1
    // below keeps it non-zero.
    serial &= 0x7fffffffffffffffULL; // positive
    // Validity is relative to the moment of the call: an offset of -86400 puts the start one day
    // back.
    if (ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert.get()), serial | 1) != 1 ||
        !X509_gmtime_adj(X509_getm_notBefore(cert.get()), notBeforeOffset) ||
        !X509_gmtime_adj(X509_getm_notAfter(cert.get()), notAfterOffset) ||
        X509_set_pubkey(cert.get(), publicKey) != 1)
        return nullptr;
    // The subject holds only a UTF-8 CN; for a server certificate that is the address or host name
    // itself.
    const QByteArray cn = commonName.toUtf8();
    X509_NAME* name = X509_get_subject_name(cert.get());
    if (X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(cn.constData()), int(cn.size()), -1,
                                   0) != 1)
        return nullptr;
    return cert;
}

// Makes a self-signed CA certificate: the issuer name equals the subject and the key signs its own
// certificate. pathlen:0 lets it sign end-entity certificates but no intermediate CA.
std::optional<QByteArray> signedCaCert(EVP_PKEY* key, const QString& commonName, int days, QString* error)
{
    // A fixed start, so the same key gives the same subject and window on every run of a build.
    CertPtr cert = newCert(key, commonName, -secondsPerDay, long(days) * secondsPerDay);
    // The subject key identifier added here is what the keyid:always extension in issueServerCert
    // copies from this CA.
    if (!cert || X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get())) != 1 ||
        !addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") ||
        !addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash") ||
        X509_sign(cert.get(), key, EVP_sha256()) <= 0) {
        *error = QStringLiteral("cannot build the CA certificate");
        return std::nullopt;
    }
    return certToPem(cert.get());
}

} // namespace

// A fresh P-256 key is made on each call, so every call yields a new CA; the key PEM and the
// certificate PEM must both exist or nothing is returned.
std::optional<KeyAndCert> makeCa(const QString& commonName, int days, QString* error)
{
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) {
        *error = QStringLiteral("cannot generate the CA key");
        return std::nullopt;
    }
    const auto keyPem = keyToPem(key.get());
    const auto certPem = signedCaCert(key.get(), commonName, days, error);
    if (!keyPem || !certPem)
        return std::nullopt;
    return KeyAndCert{*keyPem, *certPem};
}

// Rebuilds a certificate for a stored CA key. The serial and the validity window are new each
// time, so only the subject, the key and the extensions match an earlier certificate.
std::optional<QByteArray> caCertForKey(const QByteArray& caKeyPem, const QString& commonName, int days,
                                       QString* error)
{
    KeyPtr key = keyFromPem(caKeyPem);
    if (!key) {
        *error = QStringLiteral("the CA key is not a PEM private key");
        return std::nullopt;
    }
    return signedCaCert(key.get(), commonName, days, error);
}

std::optional<KeyAndCert> issueServerCert(const KeyAndCert& ca, const QString& ip, int days, QString* error,
                                          bool withAltName)
{
    // Accepts dot-separated labels of letters, digits and inner hyphens, such as
    // vless.zembrio.test; label and total lengths are not checked. Being static, the pattern is
    // compiled once.
    static const QRegularExpression hostName(QStringLiteral(
        "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    // Text that parses as an IP address goes into an IP: alternative name; anything else must pass
    // the host-name pattern and goes into a DNS: one.
    const bool isAddress = !QHostAddress(ip).isNull();
    if (!isAddress && !hostName.match(ip).hasMatch()) {
        *error = QStringLiteral("%1 is neither an IP address nor a host name").arg(ip);
        return std::nullopt;
    }
    // Both CA halves are parsed from PEM again on each call, and nothing checks that the key
    // matches the certificate.
    KeyPtr caKey = keyFromPem(ca.keyPem);
    CertPtr caCert = certFromPem(ca.certPem);
    if (!caKey || !caCert) {
        *error = QStringLiteral("the CA key or certificate cannot be read");
        return std::nullopt;
    }
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) {
        *error = QStringLiteral("cannot generate the server key");
        return std::nullopt;
    }
    // An expired certificate (days < 0) was valid for a day, ending |days| days ago.
    const long notAfter = long(days) * secondsPerDay;
    // With days = 30 the window runs from one hour ago to 30 days ahead. With days = -2 it runs
    // from 3 days ago to 2 days ago, so the certificate has already expired.
    const long notBefore = days < 0 ? notAfter - secondsPerDay : -3600;
    CertPtr cert = newCert(key.get(), ip, notBefore, notAfter);
    const QByteArray san = (isAddress ? "IP:" : "DNS:") + ip.toLatin1();
    // The issuer name is copied from the CA's subject so that chain building can match the two.
    // Each extension gets caCert as its issuer, so that keyid:always can copy the CA's subject key
    // identifier.
    if (!cert || X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert.get())) != 1 ||
        !addExtension(cert.get(), caCert.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !addExtension(cert.get(), caCert.get(), NID_key_usage, "critical,digitalSignature") ||
        !addExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth") ||
        (withAltName && !addExtension(cert.get(), caCert.get(), NID_subject_alt_name, san.constData())) ||
        !addExtension(cert.get(), caCert.get(), NID_authority_key_identifier, "keyid:always") ||
        X509_sign(cert.get(), caKey.get(), EVP_sha256()) <= 0) {
        *error = QStringLiteral("cannot build the server certificate");
        return std::nullopt;
    }
    const auto keyPem = keyToPem(key.get());
    const auto certPem = certToPem(cert.get());
    if (!keyPem || !certPem) {
        *error = QStringLiteral("cannot write the server certificate");
        return std::nullopt;
    }
    return KeyAndCert{*keyPem, *certPem};
}

// Serialises the named ffdhe2048 group rather than generating new primes. On failure it returns an
// empty string and sets error.
QString dhParameters(QString* error)
{
    std::unique_ptr<EVP_PKEY_CTX, Free> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr));
    // This is a writable array because OSSL_PARAM_construct_utf8_string takes a non-const char*. A
    // size of 0 lets OpenSSL take the string's own length.
    char group[] = "ffdhe2048";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
                                 OSSL_PARAM_construct_end()};
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_paramgen_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_params(ctx.get(), params) <= 0 ||
        EVP_PKEY_paramgen(ctx.get(), &raw) <= 0) {
        *error = QStringLiteral("cannot make DH parameters");
        return {};
    }
    // Owned from here on, so the key is freed on the write-failure path as well.
    KeyPtr key(raw);
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_Parameters(bio.get(), key.get()) != 1) {
        *error = QStringLiteral("cannot write DH parameters");
        return {};
    }
    return QString::fromLatin1(bioBytes(bio.get()));
}

} // namespace AiCerts
