/*
 * Tests ServerGroupsService, which decrypts server-group lists sealed with AES-GCM, takes the
 * newer of a bundled asset and a cache file at start, refreshes from HTTP mirrors in order, and
 * splits the list into per-group JSON texts. Blobs are built here with the cipher directly: four
 * magic bytes, a four-byte big-endian version, then nonce, ciphertext and tag, with the eight
 * header bytes as associated data. init gives every test a fresh temporary folder and two random
 * keys, and makeService points the service at files in that folder. LogCapture collects the
 * service's log lines for COMPARE_LOGS, and MirrorServer serves whatever body and status a test
 * sets on each mirror at the moment of the request.
 */
#include "base/build_settings.h"
#include "crypto/aes_gcm.h"
#include "crypto/hex.h"
#include "services/server_groups_service.h"
#include "support/qcoro_test.h"

#include <memory>
#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

namespace {

// One second, which is why the "hang" row expects "timed out after 1000 ms".
constexpr int testTimeoutMs = 1000;
// The lengths appear in the logs as "len=14" and "len=18", which shows which list a first load
// picked.
const QByteArray assetJson = R"([{"name":"a"}])";     // 14 characters
const QByteArray cacheJson = R"([{"name":"cache"}])"; // 18 characters

// Built by hand from the cipher rather than with the production sealer, so a layout mistake shared by
// both sides cannot go unnoticed.
QByteArray makeBlob(const QByteArray& key, quint32 version, const QByteArray& plaintext)
{
    // resize(8) zero-fills bytes 4 to 7, and qToBigEndian then writes the version over them.
    QByteArray header("QVSG", 4);
    header.resize(8);
    qToBigEndian(version, header.data() + 4);
    const QByteArray nonce = Crypto::randomBytes(Crypto::aesGcmNonceSize);
    // The header is passed as associated data, so changing any header byte afterwards makes
    // authentication fail even though the ciphertext is intact.
    const auto sealed = Crypto::aesGcmEncrypt(key, nonce, plaintext, header);
    Q_ASSERT(sealed);
    // With an empty plaintext this gives the shortest valid blob, 36 bytes (8 header bytes plus
    // nonce and tag), which the short rows cut to 35.
    return header + nonce + sealed->ciphertext + sealed->tag;
}

// Every line logged under the service's logger, in order.
struct LogCapture {
    // The state is static because qInstallMessageHandler takes a plain function pointer with no
    // object. A capture collects from construction until destruction, and the previous handler is
    // restored afterwards.
    static inline QStringList lines;
    static inline QtMessageHandler previous = nullptr;

    LogCapture()
    {
        lines.clear();
        previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous); }

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // Only the ServerGroupsService category is kept; everything else goes on to the previous
        // handler, so other output still appears.
        if (context.category && QByteArrayView(context.category) == "ServerGroupsService")
            lines << message;
        else if (previous)
            previous(type, context, message);
    }
};

// Expected lines are exact, or a prefix when they end in "*" (for texts the OS words, like
// "Connection refused").
bool logsMatch(const QStringList& actual, const QStringList& expected)
{
    // Counts must match exactly, so an extra or missing log line fails even when every expected
    // line matches.
    if (actual.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        const QString& want = expected[i];
        // A trailing "*" is chopped and the rest compared as a prefix, so "cache read failed: *"
        // accepts whatever the OS wrote after it.
        const bool ok =
            want.endsWith(QLatin1Char('*')) ? actual[i].startsWith(want.chopped(1)) : actual[i] == want;
        if (!ok)
            return false;
    }
    return true;
}

// On failure, prints both lists joined with " | ", so the first differing line can be found.
#define COMPARE_LOGS(actual, expected)                                                                       \
    QVERIFY2(                                                                                                \
        logsMatch(actual, expected),                                                                         \
        qPrintable(QStringLiteral("\n got: %1\nwant: %2").arg(actual.join(" | "), expected.join(" | "))))

// Two mirrors served over loopback by one HTTP server on an OS-chosen port.
class MirrorServer {
public:
    struct Mirror {
        int status = 200;
        QByteArray body;
        int hits = 0;
    };

    MirrorServer()
    {
        for (int i = 0; i < 2; ++i) {
            // Each handler reads the mirror's status and body when the request arrives, so a test
            // can change a body between refreshes and the next request sees the new one.
            m_server.route(QStringLiteral("/m%1/cfg.enc").arg(i + 1), [this, i]() {
                Mirror& m = mirrors[i];
                ++m.hits;
                return QHttpServerResponse("application/octet-stream", m.body,
                                           QHttpServerResponse::StatusCode(m.status));
            });
        }
        // Port 0 lets the OS choose a free port; a result of 0 means listening failed, which
        // listening() reports.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }
    bool listening() const { return m_port != 0; }
    QString url(int i) const
    {
        return QStringLiteral("http://127.0.0.1:%1/m%2/cfg.enc").arg(m_port).arg(i + 1);
    }

    Mirror mirrors[2];

private:
    QHttpServer m_server;
    quint16 m_port = 0;
};

// A port nobody listens on: bound by the OS, then released.
quint16 closedPort()
{
    // Binds to an OS-chosen port and closes it again, so a connection to that port is refused,
    // which gives the "down" mirror its connection error.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class TestServerGroupsService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();

    void firstLoad_data();
    void firstLoad();
    void initAndReadyShareOneLoad();
    void strictUtf8_data();
    void strictUtf8();
    void keyText_data();
    void keyText();

    void refresh_data();
    void refresh();
    void refreshWaitsForFirstLoad();
    void versionOnlyGrows();
    void cacheReplacedAtomicallyAndReadNextStart();
    void cacheWriteFailureKeepsNewList();

    void embeddedAssetDecryptsWithBuildKey();

    void individualGroupJsons_data();
    void individualGroupJsons();
    void individualGroupJsonsShuffled();

private:
    // A null keyHex means the hex of m_key; any other text is passed through, which lets keyText
    // try malformed keys.
    std::unique_ptr<ServerGroupsService> makeService(const QStringList& mirrors = {},
                                                     const QString& keyHex = {});
    QString assetPath() const { return m_dir->filePath(QStringLiteral("assets/server_groups.enc")); }
    QString cachePath() const { return m_dir->filePath(QStringLiteral("support/server_groups.enc")); }
    void writeFile(const QString& path, const QByteArray& data);

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_key;
    QByteArray m_otherKey;
};

void TestServerGroupsService::init()
{
    // A new folder and new keys for each test, so asset and cache files never carry over.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_key = Crypto::randomBytes(32);
    m_otherKey = Crypto::randomBytes(32);
}

std::unique_ptr<ServerGroupsService> TestServerGroupsService::makeService(const QStringList& mirrors,
                                                                          const QString& keyHex)
{
    return std::make_unique<ServerGroupsService>(assetPath(), cachePath(), mirrors,
                                                 keyHex.isNull() ? Crypto::hexEncode(m_key) : keyHex,
                                                 testTimeoutMs);
}

void TestServerGroupsService::writeFile(const QString& path, const QByteArray& data)
{
    // Creates the parent folders, so the asset and cache paths can be written into an empty
    // temporary folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

void TestServerGroupsService::firstLoad_data()
{
    QTest::addColumn<QString>("asset");
    QTest::addColumn<int>("assetVersion");
    QTest::addColumn<QString>("cache");
    QTest::addColumn<int>("cacheVersion");
    QTest::addColumn<qint64>("version");
    QTest::addColumn<QString>("source"); // whose list is in use: asset, cache, empty, none
    QTest::addColumn<QStringList>("logs");

    const QString p = QStringLiteral("[server-groups] ");
    // The asset is version 5 with no cache, so the log reports version 5 and length 14.
    QTest::newRow("asset only") << "valid" << 5 << "none" << 0 << qint64(5) << "asset"
                                << QStringList{p + "init done version=5 len=14"};
    // On equal versions the asset is kept, not the cache.
    QTest::newRow("same version: the asset wins the tie")
        << "valid" << 5 << "valid" << 5 << qint64(5) << "asset"
        << QStringList{p + "init done version=5 len=14"};
    QTest::newRow("newer cache wins") << "valid" << 5 << "valid" << 6 << qint64(6) << "cache"
                                      << QStringList{p + "init done version=6 len=18"};
    QTest::newRow("older cache ignored") << "valid" << 5 << "valid" << 4 << qint64(5) << "asset"
                                         << QStringList{p + "init done version=5 len=14"};
    // A newer cache that fails authentication is dropped after its decrypt error, and the asset's
    // version 5 stays.
    QTest::newRow("newer cache that fails to decrypt")
        << "valid" << 5 << "wrong-key" << 6 << qint64(5) << "asset"
        << QStringList{p + "decrypt error: authentication failed", p + "init done version=5 len=14"};
    // A cache that is not a blob is dropped silently; unlike an unreadable file, it adds no log
    // line.
    QTest::newRow("cache not a blob") << "valid" << 5 << "garbage" << 0 << qint64(5) << "asset"
                                      << QStringList{p + "init done version=5 len=14"};
    // The cache path is made a folder, so reading it fails with an OS message matched by prefix.
    QTest::newRow("cache unreadable")
        << "valid" << 5 << "directory" << 0 << qint64(5) << "asset"
        << QStringList{p + "cache read failed: *", p + "init done version=5 len=14"};
    // A cache alone, even at version 0, is used when the asset cannot be read.
    QTest::newRow("asset missing, cache used")
        << "none" << 0 << "valid" << 0 << qint64(0) << "cache"
        << QStringList{p + "asset load failed: *", p + "init done version=0 len=18"};
    // The asset claims version 9 but cannot be decrypted, so its version does not count and a
    // cache at version 1 wins.
    QTest::newRow("asset undecryptable, any cache that decrypts wins")
        << "wrong-key" << 9 << "valid" << 1 << qint64(1) << "cache"
        << QStringList{p + "decrypt error: authentication failed", p + "bundled asset failed to decrypt",
                       p + "init done version=1 len=18"};
    // With no usable list the version is -1 and the length 0; currentJson is empty and
    // currentJsonOrEmptyList gives "[]".
    QTest::newRow("35-byte asset rejected")
        << "short35" << 5 << "none" << 0 << qint64(-1) << "none"
        << QStringList{p + "decrypt error: blob too short: 35 bytes, need at least 36",
                       p + "bundled asset failed to decrypt", p + "init done version=-1 len=0"};
    // An empty plaintext is a loaded list with version 7, distinct from having no list at all.
    QTest::newRow("36-byte asset is an empty text") << "empty36" << 7 << "none" << 0 << qint64(7) << "empty"
                                                    << QStringList{p + "init done version=7 len=0"};
    QTest::newRow("asset header altered")
        << "tampered-version" << 5 << "none" << 0 << qint64(-1) << "none"
        << QStringList{p + "decrypt error: authentication failed", p + "bundled asset failed to decrypt",
                       p + "init done version=-1 len=0"};
    QTest::newRow("asset plaintext not UTF-8")
        << "bad-utf8" << 5 << "none" << 0 << qint64(-1) << "none"
        << QStringList{p + "decrypt error: plaintext is not valid UTF-8",
                       p + "bundled asset failed to decrypt", p + "init done version=-1 len=0"};
    QTest::newRow("asset not a blob")
        << "garbage" << 0 << "none" << 0 << qint64(-1) << "none"
        << QStringList{p + "decrypt error: not a server-groups blob", p + "bundled asset failed to decrypt",
                       p + "init done version=-1 len=0"};
    QTest::newRow("neither asset nor cache")
        << "none" << 0 << "none" << 0 << qint64(-1) << "none"
        << QStringList{p + "asset load failed: *", p + "init done version=-1 len=0"};
}

void TestServerGroupsService::firstLoad()
{
    QFETCH(QString, asset);
    QFETCH(int, assetVersion);
    QFETCH(QString, cache);
    QFETCH(int, cacheVersion);
    QFETCH(qint64, version);
    QFETCH(QString, source);
    QFETCH(QStringList, logs);

    // The kind names how each file is made; "garbage" is plain text, and an unknown kind gives an
    // empty body.
    const auto blobOf = [this](const QString& kind, quint32 v, const QByteArray& json) -> QByteArray {
        if (kind == "valid")
            return makeBlob(m_key, v, json);
        if (kind == "wrong-key")
            return makeBlob(m_otherKey, v, json);
        if (kind == "short35")
            return makeBlob(m_key, v, {}).first(35);
        if (kind == "empty36")
            return makeBlob(m_key, v, {});
        if (kind == "bad-utf8")
            return makeBlob(m_key, v, "[\"\xff\"]");
        if (kind == "tampered-version") {
            QByteArray blob = makeBlob(m_key, v, json);
            // Byte 7 is the low byte of the big-endian version, so v = 5 becomes 6 in the header
            // without resealing, and the tag check fails.
            blob[7] = char(v + 1);
            return blob;
        }
        if (kind == "garbage")
            return "<html>not here</html>";
        return {};
    };
    if (asset != "none")
        writeFile(assetPath(), blobOf(asset, assetVersion, assetJson));
    // "directory" makes the cache path a folder, so it exists but cannot be read as a file.
    if (cache == "directory")
        QVERIFY(QDir().mkpath(cachePath()));
    else if (cache != "none")
        writeFile(cachePath(), blobOf(cache, cacheVersion, cacheJson));

    LogCapture capture;
    auto service = makeService();
    // Nothing is loaded before init(); the version starts at -1.
    QCOMPARE(service->currentVersion(), -1);
    awaitTask(service->init());

    QCOMPARE(service->currentVersion(), version);
    if (source == "asset")
        QCOMPARE(service->currentJson(), std::optional(QString::fromUtf8(assetJson)));
    else if (source == "cache")
        QCOMPARE(service->currentJson(), std::optional(QString::fromUtf8(cacheJson)));
    else if (source == "empty")
        QCOMPARE(service->currentJson(), std::optional(QString()));
    else
        QCOMPARE(service->currentJson(), std::nullopt);
    // Whenever a list is loaded this equals currentJson; with no list it is "[]".
    QCOMPARE(service->currentJsonOrEmptyList(),
             source == "none" ? QStringLiteral("[]") : *service->currentJson());
    COMPARE_LOGS(LogCapture::lines, logs);
}

void TestServerGroupsService::initAndReadyShareOneLoad()
{
    writeFile(assetPath(), makeBlob(m_key, 3, assetJson));
    LogCapture capture;
    auto service = makeService();
    // ready() before init() starts the load just as init() would.
    awaitTask(service->ready());
    QCOMPARE(service->currentVersion(), 3);
    awaitTask(service->init());
    awaitTask(service->init());
    awaitTask(service->ready());
    // After ready, init, init and ready, only one load ran on the first service.
    COMPARE_LOGS(LogCapture::lines, QStringList{"[server-groups] init done version=3 len=14"});

    // Several waiters at once all complete from the one load.
    auto second = makeService();
    int completed = 0;
    // Each waiter counts one completion when its task ends.
    auto waiter = [&completed](QCoro::Task<> t) -> QCoro::Task<> {
        co_await t;
        ++completed;
    };
    auto a = waiter(second->init());
    auto b = waiter(second->ready());
    auto c = waiter(second->init());
    awaitTask(second->ready());
    // QTRY_COMPARE spins the event loop until all three waiters started before the load have also
    // ended.
    QTRY_COMPARE(completed, 3);
    // Two lines in total: one from the first service and one from the second, whose several calls
    // shared one load.
    QCOMPARE(LogCapture::lines.count("[server-groups] init done version=3 len=14"), 2);
}

void TestServerGroupsService::strictUtf8_data()
{
    QTest::addColumn<QByteArray>("plaintext");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ASCII JSON") << QByteArray(R"([{"servers":[]}])") << true;
    QTest::newRow("multi-byte")
        << QByteArray("[\"\xd8\xb3\xd8\xb1\xd9\x88\xd8\xb1\", \"\xe4\xb8\xad\", \"\xf0\x9f\x9b\xa1\"]")
        << true;
    // The invalid rows are named by the encoding error they carry; each must be refused, not
    // decoded with replacement characters.
    QTest::newRow("lone continuation byte") << QByteArray("[\"\x80\"]") << false;
    QTest::newRow("0xff") << QByteArray("\xff") << false;
    QTest::newRow("overlong slash") << QByteArray("[\"\xc0\xaf\"]") << false;
    QTest::newRow("encoded surrogate") << QByteArray("[\"\xed\xa0\x80\"]") << false;
    QTest::newRow("beyond U+10FFFF") << QByteArray("[\"\xf4\x90\x80\x80\"]") << false;
    QTest::newRow("truncated sequence at end") << QByteArray("[]\xe2\x82") << false;
}

void TestServerGroupsService::strictUtf8()
{
    QFETCH(QByteArray, plaintext);
    QFETCH(bool, valid);
    LogCapture capture;
    auto service = makeService();
    // decrypt() is called directly, so the UTF-8 check is tested apart from file loading.
    const auto decrypted = service->decrypt(makeBlob(m_key, 2, plaintext));
    QCOMPARE(bool(decrypted), valid);
    if (valid) {
        QCOMPARE(decrypted->version, 2);
        // A valid plaintext must come back as the exact same bytes.
        QCOMPARE(decrypted->json.toUtf8(), plaintext);
    } else {
        COMPARE_LOGS(LogCapture::lines,
                     QStringList{"[server-groups] decrypt error: plaintext is not valid UTF-8"});
    }
}

void TestServerGroupsService::keyText_data()
{
    QTest::addColumn<QString>("keyText"); // {key} stands for the right key's 64 hex digits
    QTest::addColumn<QString>("error");   // empty when the blob decrypts
    QTest::newRow("lower case") << "{key}"
                                << "";
    // Surrounding white space is trimmed and the digits may be upper case.
    QTest::newRow("upper case, surrounded by white space") << " \t{KEY}\n"
                                                           << "";
    // With 65 characters only whole byte pairs are read, so the trailing digit is dropped and the
    // key still decrypts.
    QTest::newRow("one extra character is ignored") << "{key}f"
                                                    << "";
    // 63 digits make 31 whole bytes, one short of the 32 an AES-256 key needs.
    QTest::newRow("63 characters") << "{key63}"
                                   << "key must be 32 bytes, got 31";
    // 64 characters, but the last two are not hex digits.
    QTest::newRow("not hexadecimal") << "{key62}zz"
                                     << "server-groups key is not hexadecimal";
    QTest::newRow("empty") << ""
                           << "key must be 32 bytes, got 0";
}

void TestServerGroupsService::keyText()
{
    QFETCH(QString, keyText);
    QFETCH(QString, error);
    const QString hex = Crypto::hexEncode(m_key);
    // "{key}" is replaced first; "{key63}" does not contain it, so the longer placeholders survive
    // until their own replace.
    keyText.replace("{key}", hex).replace("{KEY}", hex.toUpper()).replace("{key63}", hex.left(63));
    keyText.replace("{key62}", hex.left(62));
    LogCapture capture;
    auto service = makeService({}, keyText);
    const QByteArray blob = makeBlob(m_key, 4, assetJson);
    QCOMPARE(bool(service->decrypt(blob)), error.isEmpty());
    // The parsed key is kept: a second use gives the same answer.
    QCOMPARE(bool(service->decrypt(blob)), error.isEmpty());
    if (!error.isEmpty())
        COMPARE_LOGS(LogCapture::lines, QStringList(2, "[server-groups] decrypt error: " + error));
}

void TestServerGroupsService::refresh_data()
{
    // Mirror kinds: "blob:V" (a valid blob of version V), "badkey:V", "short:V" (35 bytes), "utf8:V"
    // (invalid UTF-8 inside), "status:N", "garbage", "empty" (200 with no body), "down" (closed port),
    // "hang" (accepts the connection, never answers).
    QTest::addColumn<int>("assetVersion"); // -1: no list in use
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("result");
    QTest::addColumn<qint64>("version");
    QTest::addColumn<int>("appliedFrom"); // 0 none, else mirror 1 or 2, whose bytes must be the cache
    QTest::addColumn<int>("secondHits");  // -1 when the second is not an HTTP mirror
    QTest::addColumn<QStringList>("logs");

    const QString p = QStringLiteral("[server-groups] ");
    // The first newer blob is applied and the refresh stops, so the second mirror gets no request.
    QTest::newRow("first mirror newer")
        << 5 << "blob:6"
        << "blob:7" << true << qint64(6) << 1 << 0 << QStringList{p + "applied version 6 from {m1}"};
    QTest::newRow("first unreachable, second newer")
        << 5 << "down"
        << "blob:6" << true << qint64(6) << 2 << 1
        << QStringList{p + "{m1} failed: *", p + "applied version 6 from {m2}"};
    // A first mirror that is not newer ends the refresh at once: the second mirror, though newer,
    // is not contacted and nothing is applied.
    QTest::newRow("first same version: stop, second not contacted")
        << 5 << "blob:5"
        << "blob:6" << false << qint64(5) << 0 << 0 << QStringList{p + "{m1}: version 5 not newer than 5"};
    QTest::newRow("first older: stop")
        << 5 << "blob:3"
        << "blob:6" << false << qint64(5) << 0 << 0 << QStringList{p + "{m1}: version 3 not newer than 5"};
    // A decrypt failure, a short blob or bad UTF-8 moves on to the next mirror instead of
    // stopping.
    QTest::newRow("first newer but undecryptable")
        << 5 << "badkey:6"
        << "blob:7" << true << qint64(7) << 2 << 1
        << QStringList{p + "decrypt error: authentication failed", p + "{m1}: decrypt failed",
                       p + "applied version 7 from {m2}"};
    QTest::newRow("first 35 bytes") << 5 << "short:6"
                                    << "blob:6" << true << qint64(6) << 2 << 1
                                    << QStringList{
                                           p + "decrypt error: blob too short: 35 bytes, need at least 36",
                                           p + "{m1}: decrypt failed", p + "applied version 6 from {m2}"};
    QTest::newRow("first not UTF-8") << 5 << "utf8:6"
                                     << "blob:6" << true << qint64(6) << 2 << 1
                                     << QStringList{p + "decrypt error: plaintext is not valid UTF-8",
                                                    p + "{m1}: decrypt failed",
                                                    p + "applied version 6 from {m2}"};
    // A status error and a non-blob body both move on; when no mirror yields a blob, the result is
    // false and the list stays.
    QTest::newRow("status 404, then not a blob")
        << 5 << "status:404"
        << "garbage" << false << qint64(5) << 0 << 1
        << QStringList{p + "{m1} status=404", p + "{m2}: not a server-groups blob"};
    QTest::newRow("status 500, then newer")
        << 5 << "status:500"
        << "blob:6" << true << qint64(6) << 2 << 1
        << QStringList{p + "{m1} status=500", p + "applied version 6 from {m2}"};
    QTest::newRow("empty body, then newer")
        << 5 << "empty"
        << "blob:6" << true << qint64(6) << 2 << 1
        << QStringList{p + "{m1}: not a server-groups blob", p + "applied version 6 from {m2}"};
    QTest::newRow("first times out") << 5 << "hang"
                                     << "blob:6" << true << qint64(6) << 2 << 1
                                     << QStringList{p + "{m1} failed: timed out after 1000 ms",
                                                    p + "applied version 6 from {m2}"};
    // Both URLs point at closed ports, so mirror 2's hit count is not checked (-1).
    QTest::newRow("both unreachable")
        << 5 << "down"
        << "down" << false << qint64(5) << 0 << -1 << QStringList{p + "{m1} failed: *", p + "{m2} failed: *"};
    // With no list in use the current version is -1, so even version 0 counts as newer and is
    // applied from the first mirror.
    QTest::newRow("no list in use: any valid blob is accepted")
        << -1 << "blob:0"
        << "blob:9" << true << qint64(0) << 1 << 0 << QStringList{p + "applied version 0 from {m1}"};
}

void TestServerGroupsService::refresh()
{
    QFETCH(int, assetVersion);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, result);
    QFETCH(qint64, version);
    QFETCH(int, appliedFrom);
    QFETCH(int, secondHits);
    QFETCH(QStringList, logs);

    // Rows with -1 write no asset, which leaves the service with no list after init.
    if (assetVersion >= 0)
        writeFile(assetPath(), makeBlob(m_key, quint32(assetVersion), assetJson));

    MirrorServer server;
    QVERIFY(server.listening());
    // It listens but never reads or answers, so the request waits until the service's one-second
    // timeout.
    QTcpServer silent; // for "hang": the OS accepts the connection, nobody ever answers
    QStringList urls;
    for (int i = 0; i < 2; ++i) {
        const QString behaviour = i == 0 ? first : second;
        // "blob:6" gives kind "blob" and number 6; kinds without a number read as 0.
        const QString kind = behaviour.section(':', 0, 0);
        const int number = behaviour.section(':', 1, 1).toInt();
        // Each mirror's JSON names the mirror and version, so the expected list can be rebuilt
        // from appliedFrom and version.
        const QByteArray json =
            QStringLiteral(R"([{"name":"mirror%1-v%2"}])").arg(i + 1).arg(number).toUtf8();
        auto& m = server.mirrors[i];
        urls << server.url(i);
        if (kind == "blob")
            m.body = makeBlob(m_key, number, json);
        else if (kind == "badkey")
            m.body = makeBlob(m_otherKey, number, json);
        else if (kind == "short")
            m.body = makeBlob(m_key, number, {}).first(35);
        else if (kind == "utf8")
            m.body = makeBlob(m_key, number, "[\"\xc0\xaf\"]");
        else if (kind == "status") {
            m.status = number;
            m.body = "error page";
        } else if (kind == "garbage")
            m.body = "<html>moved</html>";
        else if (kind == "down")
            urls[i] = QStringLiteral("http://127.0.0.1:%1/cfg.enc").arg(closedPort());
        else if (kind == "hang") {
            QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
            urls[i] = QStringLiteral("http://127.0.0.1:%1/cfg.enc").arg(silent.serverPort());
        }
    }
    // Placeholders become the actual URLs, which include the OS-chosen ports.
    for (QString& line : logs)
        line.replace("{m1}", urls[0]).replace("{m2}", urls[1]);

    auto service = makeService(urls);
    awaitTask(service->init());
    const std::optional<QString> before = service->currentJson();
    // Capturing starts after init, so the first load's "init done" line is not part of the
    // expected logs.
    LogCapture capture;
    QCOMPARE(awaitTask(service->refreshFromRemote()), result);

    QCOMPARE(service->currentVersion(), version);
    if (secondHits >= 0)
        QCOMPARE(server.mirrors[1].hits, secondHits);
    COMPARE_LOGS(LogCapture::lines, logs);
    // When nothing is applied, the list is unchanged and no cache file is created.
    if (appliedFrom == 0) {
        QCOMPARE(service->currentJson(), before);
        QVERIFY(!QFile::exists(cachePath()));
    } else {
        QCOMPARE(service->currentJson(),
                 std::optional(QStringLiteral(R"([{"name":"mirror%1-v%2"}])").arg(appliedFrom).arg(version)));
        QFile cache(cachePath());
        QVERIFY(cache.open(QIODevice::ReadOnly));
        // The cache holds the mirror's bytes exactly as downloaded.
        QCOMPARE(cache.readAll(), server.mirrors[appliedFrom - 1].body);
    }
}

void TestServerGroupsService::refreshWaitsForFirstLoad()
{
    writeFile(assetPath(), makeBlob(m_key, 5, assetJson));
    MirrorServer server;
    server.mirrors[0].body = makeBlob(m_key, 5, assetJson);
    LogCapture capture;
    auto service = makeService({server.url(0), server.url(1)});
    // No init(): the refresh itself must load first, or it would compare against -1 and take v5.
    QCOMPARE(awaitTask(service->refreshFromRemote()), false);
    // The first load's line comes first, then the comparison against version 5.
    COMPARE_LOGS(LogCapture::lines,
                 (QStringList{"[server-groups] init done version=5 len=14",
                              "[server-groups] " + server.url(0) + ": version 5 not newer than 5"}));
}

void TestServerGroupsService::versionOnlyGrows()
{
    writeFile(assetPath(), makeBlob(m_key, 5, assetJson));
    MirrorServer server;
    auto service = makeService({server.url(0), server.url(1)});
    awaitTask(service->init());

    // The mirrors' bodies are changed between refreshes, and the server reads them on each
    // request.
    server.mirrors[0].body = makeBlob(m_key, 8, "[8]");
    QVERIFY(awaitTask(service->refreshFromRemote()));
    QCOMPARE(service->currentVersion(), 8);

    // A mirror rolled back to an older list must not take the client back with it.
    server.mirrors[0].body = makeBlob(m_key, 6, "[6]");
    server.mirrors[1].body = makeBlob(m_key, 7, "[7]");
    QVERIFY(!awaitTask(service->refreshFromRemote()));
    QCOMPARE(service->currentVersion(), 8);
    QCOMPARE(service->currentJson(), std::optional(QStringLiteral("[8]")));
    // The refresh stopped at the first mirror's older version 6, so mirror 2's version 7, also
    // older than 8, was never fetched.
    QCOMPARE(server.mirrors[1].hits, 0);

    server.mirrors[0].body = makeBlob(m_key, 9, "[9]");
    QVERIFY(awaitTask(service->refreshFromRemote()));
    QCOMPARE(service->currentJson(), std::optional(QStringLiteral("[9]")));
}

void TestServerGroupsService::cacheReplacedAtomicallyAndReadNextStart()
{
    writeFile(assetPath(), makeBlob(m_key, 5, assetJson));
    // The existing cache is older (4) than the asset (5), so the asset is what the first service
    // starts from.
    const QByteArray oldCache = makeBlob(m_key, 4, "[4]");
    writeFile(cachePath(), oldCache);
    MirrorServer server;
    server.mirrors[0].body = makeBlob(m_key, 6, cacheJson);

    {
        auto service = makeService({server.url(0), server.url(1)});
        // The service is destroyed at the end of the block, so the cache on disk is read back
        // after the service is gone.
        QVERIFY(awaitTask(service->refreshFromRemote()));
    }
    QFile cache(cachePath());
    QVERIFY(cache.open(QIODevice::ReadOnly));
    QCOMPARE(cache.readAll(), server.mirrors[0].body);
    // Replaced through a temporary file and a rename: nothing else is left beside the cache.
    QCOMPARE(QDir(QFileInfo(cachePath()).absolutePath())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"server_groups.enc"});

    // The next start picks the cached list over the older asset, without any network.
    auto next = makeService();
    awaitTask(next->init());
    QCOMPARE(next->currentVersion(), 6);
    QCOMPARE(next->currentJson(), std::optional(QString::fromUtf8(cacheJson)));
}

void TestServerGroupsService::cacheWriteFailureKeepsNewList()
{
    writeFile(assetPath(), makeBlob(m_key, 5, assetJson));
    // The cache's folder is a regular file, so the cache can never be written.
    writeFile(m_dir->filePath("support"), "in the way");
    MirrorServer server;
    server.mirrors[0].body = makeBlob(m_key, 6, cacheJson);
    auto service = makeService({server.url(0), server.url(1)});
    awaitTask(service->init());
    LogCapture capture;
    QVERIFY(awaitTask(service->refreshFromRemote()));
    QCOMPARE(service->currentVersion(), 6);
    QCOMPARE(service->currentJson(), std::optional(QString::fromUtf8(cacheJson)));
    // The failed write is logged before the "applied" line, and the new list stays in memory with
    // refreshFromRemote still returning true.
    COMPARE_LOGS(LogCapture::lines, (QStringList{"[server-groups] cache write failed: *",
                                                 "[server-groups] applied version 6 from " + server.url(0)}));
}

// The asset compiled into the client and the key compiled into it must belong together.
void TestServerGroupsService::embeddedAssetDecryptsWithBuildKey()
{
    // Reads the real build's asset path and key instead of this test's random key.
    const BuildSettings settings = BuildSettings::compiled();
    const QString asset = settings.asset(QStringLiteral("server_groups.enc"));
    if (!QFile::exists(asset))
        QSKIP("this build embeds no server-group asset");
    LogCapture capture;
    // The cache path names a file that does not exist, and no mirrors are given, so only the
    // embedded asset can supply the list.
    ServerGroupsService service(asset, m_dir->filePath("no-cache.enc"), {}, settings.serverGroupsKeyHex);
    awaitTask(service.init());
    QVERIFY(service.currentVersion() >= 0);
    QVERIFY(QJsonDocument::fromJson(service.currentJsonOrEmptyList().toUtf8()).isArray());
    // The embedded list must split into at least one group.
    QVERIFY(service.individualGroupJsons().size() >= 1);
}

void TestServerGroupsService::individualGroupJsons_data()
{
    QTest::addColumn<QString>("plaintext");    // "<null>": no list loaded
    QTest::addColumn<QStringList>("expected"); // in any order
    QTest::newRow("no list") << "<null>" << QStringList{"[]"};
    // Anything that is not a non-empty JSON array, including an empty text, comes back as the
    // whole text in one element.
    QTest::newRow("empty array: one element, the whole list") << "[]" << QStringList{"[]"};
    QTest::newRow("empty array with spaces: the text as it is") << "[ ]" << QStringList{"[ ]"};
    QTest::newRow("empty text") << "" << QStringList{""};
    QTest::newRow("not JSON") << "servers?" << QStringList{"servers?"};
    QTest::newRow("an object, not an array") << R"({"servers":[]})" << QStringList{R"({"servers":[]})"};
    QTest::newRow("one group") << R"([{"name":"a","servers":[{"server_addr":"10.0.0.1:443"}]}])"
                               << QStringList{R"([{"name":"a","servers":[{"server_addr":"10.0.0.1:443"}]}])"};
    // Each element is cut out as text and wrapped as a one-element array.
    QTest::newRow("three groups")
        << R"([{"name":"a","weight":3},{"name":"b","servers":[]},{"name":"c","x":{"y":[1,2]}}])"
        << QStringList{R"([{"name":"a","weight":3}])", R"([{"name":"b","servers":[]}])",
                       R"([{"name":"c","x":{"y":[1,2]}}])"};
    // The native core gets each group exactly as published: key order and number forms are kept.
    QTest::newRow("group text untouched")
        << R"([{"z":1,"a":12345678901234567891,"f":1.50,"e":1e3}])"
        << QStringList{R"([{"z":1,"a":12345678901234567891,"f":1.50,"e":1e3}])"};
    // Commas, brackets, braces and escaped quotes inside strings do not split a group.
    QTest::newRow("separators inside strings")
        << R"([{"name":"a,]}\"{["},{"name":"\\"}])"
        << QStringList{R"([{"name":"a,]}\"{["}])", R"([{"name":"\\"}])"};
    // White space between elements is dropped, while the spacing inside an element is kept.
    QTest::newRow("white space between groups")
        << "[\n  {\"a\": 1} ,\n\t{\"b\": [2, 3]}\n]" << QStringList{"[{\"a\": 1}]", "[{\"b\": [2, 3]}]"};
    QTest::newRow("groups that are not objects")
        << R"([1,"two",[3],null])" << QStringList{"[1]", R"(["two"])", "[[3]]", "[null]"};
}

void TestServerGroupsService::individualGroupJsons()
{
    QFETCH(QString, plaintext);
    QFETCH(QStringList, expected);
    // "<null>" writes no asset, so no list is loaded and the answer is the single "[]".
    if (plaintext != "<null>")
        writeFile(assetPath(), makeBlob(m_key, 1, plaintext.toUtf8()));
    LogCapture capture;
    auto service = makeService();
    awaitTask(service->init());
    QStringList got = service->individualGroupJsons();
    // Both lists are sorted because the groups come back in varying order.
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
}

void TestServerGroupsService::individualGroupJsonsShuffled()
{
    // Six distinct groups, giving 720 possible orders.
    QJsonArray groups;
    for (int i = 0; i < 6; ++i)
        groups.append(QJsonObject{{"name", QString::number(i)}});
    writeFile(assetPath(), makeBlob(m_key, 1, QJsonDocument(groups).toJson(QJsonDocument::Compact)));
    LogCapture capture;
    auto service = makeService();
    awaitTask(service->init());
    QSet<QString> orders;
    for (int i = 0; i < 40; ++i)
        orders.insert(service->individualGroupJsons().join(QLatin1Char('|')));
    // 720 orders: forty reads all alike would mean no shuffle (odds of a false alarm ~1e-110).
    QVERIFY(orders.size() > 1);
}

QTEST_GUILESS_MAIN(TestServerGroupsService)
#include "tst_server_groups_service.moc"
