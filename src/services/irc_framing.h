#pragma once

#include "base/errors.h"
#include "models/chat_message.h"

#include <functional>
#include <list>
#include <optional>
#include <QBitArray>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class Clock;

// The channel name leaves no room for any payload.
class IrcFramingError : public ZembrioError {
public:
    explicit IrcFramingError(const QString& message)
        : ZembrioError(message)
    {}
};

// How chat texts travel in PRIVMSG lines: the payload budget, the splitter, the "qvfrag1" fragments in
// both directions, and the joining of long plain lines.
//
// A server relays a PRIVMSG to the other members with the sender's source in front
// (":nick!user@host PRIVMSG ...") and cuts the relayed line at 512 bytes. A payload that fits the
// sender's own 510 bytes may therefore arrive cut short, so every budget here also leaves room for the
// relayed source. `relayPrefixBytes` is the length of ":{source} " in bytes.
namespace IrcFraming {

inline constexpr char fragmentMarker = '\x1d';
inline const QString fragmentTag = QStringLiteral("qvfrag1:");
inline constexpr int maxLineBytes = 510; // 512 minus CR LF
inline constexpr int minPlainBudget = 4;
inline constexpr int minFragmentDataBudget = 16;
// A received plain payload of this many UTF-8 bytes or more may be continued by the next line.
inline constexpr int longPlainBytes = 400;
// Until the server has shown the source it relays for us: the nickname, a user name of up to 10
// bytes after "~", and a host name of up to 63 bytes.
inline constexpr int assumedUserBytes = 10;
inline constexpr int assumedHostBytes = 63;

inline const QString channelTooLongMessage = QStringLiteral("IRC channel name is too long to send messages");

// Length of ":{source} " for the exact relayed source ("nick!user@host").
int relayPrefixBytes(const QString& source);
// Length of ":{source} " for the largest source a server gives to `nickname` before it is known.
int assumedRelayPrefixBytes(const QString& nickname);

// Bytes left for a payload after "PRIVMSG {channel} :" and the relayed source.
int plainBudget(const QString& channel, int relayPrefixBytes);

// The text cut into plain payloads: one per line, long lines cut at character boundaries so that
// each fits the budget; an empty line becomes " ". Throws IrcFramingError when no payload fits.
QStringList splitPrivmsgForChannel(const QString& text, const QString& channel, int relayPrefixBytes);

// What to send for a user message: one plain payload when the text is a single line that fits,
// fragments otherwise. `idMicros` is the message id (microseconds since 1970, written in base 36).
QStringList privmsgPayloadsForChannel(const QString& text, const QString& channel, int relayPrefixBytes,
                                      qint64 idMicros);

// The lower-case base-36 digits of a non-negative number.
QString base36(qint64 value);

struct IncomingFragment {
    QString id;
    qint64 index = 0;
    qint64 count = 0;
    QString data;
};

// The fragment in a payload, or nullopt when the payload is plain text.
std::optional<IncomingFragment> parseFragment(const QString& payload);

// One line from the server (without its CR LF), as far as the client reads it.
struct IncomingLine {
    enum class Kind { Other, Ping, Error, Welcome, NicknameInUse, Join, Privmsg };
    Kind kind = Kind::Other;
    QString source; // Join: "nick!user@host" of the joining member; Privmsg: the sender's nickname
    QString target; // Privmsg: the channel or nickname it was sent to
    QString text;   // Ping: what the PONG carries; Privmsg: the payload
};
IncomingLine parseLine(const QString& line);

} // namespace IrcFraming

// The receiving side for one connection: joins fragments and long plain lines back into messages.
// A completed text is handed to the sink with its sender.
//
// What a server can make it hold is bounded: a few fragment sets at a time (the oldest goes first),
// a cap on the bytes they hold together and on each one, and a joined plain message stops growing at
// the chat's message size (the rest of it is dropped and the text ends with the cut mark). Sets expire
// oldest first, without looking at the others.
class IrcMessageAssembler : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultFlushDelayMs = 120;
    static constexpr int defaultFragmentLifetimeMs = 120'000;
    // The agent sends one message at a time; a few interleaved ones leave plenty of room.
    static constexpr int maxFragmentSets = 32;
    // The Base64 of the longest message kept (every character up to 3 bytes of UTF-8), with room for
    // one more fragment.
    static constexpr qint64 maxSetChars = ChatText::maxChars * 4 + 1024;
    static constexpr qint64 maxHeldChars = 4 * maxSetChars;
    // A set announcing more fragments than a kept message can need is not started.
    static constexpr qint64 maxFragmentsPerSet = 16'384;
    using Sink = std::function<void(const QString& sender, const QString& text)>;

    IrcMessageAssembler(const Clock* clock, Sink sink, int flushDelayMs = defaultFlushDelayMs,
                        int fragmentLifetimeMs = defaultFragmentLifetimeMs, QObject* parent = nullptr);

    // One PRIVMSG payload from `sender` to `target` (both as received).
    void handlePayload(const QString& sender, const QString& target, const QString& payload);
    // Emits the pending plain text now, if any.
    void flush();
    // Drops every partial message without emitting it.
    void reset();

    int fragmentBufferCount() const { return int(m_buffers.size()); }
    // The fragment data held in all sets, in characters.
    qint64 heldFragmentChars() const { return m_heldChars; }
    bool hasPendingPlain() const { return m_pending.has_value(); }

private:
    using Order = std::list<QString>; // keys of the sets, oldest first
    struct FragmentBuffer {
        qint64 count = 0;
        qint64 createdAtMs = 0;
        QMap<qint64, QString> parts; // kept data, while the set is within maxSetChars
        QBitArray received;          // every index that arrived, kept or not
        qint64 receivedCount = 0;
        qint64 chars = 0;
        bool overflowed = false; // data was left out: the text is cut
        Order::iterator place;
    };
    struct PendingPlain {
        QString sender;
        QString target;
        QString text;
    };

    void handleFragment(const QString& sender, const QString& target, const IrcFraming::IncomingFragment& f);
    void handlePlain(const QString& sender, const QString& target, const QString& payload);
    void dropFragmentSet(QHash<QString, FragmentBuffer>::iterator it);
    void expireFragmentSets(qint64 nowMs);
    // The text of a completed set; none when its data is not Base64 of UTF-8.
    std::optional<QString> joinedText(const FragmentBuffer& buffer) const;

    const Clock* m_clock;
    Sink m_sink;
    int m_fragmentLifetimeMs;
    QHash<QString, FragmentBuffer> m_buffers;
    Order m_order;
    qint64 m_heldChars = 0;
    std::optional<PendingPlain> m_pending;
    QTimer m_flushTimer;
};
