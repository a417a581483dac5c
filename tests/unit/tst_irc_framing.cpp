// Framing of chat texts into PRIVMSG payloads and back: budgets (with room for the relayed source),
// the splitter, fragments in both directions and the joining of long plain lines.

#include "services/irc_framing.h"
#include "support/fake_clock.h"

#include <QElapsedTimer>
#include <QTest>

using namespace IrcFraming;

namespace {
// "PRIVMSG #openclaw :" takes 19 of the 510 bytes a relayed line may use; that is where
// plainBudget's 491 comes from.
const QString openclaw = QStringLiteral("#openclaw");
// ":ann!~ann@127.0.0.1 " as ngircd relays it.
const QString annSource = QStringLiteral("ann!~ann@127.0.0.1");

// Budgets are counted in UTF-8 bytes, not QChars, so the tests measure with this helper.
int bytes(const QString& s)
{
    return int(s.toUtf8().size());
}

// One delivered message, as the assembler's callback hands it over.
struct Received {
    QString sender;
    QString text;
};
} // namespace

class TestIrcFraming : public QObject {
    Q_OBJECT

    FakeClock clock;
    // Filled by the assembler's callback. It is declared before assembler, so the assembler, which
    // writes here and points at clock, is destroyed first.
    QList<Received> received;
    std::unique_ptr<IrcMessageAssembler> assembler;

    // Replaces the assembler with a fresh one and empties received. flushMs is how long a held
    // plain line waits before it is delivered; plainFlushAfterSilence shortens it.
    void makeAssembler(int flushMs = IrcMessageAssembler::defaultFlushDelayMs)
    {
        received.clear();
        assembler = std::make_unique<IrcMessageAssembler>(
            &clock,
            [this](const QString& s, const QString& t) {
                received.append({s, t});
            },
            flushMs);
    }

private Q_SLOTS:
    // Every test starts with a new assembler at the default flush delay.
    void init() { makeAssembler(); }

    void relayPrefix()
    {
        QCOMPARE(relayPrefixBytes(annSource), 20);
        // ":" ann "!~" 10 "@" 63 " "
        QCOMPARE(assumedRelayPrefixBytes(QStringLiteral("ann")), 81);
        // 510 - 19 gives 491. Reserving the 20-byte known source leaves 471, and the assumed
        // 81-byte source leaves 410.
        QCOMPARE(plainBudget(openclaw, 0), 491);
        QCOMPARE(plainBudget(openclaw, 20), 471);
    }

    // Where a single line stops going out plain: the budget minus the relayed source.
    void plainOrFragments_data()
    {
        QTest::addColumn<int>("relay");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("plain");
        // Each pair of rows sits on both sides of one limit: 491 with no relay room, 471 after the
        // known source, and 410 after the assumed one.
        QTest::newRow("no relay room, 491") << 0 << 491 << true;
        QTest::newRow("no relay room, 492") << 0 << 492 << false;
        QTest::newRow("known source, 471") << 20 << 471 << true;
        QTest::newRow("known source, 472") << 20 << 472 << false;
        QTest::newRow("assumed source, 410") << 81 << 410 << true;
        QTest::newRow("assumed source, 411") << 81 << 411 << false;
        QTest::newRow("one byte") << 81 << 1 << true;
    }
    void plainOrFragments()
    {
        QFETCH(int, relay);
        QFETCH(int, length);
        QFETCH(bool, plain);
        // The text is ASCII, so its length in characters equals its length in bytes.
        const QString text(length, QLatin1Char('x'));
        const QStringList payloads = privmsgPayloadsForChannel(text, openclaw, relay, 1);
        if (plain) {
            QCOMPARE(payloads, QStringList{text});
        } else {
            // Over the limit the text goes out as at least two payloads, and the first of them
            // parses as a fragment.
            QVERIFY(payloads.size() >= 2);
            QVERIFY(parseFragment(payloads.first()).has_value());
        }
    }

    void splitter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("relay");
        QTest::addColumn<QList<int>>("pieceChars");
        // 300 three-byte characters with a budget of 491 bytes: cut after 163 (489 bytes).
        QTest::newRow("three-byte cut") << QString(300, QChar(0x4e2d)) << 0 << QList<int>{163, 137};
        // Four-byte characters (surrogate pairs) are never cut: 491 / 4 = 122 whole ones.
        QString emoji;
        for (int i = 0; i < 130; ++i)
            emoji += QString::fromUcs4(U"\U0001F600");
        // The 122 whole emoji that fit are 244 QChars (488 bytes). The remaining 8 emoji make a
        // second piece of 16 QChars.
        QTest::newRow("surrogate pairs") << emoji << 0 << QList<int>{244, 16};
        // CRLF, a lone CR and LF each end a line. This yields "a", an empty line, "b" and "c",
        // with the empty line sent as a one-character space.
        QTest::newRow("lines kept, empty one a space")
            << QStringLiteral("a\r\n\rb\nc") << 0 << QList<int>{1, 1, 1, 1};
        // A lone surrogate is one character of 3 bytes.
        QTest::newRow("lone surrogate") << QString(200, QChar(0xd800)) << 0 << QList<int>{163, 37};
    }
    void splitter()
    {
        QFETCH(QString, text);
        QFETCH(int, relay);
        QFETCH(QList<int>, pieceChars);
        // Sizes are compared in QChars while each piece is checked against the budget in bytes, so
        // a surrogate pair cut in half would show up as an odd count.
        const QStringList pieces = splitPrivmsgForChannel(text, openclaw, relay);
        QList<int> sizes;
        for (const QString& p : pieces) {
            sizes << int(p.size());
            QVERIFY(bytes(p) <= plainBudget(openclaw, relay));
        }
        QCOMPARE(sizes, pieceChars);
    }

    void emptyLineIsASpace()
    {
        // Sent as "", the middle line would make a PRIVMSG with no text, which parseLine reads as
        // Other rather than as a message (see lines()).
        QCOMPARE(splitPrivmsgForChannel(QStringLiteral("a\n\nb"), openclaw, 0),
                 (QStringList{QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("b")}));
    }

    void shortMultiLineIsOneFragment()
    {
        const qint64 id = 1'700'000'000'000'000;
        // Multi-line text goes out as a single fragment even though both lines would fit plain.
        // The line break travels inside the Base64 data instead of splitting the text into
        // separate PRIVMSGs.
        const QStringList payloads = privmsgPayloadsForChannel(QStringLiteral("a\nb"), openclaw, 20, id);
        QCOMPARE(payloads.size(), 1);
        // The layout is: the 0x1d marker, the tag "qvfrag1", the id in base 36, the index and the
        // count as eight zero-padded digits, then the Base64 data.
        QCOMPARE(payloads.first(), QStringLiteral("\x1dqvfrag1:%1:00000000:00000001:YQpi").arg(base36(id)));
        QCOMPARE(base36(35), QStringLiteral("z"));
        // Base 36 uses 0-9 and then a-z, so 35 is the last single digit and 36 rolls over to "10".
        QCOMPARE(base36(36), QStringLiteral("10"));
    }

    void channelTooLong_data()
    {
        QTest::addColumn<int>("channelLength");
        QTest::addColumn<bool>("fails");
        // "PRIVMSG " + channel + " :" leaves 4 bytes for plain text at a channel of 496 bytes, but a
        // fragment needs its header and 16 data bytes.
        QTest::newRow("plain fits, fragments do not") << 480 << true;
        // A 400-byte channel leaves 510 - 8 - 400 - 2 = 100 bytes per payload, which is enough for
        // fragments.
        QTest::newRow("long but fragments fit") << 400 << false;
        // At 497 bytes, plain text would get only 3 bytes, and the call fails.
        QTest::newRow("nothing fits") << 497 << true;
        QTest::newRow("usual") << 9 << false;
    }
    void channelTooLong()
    {
        QFETCH(int, channelLength);
        QFETCH(bool, fails);
        // Builds a channel of exactly channelLength bytes: '#' followed by channelLength - 1
        // letters.
        const QString channel = QLatin1Char('#') + QString(channelLength - 1, QLatin1Char('c'));
        // 600 bytes is more than any budget in these rows, so fragments are always needed and the
        // channel length alone decides the outcome.
        const QString text(600, QLatin1Char('x'));
        try {
            privmsgPayloadsForChannel(text, channel, 0, 1);
            QVERIFY(!fails);
        } catch (const IrcFramingError& e) {
            QVERIFY(fails);
            QCOMPARE(e.toString(), QStringLiteral("IRC channel name is too long to send messages"));
        }
    }

    // Whatever goes out comes back whole, and every relayed line fits 510 bytes.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QStringLiteral("hello");
        QTest::newRow("long ascii") << QString(2000, QLatin1Char('a'));
        QTest::newRow("multi-byte") << QString(700, QChar(0x0436));
        QTest::newRow("lines") << QStringLiteral("# Title\n\n- one\n- two\n```\ncode\n```");
        // Caught by the fuzzed round trip: sent plain, it arrived as a broken fragment.
        QTest::newRow("looks like a fragment") << QStringLiteral("\x1dqvfrag1:ab:0:1:x");
        // Each repetition holds a 1-, 2-, 3- and 4-byte UTF-8 character, so the text covers every
        // width.
        QString mixed;
        for (int i = 0; i < 300; ++i)
            mixed += QStringLiteral("x\u00e9\u4e2d") + QString::fromUcs4(U"\U0001F600");
        QTest::newRow("mixed widths") << mixed;
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        const QStringList payloads = privmsgPayloadsForChannel(text, openclaw, 20, 123456789);
        for (const QString& p : payloads) {
            QVERIFY(20 + bytes(QStringLiteral("PRIVMSG %1 :%2").arg(openclaw, p)) <= 510);
            assembler->handlePayload(QStringLiteral("ann"), openclaw, p);
        }
        // flush delivers any plain line held back for joining, so the count does not depend on the
        // flush timer.
        assembler->flush();
        // Every case, whether fragmented or plain, arrives as exactly one message with the
        // original text.
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().text, text);
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("isFragment");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("data");
        // The number and data columns are compared only for fragments; the plain rows carry zeros.
        QTest::newRow("plain") << QStringLiteral("hello") << false << 0LL << 0LL << QString();
        QTest::newRow("usual") << QStringLiteral("\x1dqvfrag1:ab:00000001:00000002:SGk=") << true << 1LL
                               << 2LL << QStringLiteral("SGk=");
        // Index and count need no zero padding, and an empty data part is still a fragment.
        QTest::newRow("unpadded numbers")
            << QStringLiteral("\x1dqvfrag1:ab:0:1:") << true << 0LL << 1LL << QString();
        // A leading '+' on either number is accepted.
        QTest::newRow("signed") << QStringLiteral("\x1dqvfrag1:ab:+0:+2:x") << true << 0LL << 2LL
                                << QStringLiteral("x");
        // Only the first four colons split the payload; the data keeps any later ones.
        QTest::newRow("data with colons")
            << QStringLiteral("\x1dqvfrag1:ab:0:1:a:b") << true << 0LL << 1LL << QStringLiteral("a:b");
        // The rows from here on are all rejected: an empty id, an index not below the count, a
        // zero count, a negative, empty or non-numeric number, a missing data separator, no 0x1d
        // marker, or a different tag.
        QTest::newRow("empty id") << QStringLiteral("\x1dqvfrag1::0:1:x") << false << 0LL << 0LL << QString();
        QTest::newRow("index not below count")
            << QStringLiteral("\x1dqvfrag1:ab:2:2:x") << false << 0LL << 0LL << QString();
        QTest::newRow("count zero") << QStringLiteral("\x1dqvfrag1:ab:0:0:x") << false << 0LL << 0LL
                                    << QString();
        QTest::newRow("negative index")
            << QStringLiteral("\x1dqvfrag1:ab:-1:2:x") << false << 0LL << 0LL << QString();
        QTest::newRow("empty index") << QStringLiteral("\x1dqvfrag1:ab::2:x") << false << 0LL << 0LL
                                     << QString();
        QTest::newRow("not a number")
            << QStringLiteral("\x1dqvfrag1:ab:1x:2:x") << false << 0LL << 0LL << QString();
        QTest::newRow("missing separator")
            << QStringLiteral("\x1dqvfrag1:ab:0:1") << false << 0LL << 0LL << QString();
        QTest::newRow("no marker") << QStringLiteral("qvfrag1:ab:0:1:x") << false << 0LL << 0LL << QString();
        QTest::newRow("other tag") << QStringLiteral("\x1dqvfrag2:ab:0:1:x") << false << 0LL << 0LL
                                   << QString();
    }
    void parsing()
    {
        QFETCH(QString, payload);
        QFETCH(bool, isFragment);
        const auto fragment = parseFragment(payload);
        QCOMPARE(fragment.has_value(), isFragment);
        if (!fragment)
            return;
        QFETCH(qint64, index);
        QFETCH(qint64, count);
        QFETCH(QString, data);
        // Every fragment row uses the id "ab".
        QCOMPARE(fragment->id, QStringLiteral("ab"));
        QCOMPARE(fragment->index, index);
        QCOMPARE(fragment->count, count);
        QCOMPARE(fragment->data, data);
    }

    // What the client reads from each line a server sends.
    void lines_data()
    {
        using Kind = IncomingLine::Kind;
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        // Only the prefix up to '!' becomes the source. The text is everything after the first "
        // :", so the ":)" inside it stays.
        QTest::newRow("privmsg") << QStringLiteral(":ann!~ann@127.0.0.1 PRIVMSG #openclaw :hello :) there")
                                 << int(Kind::Privmsg) << QStringLiteral("ann") << openclaw
                                 << QStringLiteral("hello :) there");
        // A PRIVMSG with empty text, or with a prefix that has no '!' user part, is not read as a
        // message.
        QTest::newRow("privmsg without text") << QStringLiteral(":ann!~ann@h PRIVMSG #openclaw :")
                                              << int(Kind::Other) << QString() << QString() << QString();
        QTest::newRow("privmsg without user part") << QStringLiteral(":ann PRIVMSG #openclaw :hi")
                                                   << int(Kind::Other) << QString() << QString() << QString();
        // PING keeps its argument, leading ':' included.
        QTest::newRow("ping") << QStringLiteral("PING :irc.example") << int(Kind::Ping) << QString()
                              << QString() << QStringLiteral(":irc.example");
        QTest::newRow("error") << QStringLiteral("ERROR :Closing link") << int(Kind::Error) << QString()
                               << QString() << QString();
        // Numeric replies are told apart: 001 is Welcome and 433 is NicknameInUse.
        QTest::newRow("welcome") << QStringLiteral(":irc.example 001 me :Welcome") << int(Kind::Welcome)
                                 << QString() << QString() << QString();
        QTest::newRow("nickname in use") << QStringLiteral(":irc.example 433 * me :in use")
                                         << int(Kind::NicknameInUse) << QString() << QString() << QString();
        // For JOIN the source is the whole prefix, user and host included, unlike for PRIVMSG.
        QTest::newRow("join") << QStringLiteral(":me!~me@10.0.0.2 JOIN #openclaw") << int(Kind::Join)
                              << QStringLiteral("me!~me@10.0.0.2") << QString() << QString();
        QTest::newRow("join without channel")
            << QStringLiteral(":me!~me@h JOIN") << int(Kind::Other) << QString() << QString() << QString();
        // Other commands, NOTICE included, and an empty line come back as Other with empty fields.
        QTest::newRow("notice") << QStringLiteral(":irc.example NOTICE * :hi") << int(Kind::Other)
                                << QString() << QString() << QString();
        QTest::newRow("empty") << QString() << int(Kind::Other) << QString() << QString() << QString();
    }
    void lines()
    {
        QFETCH(QString, line);
        QFETCH(int, kind);
        const IncomingLine parsed = parseLine(line);
        QCOMPARE(int(parsed.kind), kind);
        // QTEST compares each field against the row's column of that name.
        QTEST(parsed.source, "source");
        QTEST(parsed.target, "target");
        QTEST(parsed.text, "text");
    }

    // A payload that is not a fragment is shown as plain text, marker included.
    void brokenFragmentIsPlainText()
    {
        // The payload carries the marker but an empty id, so parseFragment rejects it and the
        // short text is delivered unchanged at once.
        const QString payload = QStringLiteral("\x1dqvfrag1::0:1:x");
        assembler->handlePayload(QStringLiteral("bot"), openclaw, payload);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().text, payload);
    }

    void reassembly()
    {
        const QString bot = QStringLiteral("bot");
        // Builds a fragment payload with unpadded numbers, which parsing() shows are accepted.
        const auto frag = [](const char* id, int i, int n, const char* data) {
            return QStringLiteral("\x1dqvfrag1:%1:%2:%3:%4")
                .arg(QLatin1String(id))
                .arg(i)
                .arg(n)
                .arg(QLatin1String(data));
        };
        // Out of order, with a repeated fragment whose later data wins: "Hello, world".
        assembler->handlePayload(bot, openclaw, frag("m1", 1, 2, "xxxx"));
        // The second copy of index 1 replaces the first. With index 0 still missing, nothing is
        // delivered.
        assembler->handlePayload(bot, openclaw, frag("m1", 1, 2, "IHdvcmxk"));
        QVERIFY(received.isEmpty());
        // The set completes when its last missing index arrives, and its buffer is then released.
        assembler->handlePayload(bot, openclaw, frag("m1", 0, 2, "SGVsbG8s"));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().text, QStringLiteral("Hello, world"));
        QCOMPARE(assembler->fragmentBufferCount(), 0);

        // The same id from two senders makes two messages.
        received.clear();
        // Sets are kept apart per sender. a and b each complete their own m2, in the order their
        // last fragments came.
        assembler->handlePayload(QStringLiteral("a"), openclaw, frag("m2", 0, 2, "SGVsbG8s"));
        assembler->handlePayload(QStringLiteral("b"), openclaw, frag("m2", 0, 2, "SGVsbG8s"));
        assembler->handlePayload(QStringLiteral("a"), openclaw, frag("m2", 1, 2, "IHdvcmxk"));
        assembler->handlePayload(QStringLiteral("b"), openclaw, frag("m2", 1, 2, "IHdvcmxk"));
        QCOMPARE(received.size(), 2);
        QCOMPARE(received[0].sender, QStringLiteral("a"));
        QCOMPARE(received[1].sender, QStringLiteral("b"));

        // Another count for a known id drops that message only.
        received.clear();
        assembler->handlePayload(bot, openclaw, frag("m3", 0, 2, "SGVsbG8s"));
        assembler->handlePayload(bot, openclaw, frag("m4", 0, 2, "SGVsbG8s"));
        // m3 was started with count 2, so a fragment claiming 3 drops m3 entirely. Only m4's
        // buffer is left, hence a count of 1.
        assembler->handlePayload(bot, openclaw, frag("m3", 1, 3, "IHdvcmxk"));
        QCOMPARE(assembler->fragmentBufferCount(), 1);
        assembler->handlePayload(bot, openclaw, frag("m4", 1, 2, "IHdvcmxk"));
        QCOMPARE(received.size(), 1);

        // Data that is not Base64 or not UTF-8: dropped, and the next message still arrives.
        received.clear();
        // '%%%%' is not Base64, and the next data decodes but is not UTF-8. Each of these
        // one-fragment sets is dropped without delivery.
        assembler->handlePayload(bot, openclaw, frag("m5", 0, 1, "%%%%"));
        assembler->handlePayload(bot, openclaw, frag("m6", 0, 1, "/w=="));
        // A plain line still gets through afterwards, and no buffers remain.
        assembler->handlePayload(bot, openclaw, QStringLiteral("next"));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().text, QStringLiteral("next"));
        QCOMPARE(assembler->fragmentBufferCount(), 0);
    }

    void fragmentLifetime_data()
    {
        QTest::addColumn<int>("gapSeconds");
        QTest::addColumn<bool>("completed");
        // Sets live 120 s on the fake clock. A second fragment at exactly 120 s still completes
        // the set; at 121 s it does not.
        QTest::newRow("120 s") << 120 << true;
        QTest::newRow("121 s") << 121 << false;
    }
    void fragmentLifetime()
    {
        QFETCH(int, gapSeconds);
        QFETCH(bool, completed);
        const QString bot = QStringLiteral("bot");
        assembler->handlePayload(bot, openclaw, QStringLiteral("\x1dqvfrag1:m:0:2:SGVsbG8s"));
        clock.advanceSeconds(gapSeconds);
        assembler->handlePayload(bot, openclaw, QStringLiteral("\x1dqvfrag1:m:1:2:IHdvcmxk"));
        QCOMPARE(received.size(), completed ? 1 : 0);
        // An expired set leaves the late fragment in a new, incomplete buffer.
        QCOMPARE(assembler->fragmentBufferCount(), completed ? 0 : 1);
    }

    // A server that starts fragment sets and never ends them: only the newest few are kept, each
    // fragment costs the same however many came before, and the held data stays bounded.
    void fragmentSetsAreBounded()
    {
        const QString bot = QStringLiteral("bot");
        QElapsedTimer took;
        took.start();
        // 50,000 sets, each waiting for its second fragment: far more than maxFragmentSets.
        for (int i = 0; i < 50'000; ++i)
            assembler->handlePayload(bot, openclaw, QStringLiteral("\x1dqvfrag1:s%1:0:2:SGVsbG8s").arg(i));
        QCOMPARE(assembler->fragmentBufferCount(), IrcMessageAssembler::maxFragmentSets);
        // Generous: expiring by a scan of every set for every fragment took 82 s here.
        QVERIFY2(took.elapsed() < 20'000, qPrintable(QString::number(took.elapsed())));
        // The newest set, s49999, is still held and completes.
        assembler->handlePayload(bot, openclaw, QStringLiteral("\x1dqvfrag1:s49999:1:2:IHdvcmxk"));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().text, QStringLiteral("Hello, world"));
        // s0 was evicted, so its second fragment starts a new, incomplete set instead of
        // delivering.
        assembler->handlePayload(bot, openclaw, QStringLiteral("\x1dqvfrag1:s0:1:2:IHdvcmxk"));
        QCOMPARE(received.size(), 1); // the oldest went first

        // Sets holding much data: the oldest go once all together hold too much.
        makeAssembler();
        // Each payload carries maxSetChars - 4 characters of data. Ten such sets are cut down
        // until the total held fits maxHeldChars, by evicting the oldest.
        const QString big(IrcMessageAssembler::maxSetChars - 4, QLatin1Char('Q'));
        for (int i = 0; i < 10; ++i)
            assembler->handlePayload(bot, openclaw, QStringLiteral("\x1dqvfrag1:b%1:0:2:").arg(i) + big);
        QVERIFY(assembler->heldFragmentChars() <= IrcMessageAssembler::maxHeldChars);
        QVERIFY(assembler->fragmentBufferCount() < 10);

        // A set announcing more fragments than any kept message needs is not started.
        assembler->handlePayload(bot, openclaw, QStringLiteral("\x1dqvfrag1:huge:0:999999999:QQ=="));
        QVERIFY(received.isEmpty());
    }

    // A message longer than the chat keeps arrives cut, with the cut mark: from a fragment set (the
    // first of its data, decoded) and from long plain lines joined without end.
    void longMessagesArriveCut()
    {
        const QString bot = QStringLiteral("bot");
        const QByteArray encoded = QByteArray(120'000, 'a').toBase64(); // 160,000 characters
        // 160,000 / 2 gives two halves of 80,000 characters. 80,000 is a multiple of 4, so each
        // half consists of whole Base64 groups.
        const qsizetype half = encoded.size() / 2;
        assembler->handlePayload(
            bot, openclaw, QStringLiteral("\x1dqvfrag1:m:0:2:") + QString::fromLatin1(encoded.left(half)));
        assembler->handlePayload(
            bot, openclaw, QStringLiteral("\x1dqvfrag1:m:1:2:") + QString::fromLatin1(encoded.mid(half)));
        QCOMPARE(received.size(), 1);
        QString text = received.first().text;
        // The decoded 120,000 bytes exceed ChatText::maxChars, so the text is cut to exactly
        // maxChars, with the cut mark included.
        QCOMPARE(text.size(), ChatText::maxChars);
        QVERIFY(ChatText::isCut(text));
        text.chop(ChatText::cutMark.size());
        // What stays before the mark is all 'a', i.e. the start of the decoded data.
        QCOMPARE(text, QString(text.size(), QLatin1Char('a')));
        // The completed set frees all the characters it held.
        QCOMPARE(assembler->heldFragmentChars(), 0);

        received.clear();
        // 200 lines of 60,000 characters from one sender, each long enough to be held and joined
        // with the next. That is 12,000,000 characters, cut to maxChars once flushed.
        for (int i = 0; i < 200; ++i)
            assembler->handlePayload(bot, openclaw, QString(60'000, QLatin1Char('x')));
        assembler->flush();
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().text.size(), ChatText::maxChars);
        QVERIFY(ChatText::isCut(received.first().text));
    }

    void plainJoining()
    {
        const QString bot = QStringLiteral("bot");
        const QString line399(399, QLatin1Char('a'));
        const QString line400(400, QLatin1Char('b'));
        const QString short10(10, QLatin1Char('c'));

        // 399 bytes is below the joining threshold, so the line is delivered at once.
        assembler->handlePayload(bot, openclaw, line399);
        QCOMPARE(received.size(), 1);

        received.clear();
        // At 400 bytes the line is held, waiting to be joined with the next one.
        assembler->handlePayload(bot, openclaw, line400);
        QVERIFY(assembler->hasPendingPlain());
        assembler->handlePayload(bot, openclaw, short10);
        QCOMPARE(received.size(), 1);
        // The short line completes the join: 400 + 10 = 410 bytes, with nothing inserted between
        // the two lines.
        QCOMPARE(bytes(received.first().text), 410);

        // Another sender's line releases the pending one first.
        received.clear();
        assembler->handlePayload(bot, openclaw, line400);
        // A different sender's line first releases bot's pending 400 bytes unchanged, then is
        // delivered on its own.
        assembler->handlePayload(QStringLiteral("other"), openclaw, short10);
        QCOMPARE(received.size(), 2);
        QCOMPARE(received[0].text, line400);
        QCOMPARE(received[1].sender, QStringLiteral("other"));

        // Fragments leave the pending plain line alone.
        received.clear();
        assembler->handlePayload(bot, openclaw, line400);
        // A fragment from the same sender is delivered by itself and does not release the pending
        // plain line.
        assembler->handlePayload(bot, openclaw, QStringLiteral("\x1dqvfrag1:m:0:1:YQ=="));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().text, QStringLiteral("a"));
        QVERIFY(assembler->hasPendingPlain());
        // reset clears the pending plain line.
        assembler->reset();
        QVERIFY(!assembler->hasPendingPlain());
    }

    // A long line followed by silence comes out after the flush delay.
    void plainFlushAfterSilence()
    {
        makeAssembler(30);
        // 450 characters is over the threshold, so the line is held rather than delivered.
        assembler->handlePayload(QStringLiteral("bot"), openclaw, QString(450, QLatin1Char('z')));
        QVERIFY(received.isEmpty());
        // The fake clock is never advanced here, so the delivery comes from events processed while
        // QTRY polls, within up to 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 5000);
        QCOMPARE(received.first().text.size(), 450);
    }
};

QTEST_GUILESS_MAIN(TestIrcFraming)
#include "tst_irc_framing.moc"
