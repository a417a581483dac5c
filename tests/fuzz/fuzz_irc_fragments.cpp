// Chat texts in PRIVMSG payloads: the fragment header reader, the assembler fed any sequence of
// payloads from a few senders over time, and the round trip of a user's text through the sender's
// splitter and the receiver's assembler.
#include "fuzz_support.h"
#include "models/chat_message.h"
#include "services/irc_framing.h"
#include "support/fake_clock.h"

#include <QStringList>

FUZZ_INITIALISE

namespace {
const QString kChannel = QStringLiteral("#openclaw");

void assembleAnything(FuzzedDataProvider& in)
{
    FakeClock clock;
    int delivered = 0;
    IrcMessageAssembler assembler(
        &clock, [&](const QString&, const QString&) { ++delivered; }, 120, 1000);
    static const QStringList senders{QStringLiteral("agent"), QStringLiteral("other"), QStringLiteral("a")};
    static const QStringList targets{kChannel, QStringLiteral("#OpenClaw"), QStringLiteral("nick")};
    const int steps = in.ConsumeIntegralInRange(0, 40);
    for (int i = 0; i < steps && in.remaining_bytes() > 0; ++i) {
        const QString payload = Fuzz::takeText(in, 600);
        if (const auto fragment = IrcFraming::parseFragment(payload)) {
            FUZZ_CHECK(fragment->index >= 0 && fragment->index < fragment->count);
            FUZZ_CHECK(!fragment->id.isEmpty());
        }
        assembler.handlePayload(senders[in.ConsumeIntegralInRange(0, 2)],
                                targets[in.ConsumeIntegralInRange(0, 2)], payload);
        clock.advanceMs(in.ConsumeIntegralInRange(0, 2000));
        if (in.ConsumeBool())
            assembler.flush();
    }
    assembler.flush();
    FUZZ_CHECK(!assembler.hasPendingPlain());
    assembler.reset();
    FUZZ_CHECK(assembler.fragmentBufferCount() == 0);
}

void roundTrip(const QString& text, qint64 id)
{
    // A text longer than a chat message may be arrives cut, by design.
    if (text.trimmed().isEmpty() || text.contains(QChar(0)) || text.size() > ChatText::maxChars)
        return;
    QStringList payloads;
    try {
        payloads = IrcFraming::privmsgPayloadsForChannel(
            text, kChannel, IrcFraming::assumedRelayPrefixBytes(QStringLiteral("me")), id);
    } catch (const IrcFramingError&) {
        FUZZ_CHECK(false); // the usual channel always leaves room
    }
    FakeClock clock;
    QStringList received;
    IrcMessageAssembler assembler(&clock, [&](const QString&, const QString& t) { received << t; });
    for (const QString& payload : payloads) {
        // Every payload fits one line, source included.
        FUZZ_CHECK(
            payload.toUtf8().size() <=
            IrcFraming::plainBudget(kChannel, IrcFraming::assumedRelayPrefixBytes(QStringLiteral("me"))));
        assembler.handlePayload(QStringLiteral("me"), kChannel, payload);
    }
    assembler.flush();
    FUZZ_CHECK(received.size() == 1);
    FUZZ_CHECK(received.first() == text);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool()) {
        const qint64 id = in.ConsumeIntegralInRange<qint64>(0, qint64(1) << 60);
        roundTrip(QString::fromStdString(in.ConsumeRemainingBytesAsString()), id);
    } else {
        assembleAnything(in);
    }
    return 0;
}
