// The developer key tool: the build runs `init` on every change, tests and the backend stand-in sign
// device secrets with it, and end-to-end tests publish mirror blobs made by it.

#include "crypto/base64url.h"
#include "crypto/ed25519.h"
#include "crypto/hex.h"
#include "crypto/server_groups_blob.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    // -1 when the process timed out or did not exit normally, so it never matches an expected
    // code.
    int exitCode;
    QByteArray out;
    QByteArray err;
};

QString toolPath()
{
    // Built from the ZEMBRIO_BUILD_DIR environment variable; initTestCase skips the class when
    // nothing exists at this path.
    return qEnvironmentVariable("ZEMBRIO_BUILD_DIR") + QStringLiteral("/bin/zembrio-devkeys");
}

Run devkeys(const QStringList& args)
{
    QProcess process;
    process.start(toolPath(), args);
    // Waits up to 30 seconds; on timeout err carries a note that QVERIFY2 prints.
    if (!process.waitForFinished(30000))
        return {-1, {}, "did not finish"};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file reads as empty, so missing output fails a comparison instead
    // of raising an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// 64 hex characters, decoding to a 32-byte group key used in every run.
const QString keyHex = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

} // namespace

class TestDevKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void initIsIdempotentAndKeepsTheSigningKey();
    void blobOfAnyVersion();
    void signedSecretVerifies();
    void badInput_data();
    void badInput();

private:
    QTemporaryDir m_dir;
    QString m_groups;
};

void TestDevKeys::initTestCase()
{
    // QSKIP in initTestCase skips every test in the class.
    if (!QFile::exists(toolPath()))
        QSKIP("zembrio-devkeys is not built in this build folder");
    QVERIFY(m_dir.isValid());
    m_groups = m_dir.filePath("groups.json");
    QFile groups(m_groups);
    QVERIFY(groups.open(QIODevice::WriteOnly));
    // A one-group JSON array for the groups input; object.json holds a JSON object for the "groups
    // not an array" row.
    groups.write(R"([{"name":"g","servers":[{"server_addr":"127.0.0.1:1"}]}])");
    QFile object(m_dir.filePath("object.json"));
    QVERIFY(object.open(QIODevice::WriteOnly));
    object.write("{}");
}

void TestDevKeys::initIsIdempotentAndKeepsTheSigningKey()
{
    const QString out = m_dir.filePath("keys");
    // The same arguments serve both runs.
    const QStringList args{"init", "--out", out, "--group-key", keyHex, "--groups", m_groups};
    Run run = devkeys(args);
    QVERIFY2(run.exitCode == 0, run.err.constData());

    const QByteArray pem = readAll(out + "/device_signing_key.pem");
    const QByteArray publicHex = readAll(out + "/device_public_key.hex");
    const QByteArray asset = readAll(out + "/server_groups.enc");
    // The group key file is the given hex plus a newline.
    QCOMPARE(readAll(out + "/server_groups_key.hex"), keyHex.toLatin1() + '\n');
    // 64 hex characters for the 32-byte public key plus the newline.
    QCOMPARE(publicHex.size(), 65);
    QVERIFY(publicHex.endsWith('\n'));
    const auto seed = Crypto::ed25519SeedFromPem(pem);
    QVERIFY(seed);
    // The public key derived from the PEM's seed must match the hex file.
    QCOMPARE(Crypto::hexEncode(*Crypto::ed25519PublicKeyFromSeed(*seed)).toLatin1() + '\n', publicHex);
#ifdef Q_OS_UNIX
    // On Unix the signing key must have no group or other permission bits.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(out + "/device_signing_key.pem") & others, QFileDevice::Permissions());
#endif
    // Opening with the same key must give back version 1 and the groups file byte for byte.
    const auto opened = Crypto::ServerGroupsBlob::open(*Crypto::hexDecode(QStringView(keyHex)), asset);
    QVERIFY(opened);
    QCOMPARE(opened->version, 1u);
    QCOMPARE(opened->plaintext, readAll(m_groups));

    // A second run (a rebuild) keeps every byte, keeps the signing key, and touches the outputs.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    for (const char* name : {"server_groups.enc", "device_public_key.hex"}) {
        QFile f(out + '/' + name);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Both outputs are backdated by an hour so the rerun's touch can be seen.
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    run = devkeys(args);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(readAll(out + "/device_signing_key.pem"), pem);
    QCOMPARE(readAll(out + "/device_public_key.hex"), publicHex);
    QCOMPARE(readAll(out + "/server_groups.enc"), asset);
    for (const char* name : {"server_groups.enc", "device_public_key.hex"})
        QVERIFY(QFileInfo(out + '/' + name).lastModified() > old.addSecs(60));
}

void TestDevKeys::blobOfAnyVersion()
{
    const QString blobPath = m_dir.filePath("cfg.enc");
    // 4294967295 is the largest 32-bit unsigned value; the "version too large" row shows one more
    // is refused.
    const Run run = devkeys(
        {"blob", "--group-key", keyHex, "--version", "4294967295", "--in", m_groups, "--out", blobPath});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const auto opened =
        Crypto::ServerGroupsBlob::open(*Crypto::hexDecode(QStringView(keyHex)), readAll(blobPath));
    QVERIFY(opened);
    QCOMPARE(opened->version, 4294967295u);
    QCOMPARE(opened->plaintext, readAll(m_groups));
}

void TestDevKeys::signedSecretVerifies()
{
    const QString out = m_dir.filePath("sign");
    QCOMPARE(devkeys({"init", "--out", out, "--group-key", keyHex, "--groups", m_groups}).exitCode, 0);
    // trimmed drops the newline before the hex is decoded.
    const QByteArray publicKey =
        *Crypto::hexDecode(QByteArrayView(readAll(out + "/device_public_key.hex").trimmed()));

    const Run run = devkeys({"sign-device-secret", "--key", out + "/device_signing_key.pem", "--exp",
                             "1900000000", "--claims", R"({"user":"u1"})"});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QByteArray secret = run.out.trimmed();
    // Splits at the last dot, so the payload is everything before the signature.
    const qsizetype dot = secret.lastIndexOf('.');
    QVERIFY(dot > 0);
    const QByteArray payload = secret.left(dot);
    QVERIFY(!payload.contains('=')); // no padding in either part
    QVERIFY(!secret.mid(dot + 1).contains('='));
    const auto signature = Crypto::base64UrlDecode(QByteArrayView(secret.mid(dot + 1)));
    QVERIFY(signature);
    // Signed over the payload's characters as they stand, not over the decoded JSON.
    QVERIFY(Crypto::ed25519Verify(publicKey, payload, *signature));
    const QJsonObject claims =
        QJsonDocument::fromJson(*Crypto::base64UrlDecode(QByteArrayView(payload))).object();
    // The --exp value becomes the exp claim, and --claims entries are merged in.
    QCOMPARE(claims.value("exp").toInteger(), 1900000000);
    QCOMPARE(claims.value("user").toString(), "u1");
    // The tool adds a device_id when the claims give none.
    QVERIFY(!claims.value("device_id").toString().isEmpty());

    // Each secret gets its own device id unless one is given.
    const Run again = devkeys({"sign-device-secret", "--key", out + "/device_signing_key.pem", "--exp", "1"});
    // value(0) yields an empty payload if the output is empty, so the comparison below fails
    // instead of crashing.
    const QByteArray payload2 = again.out.trimmed().split('.').value(0);
    const QJsonObject claims2 =
        QJsonDocument::fromJson(*Crypto::base64UrlDecode(QByteArrayView(payload2))).object();
    QVERIFY(claims2.value("device_id").toString() != claims.value("device_id").toString());
}

void TestDevKeys::badInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    // Exit code 2 means no or unknown command; 1 means bad options, values or input.
    QTest::newRow("no command") << QStringList{} << 2;
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2;
    // "abcd" decodes to only 2 bytes.
    QTest::newRow("short key") << QStringList{"blob", "--group-key", "abcd",  "--version", "1",
                                              "--in", "x",           "--out", "y"}
                               << 1;
    QTest::newRow("version too large")
        << QStringList{"blob", "--group-key", keyHex, "--version", "4294967296", "--in", "x", "--out", "y"}
        << 1;
    QTest::newRow("unknown option") << QStringList{"init", "--output", "x"} << 1;
    QTest::newRow("missing value") << QStringList{"init", "--out"} << 1;
    QTest::newRow("groups not an array")
        << QStringList{"init", "--out", "o", "--group-key", keyHex, "--groups", m_dir.filePath("object.json")}
        << 1;
}

void TestDevKeys::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QCOMPARE(devkeys(args).exitCode, exitCode);
}

QTEST_GUILESS_MAIN(TestDevKeys)
#include "tst_devkeys.moc"
