// The framing of a 1 MiB text into PRIVMSG payloads and back, in MB/s.
//
//   bench_framing

#include "base/clock.h"
#include "services/irc_framing.h"

#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>

namespace {
// Splits the same text into payloads five times, then feeds the last split's payloads to one
// assembler five times, so both rates count five passes over the text.
void framing()
{
    const QString line = QStringLiteral("A line of the answer with \u00e9 and \u4e2d in it.\n");
    const qsizetype lineBytes = line.toUtf8().size();
    QString text;
    // The loop adds whole lines until the UTF-8 size reaches 1 MiB, so the text can run past it by
    // up to one line; `megabytes` is measured afterwards for that reason.
    for (qsizetype bytes = 0; bytes < 1024 * 1024; bytes += lineBytes)
        text += line;
    const double megabytes = text.toUtf8().size() / 1e6;
    const QString channel = QStringLiteral("#openclaw");
    const int relay = IrcFraming::relayPrefixBytes(QStringLiteral("bench!~bench@127.0.0.1"));
    constexpr int rounds = 5;

    QElapsedTimer timer;
    QStringList payloads;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        payloads = IrcFraming::privmsgPayloadsForChannel(text, channel, relay, 1'700'000'000'000'000 + i);
    const double splitSeconds = timer.nsecsElapsed() / 1e9;

    qint64 received = 0;
    IrcMessageAssembler assembler(&Clock::system(),
                                  [&](const QString&, const QString& t) { received += t.size(); });
    timer.start();
    for (int i = 0; i < rounds; ++i)
        for (const QString& p : std::as_const(payloads))
            assembler.handlePayload(QStringLiteral("openclaw"), channel, p);
    const double joinSeconds = timer.nsecsElapsed() / 1e9;
    printf("framing of a %.2f MB text: %zd payloads; split %.1f MB/s, reassembled %.1f MB/s%s\n", megabytes,
           size_t(payloads.size()), rounds * megabytes / splitSeconds, rounds * megabytes / joinSeconds,
           received == qint64(text.size()) * rounds ? "" : " (MISMATCH)");
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication core(argc, argv);
    framing();
    return 0;
}
