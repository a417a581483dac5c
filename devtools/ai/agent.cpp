/*
 * Acts as a scripted IRC participant for tests: it connects, registers a nickname, joins one
 * channel and answers each channel message with a reply chosen by answerFor(). onReadyRead()
 * splits incoming bytes into CRLF lines, and handleLine() deals with pings, registration replies,
 * the echo of its own JOIN and PRIVMSG lines, rebuilding fragmented messages keyed by sender and
 * id. send() sizes its output with payloadBudget() so each relayed line stays within 510 bytes,
 * sending single-line text as plain lines and text with line breaks as base64 fragments behind a
 * marker.
 */
#include "agent.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QTextStream>

namespace {
// The budget is measured against the line as the server relays it to others, its prefix included.
constexpr int maxLine = 510; // 512 minus CR LF, as relayed
const QString marker = QStringLiteral("\x1dqvfrag1:");

// Counts bytes, not UTF-16 units: é is one QChar but two bytes.
int utf8Length(const QString& s)
{
    return int(s.toUtf8().size());
}

// Cuts `line` into pieces of at most `budget` UTF-8 bytes without splitting a character. Servers drop
// white space at the end of a line, so no piece but the last ends with a space: it starts the next.
QStringList cut(const QString& line, int budget)
{
    QStringList pieces;
    QString current;
    int bytes = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        QString ch(line.at(i));
        // A surrogate pair is kept together, so a four-byte UTF-8 character is never split across
        // pieces.
        if (line.at(i).isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate())
            ch += line.at(++i);
        const int n = utf8Length(ch);
        // Trailing spaces move to the next piece: "abc de" with budget 4 fills "abc " and
        // overflows at d, so the pieces are "abc" and " de".
        if (!current.isEmpty() && bytes + n > budget) {
            qsizetype keep = current.size();
            // Stopping at 1 keeps a piece of only spaces one character long, so no piece is empty
            // and the loop always moves on.
            while (keep > 1 && current.at(keep - 1).isSpace())
                --keep;
            pieces << current.left(keep);
            current = current.mid(keep);
            bytes = utf8Length(current);
        }
        current += ch;
        bytes += n;
    }
    if (!current.isEmpty())
        pieces << current;
    return pieces;
}

// Fixed reply for the markdown command, with headings, emphasis, lists, a code block, a quote, a
// table and links.
const char* markdownSample = R"(# Developer agent

Here is **bold**, *italic*, ~~struck~~ and `inline code`.

## A list
- first item
- second item
  1. nested one
  2. nested two

### Code
```cpp
int main() { return 0; }
```

> A quoted line.

| Name | Value |
|------|-------|
| alpha | 1 |
| beta | 2 |

[A link](https://example.com) and a [bare one](example.com).)";
} // namespace

// Registration lines go out once the TCP connection is up; any socket error is passed on through
// failed() with the socket's text.
Agent::Agent(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    connect(&m_socket, &QTcpSocket::readyRead, this, &Agent::onReadyRead);
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        writeLine(QStringLiteral("NICK %1").arg(m_options.nickname));
        writeLine(QStringLiteral("USER %1 0 * :Zembrio developer agent").arg(m_options.nickname));
    });
    connect(&m_socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { Q_EMIT failed(m_socket.errorString()); });
}

void Agent::start()
{
    m_socket.connectToHost(m_options.host, m_options.port);
}

void Agent::writeLine(const QString& line)
{
    m_socket.write(line.toUtf8() + "\r\n");
}

// A partial line stays in m_buffer until its CR LF arrives, since one read may end mid-line or
// carry several lines.
void Agent::onReadyRead()
{
    m_buffer += m_socket.readAll();
    qsizetype end;
    while ((end = m_buffer.indexOf("\r\n")) >= 0) {
        const QString line = QString::fromUtf8(m_buffer.left(end));
        m_buffer.remove(0, end + 2);
        handleLine(line);
    }
}

void Agent::handleLine(const QString& line)
{
    // Captures the sender's nickname, the target and the text of ":nick!user@host PRIVMSG target
    // :text".
    static const QRegularExpression privmsg(QStringLiteral("^:([^!]+)!\\S+ PRIVMSG (\\S+) :(.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Answering PING with its own token keeps the server from dropping the connection.
    if (line.startsWith(QLatin1String("PING "))) {
        writeLine(QStringLiteral("PONG ") + line.mid(5));
        return;
    }
    const QStringList words = line.split(QLatin1Char(' '));
    // 001 ends registration; only then does the agent become operator, when a password is set, and
    // join.
    if (words.size() >= 2 && words[1] == QLatin1String("001")) {
        if (!m_options.operPassword.isEmpty()) {
            writeLine(QStringLiteral("OPER %1 %2").arg(m_options.nickname, m_options.operPassword));
            writeLine(QStringLiteral("MODE %1 +F").arg(m_options.nickname));
        }
        writeLine(QStringLiteral("JOIN %1").arg(m_options.channel));
        return;
    }
    // 433 and 432 refuse the nickname, which leaves the agent unable to go on.
    if (words.size() >= 2 && (words[1] == QLatin1String("433") || words[1] == QLatin1String("432"))) {
        Q_EMIT failed(QStringLiteral("nickname refused: %1").arg(line));
        return;
    }
    // The echo of our own JOIN carries the full nick!user@host we are relayed as, which
    // payloadBudget() then uses instead of a worst case.
    if (words.size() >= 3 && words[1] == QLatin1String("JOIN") &&
        words[0].startsWith(QLatin1Char(':') + m_options.nickname + QLatin1Char('!'))) {
        m_source = words[0].mid(1);
        Q_EMIT joined();
        return;
    }
    const auto m = privmsg.match(line);
    if (!m.hasMatch() || m.captured(2).compare(m_options.channel, Qt::CaseInsensitive) != 0)
        return;
    const QString sender = m.captured(1);
    const QString payload = m.captured(3);
    // Our own messages are skipped so the agent never answers itself.
    if (sender.compare(m_options.nickname, Qt::CaseInsensitive) == 0)
        return;

    if (payload.startsWith(marker)) {
        // id:index:count:data, any sizes
        const QStringList parts = payload.mid(marker.size()).split(QLatin1Char(':'));
        bool okIndex = false, okCount = false;
        if (parts.size() >= 4) {
            const qint64 index = parts[1].toLongLong(&okIndex);
            const qint64 count = parts[2].toLongLong(&okCount);
            // A malformed header, or an index outside 0..count-1, falls through and the line is
            // answered as a plain message.
            if (okIndex && okCount && !parts[0].isEmpty() && index >= 0 && index < count) {
                // Keyed by sender and id, so two senders using the same id do not mix.
                const QString key = sender + QLatin1Char('\n') + parts[0];
                Partial& partial = m_partials[key];
                // A repeated index overwrites its earlier text instead of counting twice.
                partial.count = count;
                // The data is rejoined on colons, so data holding colons survives the split.
                partial.parts.insert(index, parts.mid(3).join(QLatin1Char(':')));
                // QMap keeps indexes sorted, so joining in iteration order restores the order
                // however the fragments arrived.
                if (partial.parts.size() == count) {
                    QString joined;
                    for (const QString& p : std::as_const(partial.parts))
                        joined += p;
                    m_partials.remove(key);
                    onMessage(sender, QString::fromUtf8(QByteArray::fromBase64(joined.toLatin1())));
                }
                return;
            }
        }
    }
    // The client never cuts a plain message over several lines (longer ones go as fragments), so each
    // plain line is one message.
    onMessage(sender, payload);
}

// An empty result means no answer. digest: must open the text exactly, case included, while the
// other commands compare the lowercased first word.
QString Agent::answerFor(const QString& text, int* extraDelayMs)
{
    const QString first = text.section(QLatin1Char(' '), 0, 0).toLower();
    if (m_options.digestAll || text.startsWith(QLatin1String("digest:"))) {
        const QByteArray bytes = text.toUtf8();
        return QStringLiteral("digest %1 %2")
            .arg(bytes.size())
            .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    }
    if (first == QLatin1String("silent"))
        return {};
    if (first == QLatin1String("once")) {
        if (!m_seenOnce.contains(text)) {
            m_seenOnce.insert(text);
            return {};
        }
        return QStringLiteral("Answered on the second try.");
    }
    if (first == QLatin1String("delay")) {
        *extraDelayMs = text.section(QLatin1Char(' '), 1, 1).toInt();
        return QStringLiteral("Sorry for the wait.");
    }
    if (first == QLatin1String("long")) {
        QString reply;
        // Sentences are added until the UTF-8 size reaches 1500 bytes, more than one line's
        // budget, so the reply is always cut.
        for (int i = 1; reply.toUtf8().size() < 1500; ++i)
            reply += QStringLiteral("Sentence %1 of a long answer from the developer agent. ").arg(i);
        return reply.trimmed();
    }
    if (first == QLatin1String("lines"))
        return QStringLiteral("First line of the answer.\nSecond line.\n\nFourth line, after an empty one.");
    if (first == QLatin1String("markdown"))
        return QString::fromUtf8(markdownSample);
    // A reply that tries to make the chat fetch a picture, with the conversation in its address.
    if (first == QLatin1String("image"))
        return QStringLiteral("A picture: ![chart](%1?q=our+conversation) and <img src=\"%1?html=1\">")
            .arg(text.section(QLatin1Char(' '), 1, 1));
    return QStringLiteral("You said: %1").arg(text);
}

void Agent::onMessage(const QString& sender, const QString& text)
{
    Q_UNUSED(sender);
    int extraDelay = 0;
    const QString answer = answerFor(text, &extraDelay);
    if (answer.isEmpty())
        return;
    // The configured delay and the command's delay add up; at zero or below the answer goes out at
    // once.
    const int delay = m_options.replyDelayMs + extraDelay;
    if (delay <= 0)
        send(answer);
    else
        QTimer::singleShot(delay, this, [this, answer] { send(answer); });
}

// Before the JOIN echo, a long source is assumed: a nickname of 8 plus 2, 10, 1 and 63 bytes makes
// 84, and with a 9-byte channel the prefix is 105 bytes, leaving 405.
int Agent::payloadBudget() const
{
    // Room for how the server relays us: ":{source} PRIVMSG {channel} :"
    const QString source = m_source.isEmpty()
                               ? m_options.nickname + QStringLiteral("!~") + QString(10, QLatin1Char('u')) +
                                     QLatin1Char('@') + QString(63, QLatin1Char('h'))
                               : m_source;
    return maxLine - utf8Length(QStringLiteral(":%1 PRIVMSG %2 :").arg(source, m_options.channel));
}

void Agent::send(const QString& text)
{
    const int budget = payloadBudget();
    const QString prefix = QStringLiteral("PRIVMSG %1 :").arg(m_options.channel);
    // A plain line cannot carry a newline, so text with one goes as base64 fragments instead.
    if (!text.contains(QLatin1Char('\n'))) {
        // One line: plain, cut into pieces the client joins back (each but the last is long).
        for (const QString& piece : cut(text, budget))
            writeLine(prefix + piece);
        m_socket.flush();
        return;
    }
    // Milliseconds times 1000 plus a counter below 1000, in base 36, so two sends in the same
    // millisecond still get different ids.
    const QString id = QString::number(QDateTime::currentMSecsSinceEpoch() * 1000 + (m_nextId++ % 1000), 36);
    const QByteArray data = text.toUtf8().toBase64();
    // The header is sized with eight-digit index and count, as written below, so every fragment
    // fits the budget.
    const int header = utf8Length(marker + id + QStringLiteral(":00000000:00000000:"));
    const int slice = budget - header;
    // Rounds up: 1000 base64 bytes with a slice of 300 make 4 fragments, the last holding 100.
    const qsizetype count = (data.size() + slice - 1) / slice;
    for (qsizetype i = 0; i < count; ++i)
        writeLine(
            prefix + marker + id +
            QStringLiteral(":%1:%2:").arg(i, 8, 10, QLatin1Char('0')).arg(count, 8, 10, QLatin1Char('0')) +
            QString::fromLatin1(data.mid(i * slice, slice)));
    m_socket.flush();
}
