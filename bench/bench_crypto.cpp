// Server-group blob decryption speed against what OpenSSL itself reaches on this machine.
// Goal: decrypting a 1 MiB blob at no less than half the AES-256-GCM speed `openssl speed` reports.
// Exit status 1 when the goal is missed.

#include "crypto/aes_gcm.h"
#include "crypto/hex.h"
#include "crypto/server_groups_blob.h"
#include "services/server_groups_service.h"

#include <cstdio>
#include <ctime>
#include <optional>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

constexpr qsizetype blobPlaintextSize = 1024 * 1024;
constexpr qint64 minimumRunNs = 1'000'000'000;

struct Rate {
    double cpuKBps;  // per second of this process's CPU time: the basis `openssl speed` uses
    double wallKBps; // per second of wall-clock time: lower on a busy machine
};

// Runs `decryptOnce` repeatedly for about a second, in 1000s of bytes per second (the unit of
// `openssl speed`).
template <typename F> Rate measure(F decryptOnce)
{
    for (int i = 0; i < 3; ++i) // warm caches and the allocator
        decryptOnce();
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    qint64 rounds = 0;
    while (timer.nsecsElapsed() < minimumRunNs) {
        decryptOnce();
        ++rounds;
    }
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double wallSeconds = double(timer.nsecsElapsed()) / 1e9;
    const double kBytes = double(rounds) * double(blobPlaintextSize) / 1000.0;
    return {kBytes / cpuSeconds, kBytes / wallSeconds};
}

// OpenSSL's own AES-256-GCM figure for 16 KiB buffers, or nothing when the tool is missing or its
// output cannot be read.
std::optional<double> opensslKBps()
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(openssl, {QStringLiteral("speed"), QStringLiteral("-evp"), QStringLiteral("aes-256-gcm"),
                            QStringLiteral("-bytes"), QStringLiteral("16384"), QStringLiteral("-seconds"),
                            QStringLiteral("1")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return std::nullopt;
    // The result line: "AES-256-GCM    4567890.12k".
    static const QRegularExpression line(QStringLiteral("^aes-256-gcm\\s+([0-9.]+)k\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::MultilineOption);
    const auto match = line.match(QString::fromLocal8Bit(process.readAllStandardOutput()));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    // A realistic list: ASCII JSON, as the service decodes it to text after decrypting.
    QByteArray plaintext;
    plaintext.reserve(blobPlaintextSize);
    while (plaintext.size() < blobPlaintextSize)
        plaintext += R"({"name":"group","servers":[{"server_addr":"203.0.113.7:443","transport":"vless"}]},)";
    plaintext.truncate(blobPlaintextSize);

    const QByteArray key = Crypto::randomBytes(Crypto::aesGcmKeySize);
    const QByteArray blob = *Crypto::ServerGroupsBlob::seal(key, 1, plaintext);

    // The cipher alone, and the service's whole decryption (split, authenticate, decrypt, strict UTF-8).
    const Rate cipher = measure([&] {
        const auto opened = Crypto::ServerGroupsBlob::open(key, blob);
        if (!opened || opened->plaintext.size() != blobPlaintextSize)
            qFatal("blob did not decrypt");
    });
    ServerGroupsService service(QString(), QString(), {}, Crypto::hexEncode(key));
    const Rate whole = measure([&] {
        const auto list = service.decrypt(blob);
        if (!list || list->json.size() != blobPlaintextSize)
            qFatal("service did not decrypt");
    });

    std::printf("1 MiB blob, blob decryption:      %12.2f kB/s per CPU second (%.2f per wall second)\n",
                cipher.cpuKBps, cipher.wallKBps);
    std::printf("1 MiB blob, service decryption:   %12.2f kB/s per CPU second (%.2f per wall second; "
                "includes strict UTF-8 decoding)\n",
                whole.cpuKBps, whole.wallKBps);

    const auto reference = opensslKBps();
    if (!reference) {
        std::printf("openssl speed: not available; no comparison made\n");
        return 0;
    }
    // Both figures per CPU second, so other work on the machine does not skew the comparison.
    const double ratio = whole.cpuKBps / *reference;
    std::printf("openssl speed -evp aes-256-gcm:   %12.2f kB/s per CPU second (16384-byte buffers)\n",
                *reference);
    std::printf("ratio service / openssl:          %12.2f (goal >= 0.50)  %s\n", ratio,
                ratio >= 0.5 ? "PASS" : "FAIL");
    std::printf("ratio blob / openssl:             %12.2f\n", cipher.cpuKBps / *reference);
    return ratio >= 0.5 ? 0 : 1;
}
