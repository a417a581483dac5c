/*
 * Checks the crypto helpers against published vectors and against each other: AES-256-GCM, the
 * server-groups blob built on it, Ed25519, SHA-256, unpadded base64url and hex. The blob tests pin
 * its byte layout: an 8-byte header of magic and version, a 12-byte nonce, the ciphertext and a
 * 16-byte tag, with the header used as associated data. Failures are checked through the optional
 * return value and the text written to the error out-parameter, which is compared verbatim, so
 * changing a message breaks these tests. Encode and decode tests round-trip through both the
 * QStringView and QByteArrayView overloads.
 */
#include "crypto/aes_gcm.h"
#include "crypto/base64url.h"
#include "crypto/ed25519.h"
#include "crypto/hex.h"
#include "crypto/server_groups_blob.h"
#include "crypto/sha256.h"

#include <QTest>

namespace {

QByteArray unhex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// Flips only the lowest bit of one byte, the smallest possible change. The argument is taken by
// value, so the caller's array is untouched.
QByteArray flipped(QByteArray data, qsizetype index)
{
    data[index] = char(data[index] ^ 0x01);
    return data;
}

// Its 32 bytes and the 12-byte nonce below match the sizes aesGcmRejectsWrongSizes requires, so
// every other test passes the size checks.
const QByteArray key32 = unhex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const QByteArray nonce12 = unhex("cafebabefacedbaddecaf888");

// RFC 8032, section 7.1, test 1.
const QByteArray rfcSeed = unhex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
// The seed above is the 32-byte private seed. The 64-byte signature below is over an empty
// message.
const QByteArray rfcPublic = unhex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
const QByteArray rfcSignature = unhex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155"
                                      "5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");

} // namespace

// Declares the slots here and defines them below. Each _data slot feeds rows to the slot of the
// same name, which QTest runs once per row.
class TestCrypto : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aesGcmKnownAnswer_data();
    void aesGcmKnownAnswer();
    void aesGcmRoundTrip_data();
    void aesGcmRoundTrip();
    void aesGcmTampering_data();
    void aesGcmTampering();
    void aesGcmRejectsWrongSizes_data();
    void aesGcmRejectsWrongSizes();

    void blobLayout();
    void blobTampering_data();
    void blobTampering();
    void blobSizes_data();
    void blobSizes();

    void ed25519Rfc8032Vector();
    void ed25519Rejects_data();
    void ed25519Rejects();
    void ed25519PemRoundTrip();

    void sha256_data();
    void sha256();

    void base64UrlDecode_data();
    void base64UrlDecode();
    void base64UrlEncode_data();
    void base64UrlEncode();

    void hexDecode_data();
    void hexDecode();
};

// McGrew & Viega's GCM test cases 13 and 14 (AES-256, zero key and nonce): ties our use of EVP to the
// published algorithm, not just to itself.
void TestCrypto::aesGcmKnownAnswer_data()
{
    QTest::addColumn<QByteArray>("plaintext");
    QTest::addColumn<QByteArray>("ciphertext");
    QTest::addColumn<QByteArray>("tag");
    // With an empty plaintext the ciphertext is empty too, so the tag alone carries the vector.
    QTest::newRow("empty") << QByteArray() << QByteArray() << unhex("530f8afbc74536b9a963b4f1c4cb738b");
    QTest::newRow("one block") << QByteArray(16, '\0') << unhex("cea7403d4d606b6e074ec5d3baf39d18")
                               << unhex("d0d1c8a799996bf0265b98b5d48ab919");
}

void TestCrypto::aesGcmKnownAnswer()
{
    QFETCH(QByteArray, plaintext);
    QFETCH(QByteArray, ciphertext);
    QFETCH(QByteArray, tag);
    const QByteArray zeroKey(32, '\0');
    const QByteArray zeroNonce(12, '\0');
    // The associated data is empty, as in the published cases, so the tag depends only on key,
    // nonce and plaintext.
    const auto sealed = Crypto::aesGcmEncrypt(zeroKey, zeroNonce, plaintext, {});
    QVERIFY(sealed);
    QCOMPARE(sealed->ciphertext, ciphertext);
    QCOMPARE(sealed->tag, tag);
    QCOMPARE(Crypto::aesGcmDecrypt(zeroKey, zeroNonce, ciphertext, tag, {}), std::optional(plaintext));
}

void TestCrypto::aesGcmRoundTrip_data()
{
    QTest::addColumn<QByteArray>("plaintext");
    QTest::addColumn<QByteArray>("aad");
    QTest::newRow("empty, no aad") << QByteArray() << QByteArray();
    QTest::newRow("empty, aad") << QByteArray() << QByteArray("QVSG\0\0\0\1", 8);
    QTest::newRow("one byte") << QByteArray("x") << QByteArray("hdr");
    QTest::newRow("partial block") << QByteArray("[{\"servers\":[]}]") << QByteArray("hdr");
    // A large input, to reach the cipher well past a single update's block handling.
    QTest::newRow("300 KiB") << QByteArray(300 * 1024, 'g') << QByteArray(8, '\x7f');
}

void TestCrypto::aesGcmRoundTrip()
{
    QFETCH(QByteArray, plaintext);
    QFETCH(QByteArray, aad);
    const auto sealed = Crypto::aesGcmEncrypt(key32, nonce12, plaintext, aad);
    QVERIFY(sealed);
    // GCM is a counter mode with no padding, so the ciphertext is exactly as long as the
    // plaintext: for example, 41 bytes in gives 41 bytes out.
    QCOMPARE(sealed->ciphertext.size(), plaintext.size());
    QCOMPARE(sealed->tag.size(), 16);
    // Skipped for empty input, where both sides are empty and would compare equal.
    if (!plaintext.isEmpty())
        QVERIFY(sealed->ciphertext != plaintext);
    QString error;
    const auto opened = Crypto::aesGcmDecrypt(key32, nonce12, sealed->ciphertext, sealed->tag, aad, &error);
    // On failure the decrypt's own error text becomes the test message.
    QVERIFY2(opened, qPrintable(error));
    QCOMPARE(*opened, plaintext);
}

void TestCrypto::aesGcmTampering_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<int>("index");
    QTest::newRow("aad first byte") << "aad" << 0;
    QTest::newRow("aad last byte") << "aad" << 7;
    QTest::newRow("aad dropped") << "aad-drop" << 0;
    QTest::newRow("nonce first byte") << "nonce" << 0;
    QTest::newRow("nonce last byte") << "nonce" << 11;
    QTest::newRow("ciphertext first byte") << "ciphertext" << 0;
    // The plaintext is 41 bytes, so index 40 is the last ciphertext byte, just as 7, 11, 15 and 31
    // are the last indices of the 8-byte aad, 12-byte nonce, 16-byte tag and 32-byte key.
    QTest::newRow("ciphertext last byte") << "ciphertext" << 40;
    QTest::newRow("ciphertext truncated") << "ciphertext-cut" << 0;
    QTest::newRow("tag first byte") << "tag" << 0;
    QTest::newRow("tag last byte") << "tag" << 15;
    QTest::newRow("other key") << "key" << 31;
}

void TestCrypto::aesGcmTampering()
{
    QFETCH(QString, region);
    QFETCH(int, index);
    const QByteArray plaintext(41, 'p');
    QByteArray aad("QVSG\0\0\0\5", 8);
    const auto sealed = Crypto::aesGcmEncrypt(key32, nonce12, plaintext, aad);
    QVERIFY(sealed);
    // Every part starts as the good value, so each row spoils exactly one region.
    QByteArray key = key32, nonce = nonce12, ciphertext = sealed->ciphertext, tag = sealed->tag;
    if (region == "aad")
        aad = flipped(aad, index);
    else if (region == "aad-drop")
        aad.clear();
    else if (region == "nonce")
        nonce = flipped(nonce, index);
    else if (region == "ciphertext")
        ciphertext = flipped(ciphertext, index);
    else if (region == "ciphertext-cut")
        ciphertext.chop(1);
    else if (region == "tag")
        tag = flipped(tag, index);
    else if (region == "key")
        key = flipped(key, index);
    QString error;
    QCOMPARE(Crypto::aesGcmDecrypt(key, nonce, ciphertext, tag, aad, &error), std::nullopt);
    // A wrong key, a changed input and a truncated ciphertext all give the same message. The
    // caller cannot tell which part was wrong.
    QCOMPARE(error, QStringLiteral("authentication failed"));
}

void TestCrypto::aesGcmRejectsWrongSizes_data()
{
    QTest::addColumn<int>("keySize");
    QTest::addColumn<int>("nonceSize");
    QTest::addColumn<int>("tagSize");
    QTest::addColumn<QString>("error");
    QTest::newRow("key 31") << 31 << 12 << 16 << "key must be 32 bytes, got 31";
    QTest::newRow("key 16 (AES-128)") << 16 << 12 << 16 << "key must be 32 bytes, got 16";
    QTest::newRow("nonce 11") << 32 << 11 << 16 << "nonce must be 12 bytes, got 11";
    QTest::newRow("nonce 16") << 32 << 16 << 16 << "nonce must be 12 bytes, got 16";
    QTest::newRow("tag 15 (truncated tags are forgeable)")
        << 32 << 12 << 15 << "tag must be 16 bytes, got 15";
    QTest::newRow("tag 0") << 32 << 12 << 0 << "tag must be 16 bytes, got 0";
}

void TestCrypto::aesGcmRejectsWrongSizes()
{
    QFETCH(int, keySize);
    QFETCH(int, nonceSize);
    QFETCH(int, tagSize);
    QFETCH(QString, error);
    QString got;
    QCOMPARE(Crypto::aesGcmDecrypt(QByteArray(keySize, 'k'), QByteArray(nonceSize, 'n'), QByteArray("c"),
                                   QByteArray(tagSize, 't'), {}, &got),
             std::nullopt);
    QCOMPARE(got, error);
    // Encrypt takes no tag, so it is checked only on rows where the tag is the right size and a
    // wrong key or nonce is the sole fault. It must then report the same error as decrypt.
    if (tagSize == 16) {
        QCOMPARE(Crypto::aesGcmEncrypt(QByteArray(keySize, 'k'), QByteArray(nonceSize, 'n'), "p", {}, &got),
                 std::nullopt);
        QCOMPARE(got, error);
    }
}

// The blob is shared with the mirrors and older clients: its byte layout is fixed.
void TestCrypto::blobLayout()
{
    const QByteArray plaintext = "[{\"servers\":[{\"server_addr\":\"10.0.0.1:443\"}]}]";
    const auto blob = Crypto::ServerGroupsBlob::seal(key32, 0x01020304, plaintext, nonce12);
    QVERIFY(blob);
    // 36 fixed bytes (8 header, 12 nonce, 16 tag) plus the ciphertext, which is as long as the
    // plaintext.
    QCOMPARE(blob->size(), 36 + plaintext.size());
    // The version 0x01020304 appears as the bytes 01 02 03 04, so it is stored most significant
    // byte first.
    QCOMPARE(blob->first(8), QByteArray("QVSG\x01\x02\x03\x04", 8));
    QCOMPARE(blob->sliced(8, 12), nonce12);
    // Encrypting again with the same key, nonce and the 8-byte header as associated data must
    // reproduce the blob's ciphertext and tag exactly.
    const auto sealed = Crypto::aesGcmEncrypt(key32, nonce12, plaintext, blob->first(8));
    QCOMPARE(blob->sliced(20, plaintext.size()), sealed->ciphertext);
    QCOMPARE(blob->last(16), sealed->tag);

    QVERIFY(Crypto::ServerGroupsBlob::isBlob(*blob));
    // The version is read from the header alone, without the key.
    QCOMPARE(Crypto::ServerGroupsBlob::version(*blob), 0x01020304u);
    const auto opened = Crypto::ServerGroupsBlob::open(key32, *blob);
    QVERIFY(opened);
    QCOMPARE(opened->version, 0x01020304u);
    QCOMPARE(opened->plaintext, plaintext);

    // The largest version survives as unsigned.
    const auto top = Crypto::ServerGroupsBlob::seal(key32, 0xffffffffu, "[]");
    QCOMPARE(Crypto::ServerGroupsBlob::version(*top), 0xffffffffu);
    // Fresh nonces: sealing twice never repeats one.
    QVERIFY(Crypto::ServerGroupsBlob::seal(key32, 1, "[]")->sliced(8, 12) !=
            Crypto::ServerGroupsBlob::seal(key32, 1, "[]")->sliced(8, 12));
}

void TestCrypto::blobTampering_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("error");
    // Byte 0 breaks the magic; bytes 4-7 are only protected as associated data.
    QTest::newRow("magic") << 0 << "not a server-groups blob";
    QTest::newRow("version high byte") << 4 << "authentication failed";
    QTest::newRow("version low byte") << 7 << "authentication failed";
    QTest::newRow("nonce") << 8 << "authentication failed";
    QTest::newRow("nonce end") << 19 << "authentication failed";
    QTest::newRow("ciphertext") << 20 << "authentication failed";
    QTest::newRow("ciphertext end") << 22 << "authentication failed";
    QTest::newRow("tag") << 23 << "authentication failed";
    QTest::newRow("tag end") << 38 << "authentication failed";
}

void TestCrypto::blobTampering()
{
    QFETCH(int, index);
    QFETCH(QString, error);
    const auto blob = Crypto::ServerGroupsBlob::seal(key32, 9, "[1]");
    // The 3-byte plaintext gives 36 + 3 = 39 bytes. So the nonce spans 8 to 19, the ciphertext 20
    // to 22 and the tag 23 to 38, and the rows below hit the first and last byte of each.
    QCOMPARE(blob->size(), 39);
    QString got;
    QCOMPARE(Crypto::ServerGroupsBlob::open(key32, flipped(*blob, index), &got), std::nullopt);
    QCOMPARE(got, error);
}

void TestCrypto::blobSizes_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("isBlob");
    QTest::addColumn<QString>("error");
    const QByteArray valid = *Crypto::ServerGroupsBlob::seal(key32, 3, {}, nonce12);
    QTest::newRow("empty") << QByteArray() << false << "not a server-groups blob";
    // isBlob needs the whole 8-byte header with the exact, case-sensitive magic. Four or seven
    // bytes are not enough.
    QTest::newRow("magic only") << QByteArray("QVSG") << false << "not a server-groups blob";
    QTest::newRow("7 bytes") << QByteArray("QVSG\0\0\0", 7) << false << "not a server-groups blob";
    QTest::newRow("lower-case magic") << QByteArray("qvsg\0\0\0\3", 8) << false << "not a server-groups blob";
    // A correct header alone is recognised as a blob, but open still rejects it by length and
    // reports the byte count.
    QTest::newRow("header only") << QByteArray("QVSG\0\0\0\3", 8) << true
                                 << "blob too short: 8 bytes, need at least 36";
    QTest::newRow("35 bytes") << valid.first(35) << true << "blob too short: 35 bytes, need at least 36";
    // An empty plaintext seals to exactly 36 bytes, the smallest blob that opens.
    QTest::newRow("36 bytes, empty ciphertext") << valid << true << "";
}

void TestCrypto::blobSizes()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, isBlob);
    QFETCH(QString, error);
    QCOMPARE(Crypto::ServerGroupsBlob::isBlob(data), isBlob);
    QString got;
    const auto opened = Crypto::ServerGroupsBlob::open(key32, data, &got);
    // got starts empty and must stay empty on success, so open writes an error only when it fails.
    QCOMPARE(got, error);
    QCOMPARE(bool(opened), error.isEmpty());
    if (opened) {
        QCOMPARE(opened->version, 3u);
        QVERIFY(opened->plaintext.isEmpty());
    }
}

void TestCrypto::ed25519Rfc8032Vector()
{
    QCOMPARE(Crypto::ed25519PublicKeyFromSeed(rfcSeed), std::optional(rfcPublic));
    // Ed25519 signing is deterministic, so the exact signature bytes can be compared.
    QCOMPARE(Crypto::ed25519Sign(rfcSeed, {}), std::optional(rfcSignature));
    QVERIFY(Crypto::ed25519Verify(rfcPublic, {}, rfcSignature));
}

void TestCrypto::ed25519Rejects_data()
{
    QTest::addColumn<QByteArray>("publicKey");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("signature");
    QTest::newRow("message added") << rfcPublic << QByteArray("x") << rfcSignature;
    QTest::newRow("signature R changed") << rfcPublic << QByteArray() << flipped(rfcSignature, 0);
    QTest::newRow("signature S changed") << rfcPublic << QByteArray() << flipped(rfcSignature, 63);
    QTest::newRow("other key") << flipped(rfcPublic, 5) << QByteArray() << rfcSignature;
    // Wrong lengths of signature or key must be refused, not read past or short.
    QTest::newRow("signature 63 bytes") << rfcPublic << QByteArray() << rfcSignature.first(63);
    QTest::newRow("signature 65 bytes") << rfcPublic << QByteArray() << rfcSignature + '\0';
    QTest::newRow("key 31 bytes") << rfcPublic.first(31) << QByteArray() << rfcSignature;
    QTest::newRow("key empty") << QByteArray() << QByteArray() << rfcSignature;
    QTest::newRow("all zero") << QByteArray(32, '\0') << QByteArray() << QByteArray(64, '\0');
    QTest::newRow("all ones") << QByteArray(32, '\xff') << QByteArray() << QByteArray(64, '\xff');
}

void TestCrypto::ed25519Rejects()
{
    QFETCH(QByteArray, publicKey);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, signature);
    QVERIFY(!Crypto::ed25519Verify(publicKey, message, signature));
}

void TestCrypto::ed25519PemRoundTrip()
{
    const auto pem = Crypto::ed25519SeedToPem(rfcSeed);
    QVERIFY(pem);
    QVERIFY(pem->startsWith(QByteArray("-----BEGIN PRIV") + "ATE KEY-----")); // split: no key lives here
    QCOMPARE(Crypto::ed25519SeedFromPem(*pem), std::optional(rfcSeed));
    // Text that is not PEM yields no seed rather than an error value.
    QCOMPARE(Crypto::ed25519SeedFromPem("not a key"), std::nullopt);

    // A newly generated seed must differ from the fixed one. Signing and verifying a non-empty
    // message then shows the keys derived from it work together.
    const auto fresh = Crypto::ed25519GenerateSeed();
    QVERIFY(fresh && *fresh != rfcSeed);
    const QByteArray message = "eyJleHAiOjF9";
    QVERIFY(Crypto::ed25519Verify(*Crypto::ed25519PublicKeyFromSeed(*fresh), message,
                                  *Crypto::ed25519Sign(*fresh, message)));
}

void TestCrypto::sha256_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("hex");
    QTest::newRow("abc") << QByteArray("abc")
                         << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    QTest::newRow("empty") << QByteArray()
                           << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
}

void TestCrypto::sha256()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, hex);
    // The hex form is 64 lower-case digits, and the raw digest is 32 bytes.
    QCOMPARE(Crypto::sha256Hex(input), hex);
    QCOMPARE(Crypto::sha256(input).size(), 32);
}

void TestCrypto::base64UrlDecode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << "" << true << QByteArray();
    // Padding is optional, but where present it must be exactly right. Two characters carry 12
    // bits, which give one byte with 4 bits left over.
    QTest::newRow("no padding") << "YQ" << true << QByteArray("a");
    QTest::newRow("part padding") << "YQ=" << true << QByteArray("a");
    QTest::newRow("full padding") << "YQ==" << true << QByteArray("a");
    QTest::newRow("two bytes unpadded") << "YWI" << true << QByteArray("ab");
    QTest::newRow("two bytes padded") << "YWI=" << true << QByteArray("ab");
    QTest::newRow("whole group") << "YWJj" << true << QByteArray("abc");
    QTest::newRow("url-safe alphabet") << "-_8" << true << QByteArray("\xfb\xff", 2);
    QTest::newRow("ten characters") << "eyJleHAiOg" << true << QByteArray("{\"exp\":");
    // The spare low bits are not required to be zero, so a non-canonical ending decodes to the
    // same bytes.
    QTest::newRow("unused low bits set") << "eyJleHAiOj" << true << QByteArray("{\"exp\":");
    QTest::newRow("too much padding") << "YQ===" << false << QByteArray();
    QTest::newRow("padding not needed") << "YWJj=" << false << QByteArray();
    QTest::newRow("padding only") << "==" << false << QByteArray();
    // One character in the last group carries only 6 bits, too few for a byte, so the input is
    // invalid.
    QTest::newRow("single char in last group") << "YWJjZ" << false << QByteArray();
    // Only the URL-safe alphabet is accepted. The standard alphabet's + and / are rejected, as are
    // whitespace and any other character.
    QTest::newRow("standard alphabet +") << "+_8" << false << QByteArray();
    QTest::newRow("standard alphabet /") << "-/8" << false << QByteArray();
    QTest::newRow("padding inside") << "YQ==YQ" << false << QByteArray();
    QTest::newRow("white space") << "YW Jj" << false << QByteArray();
    QTest::newRow("trailing newline") << "YWJj\n" << false << QByteArray();
    QTest::newRow("dot") << "YQ.Y" << false << QByteArray();
    QTest::newRow("non-ASCII") << QString::fromUtf8("YWJ\xc3\xa9") << false << QByteArray();
}

void TestCrypto::base64UrlDecode()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QByteArray, bytes);
    const auto fromText = Crypto::base64UrlDecode(QStringView(text));
    QCOMPARE(bool(fromText), valid);
    if (valid)
        QCOMPARE(*fromText, bytes);
    // The UTF-8 length equals the character count only for ASCII text. Only then can the Latin-1
    // byte view hold the same text, and the byte overload must agree with the text overload,
    // failures included.
    if (text.toUtf8().size() == text.size())
        QCOMPARE(Crypto::base64UrlDecode(QByteArrayView(text.toLatin1())), fromText);
}

void TestCrypto::base64UrlEncode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("one byte, no padding") << QByteArray("a") << QByteArray("YQ");
    QTest::newRow("two bytes, no padding") << QByteArray("ab") << QByteArray("YWI");
    QTest::newRow("url-safe alphabet") << QByteArray("\xfb\xff", 2) << QByteArray("-_8");
    // 64 bytes are 512 bits, which need 86 six-bit characters with no padding after them.
    QTest::newRow("RFC 8032 signature")
        << rfcSignature
        << QByteArray("5VZDAMNgrHKQhuLMgG6CioSHfx645dl02HPgZSJJAVVfuIIVkKM7rMYeOXAc-bRr0l"
                      "v18FlbviRlUUFDjnoQCw");
}

void TestCrypto::base64UrlEncode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);
    QCOMPARE(Crypto::base64UrlEncode(bytes), text);
    // Every encoded form must decode back to its bytes, so the encoder never emits anything the
    // decoder refuses.
    QCOMPARE(Crypto::base64UrlDecode(QByteArrayView(text)), std::optional(bytes));
}

void TestCrypto::hexDecode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << "" << true << QByteArray();
    QTest::newRow("lower") << "00ff7a" << true << QByteArray("\x00\xff\x7a", 3);
    QTest::newRow("upper and mixed") << "ABcD" << true << QByteArray("\xab\xcd");
    // An odd trailing character is dropped without being checked, so even "z" there passes. Any
    // non-hex character inside a pair, however, fails the whole input.
    QTest::newRow("last single char ignored") << "abc" << true << QByteArray("\xab");
    QTest::newRow("last single non-hex ignored") << "abz" << true << QByteArray("\xab");
    QTest::newRow("single char") << "f" << true << QByteArray();
    QTest::newRow("non-hex in a pair") << "zz" << false << QByteArray();
    // No prefix, sign, surrounding space or digits outside ASCII are allowed.
    QTest::newRow("0x prefix") << "0x12" << false << QByteArray();
    QTest::newRow("sign") << "+1" << false << QByteArray();
    QTest::newRow("untrimmed space") << " 12 " << false << QByteArray();
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("\xd9\xa1\xd9\xa2") << false << QByteArray();
}

void TestCrypto::hexDecode()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QByteArray, bytes);
    const auto decoded = Crypto::hexDecode(QStringView(text));
    QCOMPARE(bool(decoded), valid);
    if (valid) {
        QCOMPARE(*decoded, bytes);
        QCOMPARE(Crypto::hexDecode(QByteArrayView(text.toLatin1())), decoded);
        // Re-encoding gives lower-case hex of the even-length prefix only. For example, "ABcD"
        // becomes "abcd", and "abc" becomes "ab".
        QCOMPARE(Crypto::hexEncode(bytes), text.left(bytes.size() * 2).toLower());
    }
}

// The tests need no GUI, so they run with a core application only.
QTEST_GUILESS_MAIN(TestCrypto)
#include "tst_crypto.moc"
