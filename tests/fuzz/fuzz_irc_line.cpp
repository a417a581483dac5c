// Lines from the chat server: how each is classified, what reaches the log, and that any payload the
// client sends reads back unchanged from the line a server relays.
#include "fuzz_support.h"
#include "services/irc_framing.h"
#include "services/irc_service.h"

FUZZ_INITIALISE

namespace {
const QString kChannel = QStringLiteral("#openclaw");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Kind = IrcFraming::IncomingLine::Kind;
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool()) {
        const QString line = QString::fromStdString(in.ConsumeRemainingBytesAsString());
        const IrcFraming::IncomingLine parsed = IrcFraming::parseLine(line);
        const QString logged = IrcService::redact(line);
        if (parsed.kind == Kind::Privmsg) {
            FUZZ_CHECK(!parsed.source.isEmpty() && !parsed.target.isEmpty() && !parsed.text.isEmpty());
            // A chat text never reaches the log: what is kept is the part in front of it.
            FUZZ_CHECK(logged.endsWith(QLatin1String("<redacted>")));
            FUZZ_CHECK(line.endsWith(parsed.text));
            FUZZ_CHECK(logged.size() - 10 <= line.size() - parsed.text.size());
        }
        if (parsed.kind == Kind::Ping)
            FUZZ_CHECK(line.endsWith(parsed.text));
        return 0;
    }
    // What we send, as another member receives it.
    const QString text = QString::fromStdString(in.ConsumeRemainingBytesAsString());
    if (text.trimmed().isEmpty() || text.contains(QChar(0)))
        return 0;
    const QString source = QStringLiteral("me!~me@host.example");
    const QStringList payloads =
        IrcFraming::privmsgPayloadsForChannel(text, kChannel, IrcFraming::relayPrefixBytes(source), 42);
    for (const QString& payload : payloads) {
        const QString line = QLatin1Char(':') + source + QStringLiteral(" PRIVMSG ") + kChannel +
                             QStringLiteral(" :") + payload;
        // Within the 512 bytes a server relays, CR LF included.
        FUZZ_CHECK(line.toUtf8().size() <= IrcFraming::maxLineBytes);
        const IrcFraming::IncomingLine parsed = IrcFraming::parseLine(line);
        FUZZ_CHECK(parsed.kind == Kind::Privmsg);
        FUZZ_CHECK(parsed.source == QLatin1String("me") && parsed.target == kChannel);
        FUZZ_CHECK(parsed.text == payload);
    }
    return 0;
}
