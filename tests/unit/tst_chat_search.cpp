// Searching the stored chat history: words in the five languages regardless of case and accents,
// words spread over messages, hits beyond the loaded page, typed text that looks like query syntax,
// and the index built once for a file from before search without changing a message.

#include "services/chat_repository.h"
#include "services/chat_search_index.h"
#include "support/qcoro_test.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kChannel = QStringLiteral("#openclaw");
const QDateTime base = QDateTime(QDate(2024, 3, 4), QTime(9, 0), Qt::LocalTime);

ChatMessage msg(int at, const QString& text, const QString& channel = kChannel)
{
    ChatMessage m;
    m.id = QStringLiteral("%1_bot").arg(base.addSecs(at).toMSecsSinceEpoch());
    m.sender = QStringLiteral("bot");
    m.text = text;
    m.timestamp = base.addSecs(at);
    m.channel = channel;
    return m;
}

// The texts stored for the search table, in order: the row of each is its index + 1.
const QStringList kTexts = {
    QStringLiteral("The Quick brown fox"),                                 // 1 English
    QStringLiteral("Un café con leche en España, ¿vale?"),                 // 2 Spanish
    QStringLiteral("Привет, мир! ПОИСК работает"),                         // 3 Russian
    QStringLiteral("سلام دنیا، جستجو کار می‌کند"), // 4 Persian
    QStringLiteral("今天天气很好，我们去公园散步"),                        // 5 Chinese
    QStringLiteral("alpha is here"),                                       // 6
    QStringLiteral("beta is there"),                                       // 7
    QStringLiteral("beta, then alpha: together"),                          // 8
    QStringLiteral("**Markdown** `code` with_underscores and 100% sure"),  // 9
    QStringLiteral("Ёлка ещё стоит"),                                      // 10 Russian with ё
    QStringLiteral("كتاب عربي"),                                           // 11 Arabic kaf and yeh
};

// Raw access to a chat file, as another program (or an older client) would have it.
class RawDb {
public:
    explicit RawDb(const QString& path)
        : m_name(QStringLiteral("raw-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawDb()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool exec(const QString& sql)
    {
        QSqlQuery q(db());
        if (!q.exec(sql)) {
            qWarning() << sql << q.lastError().text();
            return false;
        }
        return true;
    }
    QVariant scalar(const QString& sql)
    {
        QSqlQuery q(db());
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }
    // How many rows, and a digest of every column of every row in order.
    QPair<int, QByteArray> fingerprint()
    {
        QSqlQuery q(db());
        q.exec(QStringLiteral(
            "SELECT seq, id, sender, text, timestamp, is_me, channel FROM messages ORDER BY seq"));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        int rows = 0;
        while (q.next()) {
            ++rows;
            for (int i = 0; i < 7; ++i) {
                hash.addData(q.value(i).toString().toUtf8());
                hash.addData(QByteArrayView("\x1f", 1));
            }
        }
        return {rows, hash.result()};
    }

private:
    static inline int s_count = 0;
    QString m_name;
};

const char* kLegacySchema =
    "CREATE TABLE messages (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL, sender TEXT NOT NULL, "
    "text TEXT NOT NULL, timestamp INTEGER NOT NULL, is_me INTEGER NOT NULL, channel TEXT NOT NULL)";
} // namespace

class TestChatSearch : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<ChatRepository> repo;

    QList<int> rowsFound(const QString& typed)
    {
        QList<int> rows;
        for (qint64 key : awaitTask(repo->search(kChannel, typed)))
            rows << int(key);
        return rows;
    }

private Q_SLOTS:
    void initTestCase()
    {
        repo = std::make_unique<ChatRepository>(dir.filePath(QStringLiteral("search.db")));
        awaitTask(repo->init());
        QVERIFY(repo->searchAvailable());
        QList<ChatMessage> messages;
        for (int i = 0; i < kTexts.size(); ++i)
            messages << msg(i * 300, kTexts.at(i));
        awaitTask(repo->saveMessages(messages));
        // Another conversation's words are not this one's hits.
        awaitTask(
            repo->saveMessage(msg(9000, QStringLiteral("quick alpha elsewhere"), QStringLiteral("#other"))));
    }

    void cleanupTestCase() { repo.reset(); }

    // Rows newest first.
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("english") << "quick" << QList<int>{1};
        QTest::newRow("english, capitals") << "QUICK FOX" << QList<int>{1};
        QTest::newRow("start of a word") << "qui" << QList<int>{1};
        QTest::newRow("not the middle of a word") << "uick" << QList<int>{};
        QTest::newRow("spanish without accents") << "cafe espana" << QList<int>{2};
        QTest::newRow("spanish with other accents") << "CAFÉ ESPAÑA" << QList<int>{2};
        QTest::newRow("russian, other case") << "поиск МИР" << QList<int>{3};
        QTest::newRow("persian") << "جستجو" << QList<int>{4};
        QTest::newRow("persian with zero-width joiner") << "می‌کند" << QList<int>{4};
        // Letters written for one another: е for ё, the Arabic forms of kaf and yeh for the Persian.
        QTest::newRow("russian е for ё") << "елка еще" << QList<int>{10};
        QTest::newRow("russian ё for е") << "ЁЩЁ" << QList<int>{10};
        QTest::newRow("arabic kaf for persian") << "كار" << QList<int>{4};
        QTest::newRow("persian kaf and yeh for arabic") << "کتاب عربی" << QList<int>{11};
        QTest::newRow("chinese, two characters") << "天气" << QList<int>{5};
        QTest::newRow("chinese, inside a run") << "公园散" << QList<int>{5};
        QTest::newRow("chinese and another word") << "公园 今天" << QList<int>{5};
        QTest::newRow("chinese, not there") << "北京" << QList<int>{};
        QTest::newRow("two words in one message, any order") << "alpha beta" << QList<int>{8};
        QTest::newRow("one word, newest first") << "alpha" << QList<int>{8, 6};
        QTest::newRow("words spread over messages") << "here there" << QList<int>{};
        QTest::newRow("no hit") << "zebra" << QList<int>{};
        QTest::newRow("other conversation") << "elsewhere" << QList<int>{};
        QTest::newRow("markdown punctuation") << "**markdown**" << QList<int>{9};
        QTest::newRow("underscores split words") << "with_underscores" << QList<int>{9};
        // What the user types is words, never query syntax.
        QTest::newRow("quote") << "\"quick" << QList<int>{1};
        QTest::newRow("fts operators") << "quick OR zebra" << QList<int>{};
        QTest::newRow("fts syntax") << "NEAR(quick fox) col:x ^a *" << QList<int>{};
        QTest::newRow("like wildcards in chinese") << "%天_" << QList<int>{};
        QTest::newRow("percent after a number") << "100%" << QList<int>{9};
        QTest::newRow("only punctuation") << "-- !! ..." << QList<int>{};
        QTest::newRow("blank") << "   " << QList<int>{};
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, rows);
        QCOMPARE(rowsFound(typed), rows);
    }

    void parsing()
    {
        const ChatSearch::Query q = ChatSearch::parse(QStringLiteral("say \"hi\" 天气 say"));
        QCOMPARE(q.match, QStringLiteral("\"say\"* AND \"\"\"hi\"\"\"*"));
        QCOMPARE(q.substrings, QStringList{QStringLiteral("天气")});
        QCOMPARE(ChatSearch::containsPattern(QStringLiteral("a%b_c\\")), QStringLiteral("%a\\%b\\_c\\\\%"));
        QCOMPARE(ChatSearch::parse(QStringLiteral("её")).match,
                 QStringLiteral("(\"ее\"* OR \"её\"* OR \"ёе\"* OR \"ёё\"*)"));
        // A word of many such letters: the spellings stop growing; the rest stays as typed.
        QCOMPARE(ChatSearch::parse(QStringLiteral("ееееееее")).match.count(QStringLiteral(" OR ")), 15);
        // Much typed text is cut to its first words.
        QStringList many;
        for (int i = 0; i < 40; ++i)
            many << QStringLiteral("w%1").arg(i);
        QCOMPARE(ChatSearch::parse(many.join(QLatin1Char(' '))).match.count(QStringLiteral(" AND ")),
                 ChatSearch::maxTerms - 1);
    }

    // The stored texts change the index; clearing a conversation takes its words out.
    void indexFollowsTheStore()
    {
        QTemporaryDir local;
        ChatRepository store(local.filePath(QStringLiteral("chat.db")));
        awaitTask(store.init());
        awaitTask(store.saveMessage(msg(0, QStringLiteral("первый ответ"))));
        QCOMPARE(awaitTask(store.search(kChannel, QStringLiteral("ответ"))).size(), 1);
        awaitTask(store.clearHistory(kChannel));
        QVERIFY(awaitTask(store.search(kChannel, QStringLiteral("ответ"))).isEmpty());
        awaitTask(store.close());
        RawDb raw(local.filePath(QStringLiteral("chat.db")));
        QVERIFY(
            raw.exec(QStringLiteral("INSERT INTO messages_fts (messages_fts) VALUES ('integrity-check')")));
    }

    // A file from before search: indexed once on open, every row as it was, a row longer than a
    // chat message included; opening it again builds nothing anew.
    void existingFileIndexedOnce()
    {
        QTemporaryDir local;
        const QString path = local.filePath(QStringLiteral("chat.db"));
        const QString longTail =
            QString(2 * ChatText::maxChars, QLatin1Char('x')) + QStringLiteral(" needle");
        QPair<int, QByteArray> before;
        {
            RawDb raw(path);
            QVERIFY(raw.exec(QString::fromLatin1(kLegacySchema)));
            QVERIFY(raw.exec(QStringLiteral("CREATE INDEX messages_by_channel ON messages (channel, seq)")));
            QSqlQuery insert(raw.db());
            insert.prepare(
                QStringLiteral("INSERT INTO messages (id, sender, text, timestamp, is_me, channel) "
                               "VALUES (?, 'bot', ?, ?, ?, ?)"));
            const QStringList texts = kTexts + QStringList{longTail};
            for (int i = 0; i < texts.size(); ++i) {
                insert.addBindValue(QStringLiteral("%1_bot").arg(i));
                insert.addBindValue(texts.at(i));
                insert.addBindValue(base.addSecs(i).toMSecsSinceEpoch());
                insert.addBindValue(i == 3 ? 2 : 0); // an odd is_me stays as it is
                insert.addBindValue(kChannel);
                QVERIFY(insert.exec());
            }
            before = raw.fingerprint();
            QCOMPARE(before.first, texts.size());
        }
        {
            ChatRepository store(path);
            awaitTask(store.init());
            QVERIFY(store.searchAvailable());
            // The word past the cut of the over-long row is found: the whole row was indexed.
            QCOMPARE(awaitTask(store.search(kChannel, QStringLiteral("needle"))).size(), 1);
            QCOMPARE(awaitTask(store.search(kChannel, QStringLiteral("espana"))).size(), 1);
            awaitTask(store.close());
        }
        {
            RawDb raw(path);
            QCOMPARE(raw.fingerprint(), before);
            QVERIFY(raw.exec(
                QStringLiteral("INSERT INTO messages_fts (messages_fts) VALUES ('integrity-check')")));
            // A mark that the next opening must not rebuild: a row put straight into the index.
            QVERIFY(
                raw.exec(QStringLiteral("INSERT INTO messages_fts (rowid, text) VALUES (999, 'marker')")));
        }
        {
            ChatRepository store(path);
            awaitTask(store.init());
            QVERIFY(store.searchAvailable());
            awaitTask(store.close());
        }
        RawDb raw(path);
        QCOMPARE(raw.fingerprint(), before);
        QCOMPARE(
            raw.scalar(QStringLiteral("SELECT count(*) FROM messages_fts WHERE messages_fts MATCH 'marker'"))
                .toInt(),
            1);
    }

    // An index that cannot be built leaves the history working and the file unchanged; search says
    // it is not available.
    void indexFailureLeavesTheHistory()
    {
        QTemporaryDir local;
        const QString path = local.filePath(QStringLiteral("chat.db"));
        {
            RawDb raw(path);
            QVERIFY(raw.exec(QString::fromLatin1(kLegacySchema)));
            // Something else already holds the index's name.
            QVERIFY(raw.exec(QStringLiteral("CREATE TABLE messages_fts (x TEXT)")));
            QVERIFY(
                raw.exec(QStringLiteral("INSERT INTO messages (id, sender, text, timestamp, is_me, channel) "
                                        "VALUES ('1_bot', 'bot', 'kept', 1, 0, '#openclaw')")));
        }
        ChatRepository store(path);
        awaitTask(store.init());
        QVERIFY(!store.searchAvailable());
        QVERIFY_THROWS_EXCEPTION(ChatRepositoryException,
                                 awaitTask(store.search(kChannel, QStringLiteral("kept"))));
        awaitTask(store.saveMessage(msg(5, QStringLiteral("new"))));
        const ChatRepository::Page page = awaitTask(store.loadHistory(kChannel, 10));
        QCOMPARE(page.messages.size(), 2);
        QCOMPARE(page.messages.first().text, QStringLiteral("kept"));
        awaitTask(store.close());
        RawDb raw(path);
        QCOMPARE(
            raw.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'")).toInt(),
            0);
    }

    // Reading back a range up to a hit, and a message by key or id.
    void rangeAndLookups()
    {
        QTemporaryDir local;
        ChatRepository store(local.filePath(QStringLiteral("chat.db")));
        awaitTask(store.init());
        for (int i = 0; i < 10; ++i)
            awaitTask(store.saveMessage(msg(i * 300, QStringLiteral("m%1").arg(i))));
        const ChatRepository::Page newest = awaitTask(store.loadHistory(kChannel, 3));
        QCOMPARE(newest.oldestKey, 8);
        const ChatRepository::Page range = awaitTask(store.loadRange(kChannel, 3, newest.oldestKey));
        QCOMPARE(range.messages.size(), 5);
        QCOMPARE(range.messages.first().text, QStringLiteral("m2"));
        QCOMPARE(range.oldestKey, 3);
        QVERIFY(range.hasMore);
        QVERIFY(!awaitTask(store.loadRange(kChannel, 1, 3)).hasMore);
        QCOMPARE(awaitTask(store.messageAt(4))->text, QStringLiteral("m3"));
        QVERIFY(!awaitTask(store.messageAt(99)));
        QCOMPARE(awaitTask(store.keyOf(kChannel, msg(600, {}).id)), std::optional<qint64>(3));
        QVERIFY(!awaitTask(store.keyOf(QStringLiteral("#other"), msg(600, {}).id)));
    }
};

QTEST_MAIN(TestChatSearch)
#include "tst_chat_search.moc"
