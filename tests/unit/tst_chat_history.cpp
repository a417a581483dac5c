// The chat message record, the grouping of adjacent replies, and the SQLite history store.

#include "models/chat_message_group.h"
#include "services/chat_repository.h"
#include "support/qcoro_test.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Tests the chat message record, the joining of adjacent replies into one message or into bubbles,
// the cap on text length, and the SQLite-backed ChatRepository. The helper here places messages at
// offsets in seconds, so the tests can sit right on the 120-second join limit. Each *_data
// function fills a table of rows that the function of the same name runs once per row through
// QFETCH. The store tests each use their own temporary file; some open it through separate, named
// QSqlDatabase connections to read or change rows directly, and remove those connections after the
// database and query objects go out of scope.
const QDateTime base = QDateTime(QDate(2024, 3, 4), QTime(9, 0), Qt::LocalTime);

ChatMessage msg(const QString& sender, int atSeconds, const QString& text, bool isMe = false,
                const QString& channel = QStringLiteral("#openclaw"))
{
    ChatMessage m;
    // The id depends only on the time and on "me" or the sender, so msg("bot", 0, "") has the same
    // id as msg("bot", 0, "first ").
    m.id = QStringLiteral("%1_%2")
               .arg(base.addSecs(atSeconds).toMSecsSinceEpoch())
               .arg(isMe ? QStringLiteral("me") : sender);
    m.sender = sender;
    m.text = text;
    m.timestamp = base.addSecs(atSeconds);
    m.isMe = isMe;
    m.channel = channel;
    return m;
}
} // namespace

class TestChatHistory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Hours are on a 12-hour clock with no leading zero: 00:05 becomes "12:05 AM", 12:00 becomes
    // "12:00 PM" and 13:30 becomes "1:30 PM".
    void timeLabel_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("label");
        QTest::newRow("just after midnight") << QTime(0, 5) << "12:05 AM";
        QTest::newRow("noon") << QTime(12, 0) << "12:00 PM";
        QTest::newRow("afternoon") << QTime(13, 30) << "1:30 PM";
        QTest::newRow("morning") << QTime(9, 7) << "9:07 AM";
        QTest::newRow("last minute") << QTime(23, 59) << "11:59 PM";
    }
    void timeLabel()
    {
        QFETCH(QTime, time);
        QFETCH(QString, label);
        QCOMPARE(ChatMessage::timeLabel(time), label);
    }

    void rowForm_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("isMe");
        // A row in stored form: keys are the column names, the timestamp is epoch milliseconds as
        // a 64-bit integer, and is_me is an integer.
        const QVariantMap good{{"id", "1_me"},        {"sender", "ann"}, {"text", "hi"},
                               {"timestamp", 1000LL}, {"is_me", 1},      {"channel", "#c"}};
        QTest::newRow("mine") << good << true << true;
        QVariantMap two = good;
        two["is_me"] = 2;
        // Only is_me 1 reads as mine; 2 is still readable but reads as received.
        QTest::newRow("is_me 2 reads as received") << two << true << false;
        QVariantMap missing = good;
        missing.remove("channel");
        QTest::newRow("missing channel") << missing << false << false;
        QVariantMap textTime = good;
        textTime["timestamp"] = QStringLiteral("1000");
        // A timestamp given as text is rejected even when the text is a number.
        QTest::newRow("timestamp as text") << textTime << false << false;
        QVariantMap numberText = good;
        numberText["text"] = 5;
        QTest::newRow("text as number") << numberText << false << false;
    }
    void rowForm()
    {
        QFETCH(QVariantMap, row);
        QFETCH(bool, readable);
        QFETCH(bool, isMe);
        // Readable rows must parse, keep 1000 ms and survive a toMap/fromMap round trip;
        // unreadable rows must throw ChatMessageFormatError, and QVERIFY(readable) fails a bad row
        // that parsed anyway.
        try {
            const ChatMessage m = ChatMessage::fromMap(row);
            QVERIFY(readable);
            QCOMPARE(m.isMe, isMe);
            QCOMPARE(m.timestamp.toMSecsSinceEpoch(), 1000);
            QCOMPARE(ChatMessage::fromMap(m.toMap()), m);
        } catch (const ChatMessageFormatError&) {
            QVERIFY(!readable);
        }
    }

    void grouping_data()
    {
        QTest::addColumn<QList<ChatMessage>>("input");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("empty") << QList<ChatMessage>{} << QStringList{};
        QTest::newRow("single") << QList<ChatMessage>{msg("bot", 0, "a")} << QStringList{"a"};
        // Texts of joined messages are put together with no separator: "a" and "b" give "ab".
        QTest::newRow("30 s apart") << QList<ChatMessage>{msg("bot", 0, "a"), msg("bot", 30, "b")}
                                    << QStringList{"ab"};
        // The gap is measured between neighbours, so 0, 100 and 200 s join even though the first
        // and last are 200 s apart.
        QTest::newRow("chain of 100 s gaps")
            << QList<ChatMessage>{msg("bot", 0, "a"), msg("bot", 100, "b"), msg("bot", 200, "c")}
            << QStringList{"abc"};
        // 120 s is still within the limit and 121 s is past it, so the limit is inclusive.
        QTest::newRow("120 s joins") << QList<ChatMessage>{msg("bot", 0, "a"), msg("bot", 120, "b")}
                                     << QStringList{"ab"};
        QTest::newRow("121 s apart") << QList<ChatMessage>{msg("bot", 0, "a"), msg("bot", 121, "b")}
                                     << QStringList{"a", "b"};
        QTest::newRow("user between")
            << QList<ChatMessage>{msg("bot", 0, "a"), msg("ann", 5, "q", true), msg("bot", 10, "b")}
            << QStringList{"a", "q", "b"};
        // Messages with isMe set are never joined, even 5 s apart from the same sender.
        QTest::newRow("user's own never joined")
            << QList<ChatMessage>{msg("ann", 0, "q", true), msg("ann", 5, "r", true)}
            << QStringList{"q", "r"};
        QTest::newRow("other sender")
            << QList<ChatMessage>{msg("bot", 0, "a"), msg("other", 5, "b")} << QStringList{"a", "b"};
        QTest::newRow("other channel")
            << QList<ChatMessage>{msg("bot", 0, "a"), msg("bot", 5, "b", false, "#x")}
            << QStringList{"a", "b"};
        // The later message comes first in the list and still joins; the texts keep list order,
        // "a" before "b".
        QTest::newRow("out of order in time")
            << QList<ChatMessage>{msg("bot", 100, "a"), msg("bot", 0, "b")} << QStringList{"ab"};
    }
    void grouping()
    {
        QFETCH(QList<ChatMessage>, input);
        QFETCH(QStringList, texts);
        const QList<ChatMessage> before = input;
        // The input list is taken by value or const reference; the comparison with before checks
        // it is left as it was.
        const QList<ChatMessage> grouped = coalesceAdjacentChatMessages(input);
        QStringList got;
        for (const ChatMessage& m : grouped)
            got << m.text;
        QCOMPARE(got, texts);
        QCOMPARE(input, before);
    }

    // A joined element keeps the first piece's id and takes the newest piece's time.
    void joinedElement()
    {
        const QList<ChatMessage> grouped =
            coalesceAdjacentChatMessages({msg("bot", 0, "first "), msg("bot", 30, "second")});
        QCOMPARE(grouped.size(), 1);
        // The joined message keeps the first piece's id.
        QCOMPARE(grouped.first().id, msg("bot", 0, "").id);
        QCOMPARE(grouped.first().timestamp, base.addSecs(30));
        QCOMPARE(grouped.first().text, QStringLiteral("first second"));
    }

    // Bubbles as shown: each reply a piece of its own; a bubble stops taking replies at its number of
    // pieces or of characters, and the next one starts a new bubble.
    void bubbleLimits_data()
    {
        QTest::addColumn<int>("replies");
        QTest::addColumn<int>("replyChars");
        QTest::addColumn<QList<int>>("piecesPerBubble");
        // maxPieces + 3 short replies fill one bubble up to maxPieces, and the last three start a
        // second bubble.
        const int pieces = int(ChatBubble::maxPieces);
        QTest::newRow("short replies") << pieces + 3 << 10 << QList<int>{pieces, 3};
        // Three replies of maxChars / 3 fit in one bubble because integer division keeps 3 × third
        // at or under maxChars, and a fourth would go over, so 5 replies split 3 and 2.
        const int third = int(ChatBubble::maxChars / 3);
        QTest::newRow("long replies") << 5 << third << QList<int>{3, 2};
    }
    void bubbleLimits()
    {
        QFETCH(int, replies);
        QFETCH(int, replyChars);
        QFETCH(QList<int>, piecesPerBubble);
        QList<ChatMessage> input;
        for (int i = 0; i < replies; ++i)
            input << msg("bot", i, QString(replyChars, QLatin1Char('a' + i % 26)));
        const QList<ChatBubble> bubbles = groupIntoBubbles(input);
        QList<int> got;
        for (const ChatBubble& b : bubbles)
            got << int(b.pieces.size());
        QCOMPARE(got, piecesPerBubble);
        // The second piece is the second reply's text unchanged; the bubble takes its id from the
        // first reply and its time from the last.
        QCOMPARE(bubbles.first().pieces.at(1), input.at(1).text);
        QCOMPARE(bubbles.first().message.id, input.first().id);
        QCOMPARE(bubbles.last().message.timestamp, input.last().timestamp);
        // A bubble's full text is its pieces separated by a blank line.
        QCOMPARE(bubbles.first().text(), bubbles.first().pieces.join(QStringLiteral("\n\n")));
    }

    // A text longer than a message may be is cut, the cut mark at its end, never inside a character.
    void textCap()
    {
        QCOMPARE(ChatText::capped(QStringLiteral("short")), QStringLiteral("short"));
        const QString exact(ChatText::maxChars, QLatin1Char('x'));
        // A text of exactly maxChars is left uncut.
        QCOMPARE(ChatText::capped(exact), exact);
        const QString longer = exact + QLatin1Char('y');
        // The cut result, cut mark included, is exactly maxChars long.
        QCOMPARE(ChatText::capped(longer).size(), ChatText::maxChars);
        QVERIFY(ChatText::isCut(ChatText::capped(longer)));
        // An emoji across the cut goes whole.
        const qsizetype keep = ChatText::maxChars - ChatText::cutMark.size();
        // keep − 1 x's put the emoji's surrogate pair at indexes keep − 1 and keep, across the
        // cut.
        const QString emoji = QString(keep - 1, QLatin1Char('x')) + QString::fromUcs4(U"\U0001F600") + exact;
        const QString cut = ChatText::capped(emoji);
        // The last unit before the mark must not be a lone high surrogate, so the whole pair was
        // dropped.
        QVERIFY(!cut.at(cut.size() - ChatText::cutMark.size() - 1).isHighSurrogate());
        QVERIFY(ChatText::isCut(cut));
    }

    // Many replies in one transaction; a row stored before texts had a limit is read cut, and stays
    // whole in the file.
    void storeBatchAndOverlongRows()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chat.db"));
        ChatRepository repo(path);
        awaitTask(repo.init());
        QList<ChatMessage> batch;
        for (int i = 0; i < 300; ++i)
            batch << msg("bot", i, QStringLiteral("reply %1").arg(i));
        // All 300 replies are written in one saveMessages call.
        awaitTask(repo.saveMessages(batch));
        const QString huge(3 * ChatText::maxChars, QLatin1Char('h'));
        awaitTask(repo.saveMessage(msg("bot", 400, huge)));
        // A limit of 500 is above the 301 rows, so one page holds them all.
        const ChatRepository::Page page = awaitTask(repo.loadHistory(QStringLiteral("#openclaw"), 500));
        QCOMPARE(page.messages.size(), 301);
        // Index 299 holding reply 299 shows the page is in oldest-first order.
        QCOMPARE(page.messages.at(299).text, QStringLiteral("reply 299"));
        // What is read back is cut to maxChars and carries the cut mark.
        QCOMPARE(page.messages.last().text.size(), ChatText::maxChars);
        QVERIFY(ChatText::isCut(page.messages.last().text));
        awaitTask(repo.close());
        {
            // A connection of its own name so it does not clash with the one the repository used.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            // The highest seq is the last row written, the over-long one; its stored length is the
            // full text.
            QSqlQuery query(QStringLiteral("SELECT length(text) FROM messages ORDER BY seq DESC LIMIT 1"),
                            db);
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toLongLong(), huge.size());
        }
        // The connection is removed only after the database and query objects have gone out of
        // scope.
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }

    void storeRoundTripAndPages()
    {
        QTemporaryDir dir;
        ChatRepository repo(dir.filePath(QStringLiteral("chat.db")));
        awaitTask(repo.init());
        // Seven messages m0 to m6; odd ones come from ann with isMe set, and each text has a line
        // break to check it survives storage.
        for (int i = 0; i < 7; ++i)
            awaitTask(
                repo.saveMessage(msg(i % 2 ? "ann" : "bot", i, QStringLiteral("m%1\nline").arg(i), i % 2)));
        awaitTask(repo.saveMessage(msg("bot", 99, "elsewhere", false, "#other")));

        // The three newest are m4 to m6, oldest first; hasMore is set since m0 to m3 remain.
        const ChatRepository::Page last = awaitTask(repo.loadHistory(QStringLiteral("#openclaw"), 3));
        QCOMPARE(last.messages.size(), 3);
        QCOMPARE(last.messages.first().text, QStringLiteral("m4\nline"));
        QCOMPARE(last.messages.last(), msg("bot", 6, "m6\nline"));
        QVERIFY(last.hasMore);
        // The next three before the page's oldest key are m1 to m3; m1 is odd, so it is mine, and
        // m0 is still left.
        const ChatRepository::Page before =
            awaitTask(repo.loadOlder(QStringLiteral("#openclaw"), last.oldestKey, 3));
        QCOMPARE(before.messages.first().text, QStringLiteral("m1\nline"));
        QVERIFY(before.messages.first().isMe);
        QVERIFY(before.hasMore);
        // Only m0 is left, so hasMore is false.
        const ChatRepository::Page first =
            awaitTask(repo.loadOlder(QStringLiteral("#openclaw"), before.oldestKey, 3));
        QCOMPARE(first.messages.size(), 1);
        QVERIFY(!first.hasMore);

        // Clearing one conversation leaves the other; the store survives reopening.
        awaitTask(repo.clearHistory(QStringLiteral("#openclaw")));
        awaitTask(repo.close());
        // A new repository on the same file shows that the clear and the other channel's row were
        // kept on disk.
        ChatRepository again(dir.filePath(QStringLiteral("chat.db")));
        awaitTask(again.init());
        QVERIFY(awaitTask(again.loadHistory(QStringLiteral("#openclaw"), 10)).messages.isEmpty());
        QCOMPARE(awaitTask(again.loadHistory(QStringLiteral("#other"), 10)).messages.size(), 1);
    }

    // A file that is not a chat store is moved aside and a fresh one started; nothing crashes.
    void unreadableFileMovedAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("garbage") << QByteArray("this is not a database at all, just some text").repeated(200);
        // The opening 16 bytes are the standard SQLite file header, followed by 100 bytes of 0xff,
        // so only the start looks like a database.
        QTest::newRow("truncated header") << QByteArray("SQLite format 3\0", 16) + QByteArray(100, '\xff');
    }
    void unreadableFileMovedAside()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chat.db"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ChatRepository repo(path);
        // Registers the warning init is expected to log, so it is matched rather than printed as
        // unexpected output.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[chat\\] history store unreadable")));
        awaitTask(repo.init());
        QVERIFY(!repo.movedAsidePath().isEmpty());
        QFile moved(repo.movedAsidePath());
        QVERIFY(moved.open(QIODevice::ReadOnly));
        // The moved-aside file holds the original bytes unchanged.
        QCOMPARE(moved.readAll(), content);
        // A fresh store now sits at the original path and takes writes.
        awaitTask(repo.saveMessage(msg("bot", 0, "fresh")));
        QCOMPARE(awaitTask(repo.loadHistory(QStringLiteral("#openclaw"), 5)).messages.size(), 1);
    }

    // A row whose types were changed behind the store's back fails the read, it does not crash.
    void tamperedRowFailsTheRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chat.db"));
        {
            ChatRepository repo(path);
            awaitTask(repo.init());
            awaitTask(repo.saveMessage(msg("bot", 0, "x")));
            awaitTask(repo.close());
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            // SQLite keeps text that is not a number as text, even in an INTEGER column, so the
            // row now has a text timestamp.
            QSqlQuery(db).exec(QStringLiteral("UPDATE messages SET timestamp = 'soon'"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
        ChatRepository repo(path);
        // Opening still succeeds; the bad row shows up only when it is read.
        awaitTask(repo.init());
        QVERIFY_THROWS_EXCEPTION(ChatMessageFormatError,
                                 awaitTask(repo.loadHistory(QStringLiteral("#openclaw"), 5)));
    }
};

// QTEST_GUILESS_MAIN uses a QCoreApplication, which is enough since these tests use no GUI.
QTEST_GUILESS_MAIN(TestChatHistory)
#include "tst_chat_history.moc"
