/*
 * Frames outgoing chat text into IRC PRIVMSG payloads that fit the line limit, parses incoming
 * lines and reassembles what arrives. Outgoing text is split per line by a UTF-8 byte budget. When
 * that gives more than one payload, holds a line break, or would read as a fragment, the text goes
 * out instead as Base64 fragments, each carrying the marker, the tag, an id, a zero-padded index
 * and the count. IrcMessageAssembler takes each received payload. Fragments are buffered per
 * sender, target and id until every index has arrived, with caps on sets, fragments and characters
 * and a lifetime checked against the injected clock. Long plain payloads are joined until a short
 * one or the flush timer ends them. Both paths deliver through the sink.
 */
#include "services/irc_framing.h"

#include "base/clock.h"
#include "base/logging.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace IrcFraming {
namespace {

// UTF-8 length of the character starting at `i`, and how many UTF-16 units it takes. A lone
// surrogate counts as one character of 3 bytes (it is sent as U+FFFD).
std::pair<int, int> characterAt(const QString& text, qsizetype i)
{
    // A high surrogate followed by a low one is one 4-byte character over two units. Otherwise a
    // unit below 0x80 takes 1 byte, below 0x800 takes 2 and any other takes 3; "é" (U+00E9) gives
    // {2, 1}.
    const char16_t u = text.at(i).unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode()))
        return {4, 2};
    if (u < 0x80)
        return {1, 1};
    if (u < 0x800)
        return {2, 1};
    return {3, 1};
}

int utf8Length(const QString& text)
{
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const auto [e, units] = characterAt(text, i);
        bytes += e;
        i += units;
    }
    return bytes;
}

int commandPrefixBytes(const QString& channel)
{
    // The bytes of "PRIVMSG <channel> :" before the text; "#a" gives 12.
    return utf8Length(QStringLiteral("PRIVMSG %1 :").arg(channel));
}

// A decimal integer with an optional sign; leading zeros are allowed.
std::optional<qint64> parseDecimal(QStringView text)
{
    // An empty text or a lone sign gives nullopt. Overflow is checked before each step, so a value
    // past qint64's maximum gives nullopt rather than wrapping.
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (value > (std::numeric_limits<qint64>::max() - (c - u'0')) / 10)
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

} // namespace

int relayPrefixBytes(const QString& source)
{
    // A source of "nick!u@h" gives 8 + 2 = 10.
    return utf8Length(source) + 2; // ":" and the space after it
}

int assumedRelayPrefixBytes(const QString& nickname)
{
    // ":" nick "!~" user "@" host " "
    return 1 + utf8Length(nickname) + 2 + assumedUserBytes + 1 + assumedHostBytes + 1;
}

int plainBudget(const QString& channel, int relayPrefixBytes)
{
    // The bytes left for message text once the command and the prefix the relay adds are taken off
    // maxLineBytes.
    return maxLineBytes - commandPrefixBytes(channel) - relayPrefixBytes;
}

QStringList splitPrivmsgForChannel(const QString& text, const QString& channel, int relayPrefixBytes)
{
    const int budget = plainBudget(channel, relayPrefixBytes);
    // A budget below minPlainBudget means the channel leaves too little room, and the whole send
    // is refused.
    if (budget < minPlainBudget)
        throw IrcFramingError(channelTooLongMessage);

    // CRLF is replaced first and a lone CR after it, so "a\r\nb" gives the two lines "a" and "b"
    // with no empty line between them.
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QStringList payloads;
    for (const QString& line : normalized.split(QLatin1Char('\n'))) {
        // An empty line goes out as a single space, so blank lines survive as payloads of their
        // own.
        if (line.isEmpty()) {
            payloads << QStringLiteral(" ");
            continue;
        }
        qsizetype start = 0;
        int bytes = 0;
        for (qsizetype i = 0; i < line.size();) {
            const auto [e, units] = characterAt(line, i);
            // A chunk is closed before the character that would pass the budget. `i > start` gives
            // every chunk at least one character, and a surrogate pair is never split, because i
            // advances by whole characters.
            if (i > start && bytes + e > budget) {
                payloads << line.mid(start, i - start);
                start = i;
                bytes = 0;
            }
            bytes += e;
            i += units;
        }
        payloads << line.mid(start);
    }
    return payloads;
}

QString base36(qint64 value)
{
    // A negative id is written as "0".
    return QString::number(value < 0 ? 0 : value, 36).toLower();
}

QStringList privmsgPayloadsForChannel(const QString& text, const QString& channel, int relayPrefixBytes,
                                      qint64 idMicros)
{
    // The plain split runs even when fragments follow, so a channel too long for plain text
    // already throws here.
    const QStringList plain = splitPrivmsgForChannel(text, channel, relayPrefixBytes);
    // A text that would read as a fragment header on arrival goes out in fragments too.
    if (plain.size() == 1 && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
        !parseFragment(plain.first()))
        return plain;

    const QString id = base36(idMicros);
    // The whole original text goes into the Base64, line breaks included, so the receiver gets it
    // back unchanged.
    const QByteArray encoded = text.toUtf8().toBase64();
    // The data budget is measured with eight-digit index and count fields, the width every
    // fragment uses while the count has at most eight digits.
    const QString header =
        QLatin1Char(fragmentMarker) + fragmentTag + id + QStringLiteral(":00000000:00000000:");
    const int dataBudget = maxLineBytes - commandPrefixBytes(channel) - utf8Length(header) - relayPrefixBytes;
    if (dataBudget < minFragmentDataBudget)
        throw IrcFramingError(channelTooLongMessage);

    // Ceiling division, at least one fragment: 1000 Base64 characters with a budget of 400 give 3
    // fragments.
    const qsizetype n = std::max<qsizetype>(1, (encoded.size() + dataBudget - 1) / dataBudget);
    const int width = std::max<int>(8, int(QString::number(n).size()));
    QStringList payloads;
    payloads.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        // Each fragment is the marker, the tag, the id, then ":" index ":" count ":" and its slice
        // of the Base64. Index 0 of 3 is written "00000000:00000003".
        payloads << QLatin1Char(fragmentMarker) + fragmentTag + id + QLatin1Char(':') +
                        QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0')) + QLatin1Char(':') +
                        QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')) + QLatin1Char(':') +
                        QString::fromLatin1(encoded.mid(i * dataBudget, dataBudget));
    }
    return payloads;
}

std::optional<IncomingFragment> parseFragment(const QString& payload)
{
    // Needs the marker and the tag, then an id, an index and a count, each non-empty and followed
    // by ":". The data after the third ":" may be empty. The index must lie in [0, count), which
    // also refuses a count of zero or less.
    const qsizetype headerLength = 1 + fragmentTag.size();
    if (payload.size() < headerLength || payload.at(0) != QLatin1Char(fragmentMarker) ||
        QStringView(payload).mid(1, fragmentTag.size()) != fragmentTag)
        return std::nullopt;
    const QStringView rest = QStringView(payload).mid(headerLength);
    const qsizetype a = rest.indexOf(QLatin1Char(':'));
    if (a <= 0)
        return std::nullopt;
    const qsizetype b = rest.indexOf(QLatin1Char(':'), a + 1);
    if (b < 0 || b == a + 1)
        return std::nullopt;
    const qsizetype c = rest.indexOf(QLatin1Char(':'), b + 1);
    if (c < 0 || c == b + 1)
        return std::nullopt;
    const auto index = parseDecimal(rest.mid(a + 1, b - a - 1));
    const auto count = parseDecimal(rest.mid(b + 1, c - b - 1));
    if (!index || !count || *index < 0 || *index >= *count)
        return std::nullopt;
    return IncomingFragment{rest.left(a).toString(), *index, *count, rest.mid(c + 1).toString()};
}

IncomingLine parseLine(const QString& line)
{
    // The source is the nick before "!". DotMatchesEverythingOption lets the text capture run
    // across newline characters.
    static const QRegularExpression privmsg(QStringLiteral("^:([^!]+)![^\\s]+ PRIVMSG ([^\\s]+) :(.+)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    IncomingLine out;
    // The checks run in order: PING, ERROR, the numerics 001 and 433 by second word, JOIN after a
    // ":" prefix, then PRIVMSG. Anything else keeps IncomingLine's default kind.
    if (line.startsWith(QLatin1String("PING "))) {
        out.kind = IncomingLine::Kind::Ping;
        out.text = line.mid(5);
        return out;
    }
    if (line.startsWith(QLatin1String("ERROR "))) {
        out.kind = IncomingLine::Kind::Error;
        return out;
    }
    const QStringList words = line.split(QLatin1Char(' '));
    if (words.size() >= 2 && words[1] == QLatin1String("001")) {
        out.kind = IncomingLine::Kind::Welcome;
        return out;
    }
    if (words.size() >= 2 && words[1] == QLatin1String("433")) {
        out.kind = IncomingLine::Kind::NicknameInUse;
        return out;
    }
    if (words.size() >= 3 && words[1] == QLatin1String("JOIN") && words[0].startsWith(QLatin1Char(':'))) {
        out.kind = IncomingLine::Kind::Join;
        // For JOIN the whole prefix after ":" becomes the source, user and host included.
        out.source = words[0].mid(1);
        return out;
    }
    const auto match = privmsg.match(line);
    if (match.hasMatch()) {
        out.kind = IncomingLine::Kind::Privmsg;
        out.source = match.captured(1);
        out.target = match.captured(2);
        out.text = match.captured(3);
    }
    return out;
}

} // namespace IrcFraming

// A null clock means the system clock. The flush timer is single-shot and each start restarts it,
// so it fires flushDelayMs after the last long plain payload.
IrcMessageAssembler::IrcMessageAssembler(const Clock* clock, Sink sink, int flushDelayMs,
                                         int fragmentLifetimeMs, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? clock : &Clock::system())
    , m_sink(std::move(sink))
    , m_fragmentLifetimeMs(fragmentLifetimeMs)
{
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(flushDelayMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &IrcMessageAssembler::flush);
}

void IrcMessageAssembler::handlePayload(const QString& sender, const QString& target, const QString& payload)
{
    if (const auto fragment = IrcFraming::parseFragment(payload))
        handleFragment(sender, target, *fragment);
    else
        handlePlain(sender, target, payload);
}

void IrcMessageAssembler::dropFragmentSet(QHash<QString, FragmentBuffer>::iterator it)
{
    // Keeps m_heldChars, m_order and m_buffers in step. Every removal of a single set goes through
    // here; reset clears them all together.
    m_heldChars -= it->chars;
    m_order.erase(it->place);
    m_buffers.erase(it);
}

void IrcMessageAssembler::expireFragmentSets(qint64 nowMs)
{
    // Sets are in the order they were started: only the oldest ones can have expired.
    while (!m_order.empty()) {
        const auto it = m_buffers.find(m_order.front());
        // A set exactly its lifetime old is still kept.
        if (nowMs - it->createdAtMs <= m_fragmentLifetimeMs)
            break;
        dropFragmentSet(it);
    }
}

void IrcMessageAssembler::handleFragment(const QString& sender, const QString& target,
                                         const IrcFraming::IncomingFragment& f)
{
    // Expiry is checked only when a fragment arrives; no timer drives it.
    const qint64 now = m_clock->nowMs();
    expireFragmentSets(now);

    // The NUL separators keep the parts apart, so sender "ab" with target "c" and sender "a" with
    // target "bc" give different keys.
    const QString key = sender + QChar(0) + target + QChar(0) + f.id;
    auto it = m_buffers.find(key);
    if (it == m_buffers.end()) {
        // An oversized count is refused before anything is allocated, including the QBitArray of
        // count bits.
        if (f.count > maxFragmentsPerSet) {
            qCWarning(lcIrc).noquote()
                << QStringLiteral("[irc] fragment set of %1 fragments refused").arg(f.count);
            return;
        }
        // At the set limit, the oldest set makes room for the new one.
        if (m_buffers.size() >= maxFragmentSets) {
            qCWarning(lcIrc).noquote() << QStringLiteral("[irc] too many fragment sets: the oldest dropped");
            dropFragmentSet(m_buffers.find(m_order.front()));
        }
        FragmentBuffer buffer;
        buffer.count = f.count;
        buffer.createdAtMs = now;
        buffer.received = QBitArray(qsizetype(f.count));
        buffer.place = m_order.insert(m_order.end(), key);
        it = m_buffers.insert(key, std::move(buffer));
    }
    // A fragment whose count disagrees with its set's drops the whole set, this fragment included.
    if (it->count != f.count) {
        dropFragmentSet(it);
        return;
    }

    // A repeated index replaces the data kept for it.
    if (const auto old = it->parts.find(f.index); old != it->parts.end()) {
        it->chars -= old->size();
        m_heldChars -= old->size();
        it->parts.erase(old);
    }
    // received records every index seen, even one whose data was not kept, so a set still
    // completes after an overflow.
    if (!it->received.testBit(qsizetype(f.index))) {
        it->received.setBit(qsizetype(f.index));
        ++it->receivedCount;
    }
    // Data past maxSetChars is not kept and the set is marked overflowed. joinedText then decodes
    // only the leading parts that were kept.
    if (it->chars + f.data.size() <= maxSetChars) {
        it->parts.insert(f.index, f.data);
        it->chars += f.data.size();
        m_heldChars += f.data.size();
    } else {
        it->overflowed = true;
    }
    // Past the bytes all sets may hold together, the oldest go (this one last).
    while (m_heldChars > maxHeldChars && m_order.front() != key) {
        qCWarning(lcIrc).noquote() << QStringLiteral("[irc] fragment sets hold too much: the oldest dropped");
        dropFragmentSet(m_buffers.find(m_order.front()));
    }
    if (it->receivedCount < it->count)
        return;

    // The set is dropped whether or not its text decodes; only a decoded text reaches the sink.
    const std::optional<QString> text = joinedText(*it);
    dropFragmentSet(it);
    if (text)
        m_sink(sender, *text);
}

std::optional<QString> IrcMessageAssembler::joinedText(const FragmentBuffer& buffer) const
{
    // The data kept from index 0 on, up to the first part that was left out.
    QString joined;
    for (qint64 i = 0; i < buffer.count; ++i) {
        const auto part = buffer.parts.constFind(i);
        if (part == buffer.parts.cend())
            break;
        joined += *part;
    }
    // cut is true when data was dropped or a missing part stopped the run short of the characters
    // held. A cut run of 10 Base64 characters is trimmed to 8.
    const bool cut = buffer.overflowed || joined.size() < buffer.chars;
    if (cut)
        joined.truncate(joined.size() - joined.size() % 4); // whole Base64 groups only
    // Any character outside Latin-1 becomes "?", which is no Base64 character either.
    const auto decoded =
        QByteArray::fromBase64Encoding(joined.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        qCWarning(lcIrc).noquote()
            << QStringLiteral("[irc] fragment set dropped: data is not Base64 (%1 chars)").arg(joined.size());
        return std::nullopt;
    }
    // A cut may end inside a character: a stateful decoder keeps those bytes back.
    QStringDecoder toUtf16(QStringDecoder::Utf8,
                           cut ? QStringDecoder::Flag::Default : QStringDecoder::Flag::Stateless);
    const QString text = toUtf16.decode(decoded.decoded);
    if (toUtf16.hasError()) {
        qCWarning(lcIrc).noquote() << QStringLiteral(
                                          "[irc] fragment set dropped: text is not UTF-8 (%1 bytes)")
                                          .arg(decoded.decoded.size());
        return std::nullopt;
    }
    return cut ? ChatText::cut(text) : text;
}

void IrcMessageAssembler::handlePlain(const QString& sender, const QString& target, const QString& payload)
{
    // A long payload, at least longPlainBytes UTF-8 bytes, starts or continues a pending message.
    // A short payload with nothing pending goes to the sink at once.
    const bool isLong = payload.toUtf8().size() >= IrcFraming::longPlainBytes;
    // A payload from another sender or target first flushes what is pending.
    if (m_pending && (m_pending->sender != sender || m_pending->target != target))
        flush();
    if (!m_pending) {
        if (isLong) {
            m_pending = PendingPlain{sender, target, payload};
            m_flushTimer.start();
        } else {
            m_sink(sender, payload);
        }
        return;
    }
    // Past the longest message kept the rest only ends the message; capped() cuts it on its way out.
    if (m_pending->text.size() <= ChatText::maxChars)
        m_pending->text += payload;
    // A long piece restarts the timer and waits for more; a short piece ends the message and
    // flushes it.
    if (isLong)
        m_flushTimer.start();
    else
        flush();
}

void IrcMessageAssembler::flush()
{
    m_flushTimer.stop();
    if (!m_pending)
        return;
    // Moved out and reset before the sink is called, so a payload the sink feeds back in starts a
    // new message.
    const PendingPlain pending = std::move(*m_pending);
    m_pending.reset();
    m_sink(pending.sender, ChatText::capped(pending.text));
}

void IrcMessageAssembler::reset()
{
    // Drops the pending text and every fragment set without delivering any of them.
    m_flushTimer.stop();
    m_pending.reset();
    m_buffers.clear();
    m_order.clear();
    m_heldChars = 0;
}
