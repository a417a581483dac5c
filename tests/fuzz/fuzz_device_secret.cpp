// dictionary: json
// The device secret as stored: any text against the verifier, and any payload signed with the key
// the verifier trusts, so that the payload reader behind the signature check is reached too.
#include "crypto/ed25519.h"
#include "fuzz_support.h"
#include "services/device_secret_service.h"
#include "support/fake_clock.h"
#include "support/fake_stores.h"

FUZZ_INITIALISE

namespace {
const QByteArray kSeed = QByteArray(32, '\x5a');

const QString& publicKeyHex()
{
    static const QString hex = QString::fromLatin1(Crypto::ed25519PublicKeyFromSeed(kSeed).value().toHex());
    return hex;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeClock clock;
    static InMemorySecureStore store;
    static const DeviceSecretService service(&store, &clock);
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool()) {
        (void)service.verifySecretWithKey(QString::fromStdString(in.ConsumeRemainingBytesAsString()),
                                          publicKeyHex());
        return 0;
    }
    const QByteArray payload =
        Fuzz::restBytes(in).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const auto signature = Crypto::ed25519Sign(kSeed, payload);
    FUZZ_CHECK(signature.has_value());
    const QString secret = QString::fromLatin1(payload) + QLatin1Char('.') +
                           QString::fromLatin1(signature->toBase64(QByteArray::Base64UrlEncoding |
                                                                   QByteArray::OmitTrailingEquals));
    (void)service.verifySecretWithKey(secret, publicKeyHex());
    // The same secret under another key is never accepted.
    FUZZ_CHECK(!service.verifySecretWithKey(secret, QString(64, QLatin1Char('0'))));
    return 0;
}
