#include "crypto/sha256.h"

#include "crypto/hex.h"

#include <openssl/err.h>
#include <openssl/evp.h>

namespace Crypto {

QByteArray sha256(const QByteArray& data)
{
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int len = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), reinterpret_cast<unsigned char*>(digest.data()),
                   &len, EVP_sha256(), nullptr) != 1 ||
        len != 32) {
        // Only a broken OpenSSL installation gets here; an empty result cannot be mistaken for a digest.
        ERR_clear_error();
        return {};
    }
    return digest;
}

QString sha256Hex(const QByteArray& data)
{
    return hexEncode(sha256(data));
}

} // namespace Crypto
