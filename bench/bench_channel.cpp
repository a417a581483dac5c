// Round trip of one backend request through the native channel and the core stand-in to a local
// backend: prints the median over a few hundred sequential calls.
//   bench_channel [calls]      (the core binary: $ZEMBRIO_CORE, else next to this program)
#include "../tests/core/core_harness.h"
#include "../tests/support/qcoro_test.h"
#include "platform/local_socket_channel.h"

#include <algorithm>
#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Never fewer than 10 calls; a non-numeric argument makes atoi return 0, so it also becomes
    // 10. Without an argument, 300 calls.
    const int calls = argc > 1 ? std::max(10, atoi(argv[1])) : 300;
    // Only filled in when unset: it then points at zembrio-core next to this executable.
    if (qEnvironmentVariableIsEmpty("ZEMBRIO_CORE"))
        qputenv("ZEMBRIO_CORE",
                QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/zembrio-core"))
                    .absoluteFilePath()
                    .toLocal8Bit());

    // Every request gets status 200 and the same tiny JSON body, so the time measured is the
    // channel and core path rather than backend work.
    MiniHttpServer backend([](const MiniHttpServer::Request&) {
        return MiniHttpServer::Response{200, QByteArray(R"({"ok":true})")};
    });
    CoreProcess core;
    // An empty string means the core started. Any other text describes the problem and ends the
    // benchmark with exit code 1.
    if (const QString problem = core.start(backend.url()); !problem.isEmpty()) {
        std::fprintf(stderr, "bench_channel: %s\n", qPrintable(problem));
        return 1;
    }
    LocalSocketChannel channel(core.vpnChannel());
    const QCborMap record{{QStringLiteral("method"), QStringLiteral("GET")},
                          {QStringLiteral("path"), QStringLiteral("/api/v1/ping")},
                          {QStringLiteral("body"), QByteArray()},
                          {QStringLiteral("serverGroups"), QStringLiteral("[]")},
                          {QStringLiteral("vlessCarrier"), QStringLiteral("http2")}};

    awaitTask(channel.call(QStringLiteral("httpRequest"), record)); // warm-up: connect both hops
    QList<qint64> samples;
    samples.reserve(calls);
    for (int i = 0; i < calls; ++i) {
        QElapsedTimer t;
        t.start();
        const QCborValue envelope = awaitTask(channel.call(QStringLiteral("httpRequest"), record));
        samples.append(t.nsecsElapsed());
        // A reply shorter than two bytes counts as no reply and stops the whole run.
        if (envelope.toByteArray().size() < 2) {
            std::fprintf(stderr, "bench_channel: call %d got no reply\n", i);
            return 1;
        }
    }
    std::sort(samples.begin(), samples.end());
    // The sorted samples are indexed directly. For 300 calls the median is samples[150] and p90 is
    // samples[270].
    std::printf("bench_channel: httpRequest round trip median %.3f ms, p90 %.3f ms over %d calls\n",
                double(samples[calls / 2]) / 1e6, double(samples[calls * 9 / 10]) / 1e6, calls);
    // The exit status also reports whether the core process ended with code 0.
    return core.terminate() == 0 ? 0 : 1;
}
