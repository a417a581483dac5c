// The backend's own primitives: TOTP against the RFC 6238 test vectors, base32, JWT and password hashes.

#include "backend_crypto.h"

#include <QTest>

using namespace BackendCrypto;

class TestBackendCrypto : public QObject {
    Q_OBJECT
private slots:
    // Produces eighteen rows, pairing each of the six times with each of the three digests, and
    // names each row like "sha256 59" so a failing row identifies its vector.
    void totpRfc6238_data()
    {
        QTest::addColumn<qint64>("time");
        // The digest is carried as a plain int and cast back to Digest in totpRfc6238.
        QTest::addColumn<int>("digest");
        QTest::addColumn<QString>("expected");
        const struct {
            // qint64 is needed because the last time, 20000000000, does not fit in 32 bits.
            qint64 time;
            const char* sha1;
            const char* sha256;
            const char* sha512;
        } vectors[] = {{59, "94287082", "46119246", "90693936"},
                       {1111111109, "07081804", "68084774", "25091201"},
                       {1111111111, "14050471", "67062674", "99943326"},
                       {1234567890, "89005924", "91819424", "93441116"},
                       {2000000000, "69279037", "90698825", "38618901"},
                       {20000000000, "65353130", "77737706", "47863826"}};
        for (const auto& v : vectors) {
            QTest::addRow("sha1 %lld", v.time) << v.time << int(Digest::Sha1) << QString::fromLatin1(v.sha1);
            QTest::addRow("sha256 %lld", v.time)
                << v.time << int(Digest::Sha256) << QString::fromLatin1(v.sha256);
            QTest::addRow("sha512 %lld", v.time)
                << v.time << int(Digest::Sha512) << QString::fromLatin1(v.sha512);
        }
    }
    void totpRfc6238()
    {
        QFETCH(qint64, time);
        QFETCH(int, digest);
        QFETCH(QString, expected);
        // The seed lengths match the digest output sizes: 20 bytes for SHA-1, 32 for SHA-256 and
        // 64 for SHA-512, each made of the digits repeated.
        const QByteArray seed20 = "12345678901234567890";
        const QByteArray seed32 = "12345678901234567890123456789012";
        const QByteArray seed64 = "1234567890123456789012345678901234567890123456789012345678901234";
        const Digest d = Digest(digest);
        const QByteArray key = d == Digest::Sha1 ? seed20 : d == Digest::Sha256 ? seed32 : seed64;
        // Eight digits with a 30-second step. The moving counter is the time divided by the step,
        // so 59 gives counter 1 and 1111111109 gives counter 37037036.
        QCOMPARE(totp(key, time, 8, 30, d), expected);
    }

    // Truncating to fewer digits keeps the low-order ones, so the result must be zero-padded text;
    // a numeric value would lose the leading 0.
    void totpSixDigitsKeepsLeadingZero()
    {
        // 1111111109 gives 07081804 with eight digits; six digits are its last six.
        QCOMPARE(totp("12345678901234567890", 1111111109, 6), QStringLiteral("081804"));
    }

    void base32RoundTrip_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("encoded");
        // RFC 4648 test vectors, without padding.
        QTest::newRow("f") << QByteArray("f") << QStringLiteral("MY");
        QTest::newRow("fo") << QByteArray("fo") << QStringLiteral("MZXQ");
        QTest::newRow("foo") << QByteArray("foo") << QStringLiteral("MZXW6");
        QTest::newRow("foob") << QByteArray("foob") << QStringLiteral("MZXW6YQ");
        QTest::newRow("fooba") << QByteArray("fooba") << QStringLiteral("MZXW6YTB");
        QTest::newRow("foobar") << QByteArray("foobar") << QStringLiteral("MZXW6YTBOI");
    }
    // Each row checks the encoding against the fixed text, then decodes the lower-case form. The
    // decoder must therefore accept lower case and unpadded input.
    void base32RoundTrip()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, encoded);
        QCOMPARE(base32Encode(raw), encoded);
        QByteArray decoded;
        QVERIFY(base32Decode(encoded.toLower(), &decoded));
        QCOMPARE(decoded, raw);
        QVERIFY(!base32Decode(QStringLiteral("MZ1"), &decoded)); // 1 is not in the alphabet
    }

    void jwtRejectsTamperingAndOtherAlgorithms()
    {
        // A fresh random secret on each run; a second random draw below serves as the wrong key.
        const QByteArray secret = randomBytes(32);
        const QByteArray token = jwtSign(R"({"sub":"a@b.c","exp":99})", secret);
        QByteArray claims;
        QVERIFY(jwtVerify(token, secret, &claims));
        QCOMPARE(claims, QByteArray(R"({"sub":"a@b.c","exp":99})"));
        QVERIFY(!jwtVerify(token, randomBytes(32), &claims));
        // Replaces only the payload part and keeps the original header and signature, so the
        // signature no longer matches the signed content.
        QList<QByteArray> parts = token.split('.');
        parts[1] = base64UrlEncode(R"({"sub":"x@b.c","exp":99})");
        QVERIFY(!jwtVerify(parts.join('.'), secret, &claims));
        // An unsigned token ("alg":"none") is never accepted.
        const QByteArray none = base64UrlEncode(R"({"alg":"none"})") + '.' + base64UrlEncode("{}") + '.';
        // The token ends with a dot followed by an empty signature part.
        QVERIFY(!jwtVerify(none, secret, &claims));
    }

    void passwordHashIsSaltedAndVerifies()
    {
        // The same password and iteration count hashed twice must give different strings, which
        // shows that a random salt is mixed in.
        const QString a = hashPassword(QStringLiteral("correct horse"), 1000);
        const QString b = hashPassword(QStringLiteral("correct horse"), 1000);
        QVERIFY(a != b);
        // The stored form begins with the scheme name and the iteration count, each followed by a
        // $.
        QVERIFY(a.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
        QVERIFY(verifyPassword(QStringLiteral("correct horse"), a));
        QVERIFY(!verifyPassword(QStringLiteral("correct horsE"), a));
        // A stored value that is not in that form yields false.
        QVERIFY(!verifyPassword(QStringLiteral("correct horse"), QStringLiteral("plain")));
    }
};

QTEST_GUILESS_MAIN(TestBackendCrypto)
#include "tst_backend_crypto.moc"
