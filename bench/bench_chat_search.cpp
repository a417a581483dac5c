// Searching a long chat history, in process against the store itself: 50,000 stored messages in the
// five languages (English, Spanish, Russian, Persian, Chinese; Markdown replies and short questions).
//  - search: the median and the slowest of 20 queries of one to three words (goal: median <= 50 ms);
//  - size: what the index adds to the file, both files compacted (goal: <= 60 %);
//  - opening: what opening the chat asks of its store (open, search index check, draft, newest page)
//    against a lean reference that runs only the statements the store ran before search existed, each
//    the median processor time of 101 openings taken in turns (goal: ratio <= 1.05);
//  - the one-time indexing of a file from before search.
//
//   bench_chat_search [messages]

#include "base/private_files.h"
#include "bench_support.h"
#include "services/chat_draft_store.h"
#include "services/chat_repository.h"

#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <time.h>

namespace {
const QString kChannel = QStringLiteral("#openclaw");

// Tasks of the store finish at once: it never waits.
template <typename T> T now(QCoro::Task<T>&& task)
{
    std::optional<T> result;
    auto run = [&]() -> QCoro::Task<> { result.emplace(co_await task); };
    auto t = run();
    return std::move(*result);
}
void now(QCoro::Task<>&& task)
{
    auto run = [&]() -> QCoro::Task<> { co_await task; };
    auto t = run();
}

const QStringList kWords[] = {
    QStringLiteral("the quick brown fox jumps over lazy dog server network tunnel privacy message assistant "
                   "answer question please help code python function error install update window screen "
                   "search history export draft notification")
        .split(QLatin1Char(' ')),
    QStringLiteral("el rápido zorro marrón salta sobre perro perezoso servidor red túnel privacidad mensaje "
                   "asistente respuesta pregunta ayuda código función error instalar actualización ventana "
                   "pantalla búsqueda historia niño España mañana")
        .split(QLatin1Char(' ')),
    QStringLiteral("быстрая коричневая лиса прыгает через ленивую собаку сервер сеть туннель приватность "
                   "сообщение помощник ответ вопрос помощь код функция ошибка установить обновление окно "
                   "экран поиск история")
        .split(QLatin1Char(' ')),
    QStringLiteral(
        "روباه قهوه‌ای سریع از روی سگ تنبل می‌پرد سرور شبکه "
        "تونل "
        "حریم "
        "خصوصی "
        "پیام "
        "دستیار "
        "پاسخ "
        "پرسش کمک کد تابع خطا نصب به‌روزرسانی پنجره صفحه جستجو "
        "تاریخچه")
        .split(QLatin1Char(' ')),
};
const QString kHan =
    QStringLiteral("快速的棕色狐狸跳过懒狗服务器网络隧道隐私消息助手回答问题请帮助代码函数错误安装更新窗口"
                   "屏幕搜索历史记录导出草稿通知今天明天世界你好我们他们");

QString sentence(QRandomGenerator& random, int language, int words)
{
    if (language == 4) {
        QString text;
        for (int i = 0; i < words * 2; ++i)
            text += kHan.at(random.bounded(int(kHan.size())));
        return text + QStringLiteral("。");
    }
    QStringList picked;
    for (int i = 0; i < words; ++i)
        picked << kWords[language].at(random.bounded(int(kWords[language].size())));
    return picked.join(QLatin1Char(' ')) + QLatin1Char('.');
}

// A file as the store wrote it before search existed.
void fillLegacyStore(const QString& path, int count)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(path);
    db.open();
    QSqlQuery(QStringLiteral("PRAGMA journal_mode=WAL"), db);
    QSqlQuery(
        QStringLiteral("CREATE TABLE messages (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL, "
                       "sender TEXT NOT NULL, text TEXT NOT NULL, timestamp INTEGER NOT NULL, "
                       "is_me INTEGER NOT NULL, channel TEXT NOT NULL)"),
        db);
    QSqlQuery(QStringLiteral("CREATE INDEX messages_by_channel ON messages (channel, seq)"), db);
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO messages (id, sender, text, timestamp, is_me, channel) VALUES (?, ?, ?, ?, ?, ?)"));
    QRandomGenerator random(29);
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - qint64(count) * 300'000;
    for (int i = 0; i < count; ++i) {
        const int language = i % 5;
        const bool mine = i % 2 == 0;
        QString text;
        if (mine) {
            text = sentence(random, language, 4 + random.bounded(9));
        } else {
            QStringList paragraphs;
            for (int p = 0, n = 1 + random.bounded(4); p < n; ++p)
                paragraphs << sentence(random, language, 6 + random.bounded(11));
            text = QStringLiteral("## %1\n\n%2\n- %3\n- **%4**")
                       .arg(sentence(random, language, 3), paragraphs.join(QLatin1Char(' ')),
                            sentence(random, language, 4), sentence(random, language, 3));
        }
        const qint64 at = start + qint64(i) * 300'000;
        insert.addBindValue(
            QStringLiteral("%1_%2").arg(at).arg(mine ? QStringLiteral("me") : QStringLiteral("openclaw")));
        insert.addBindValue(mine ? QStringLiteral("bench") : QStringLiteral("openclaw"));
        insert.addBindValue(text);
        insert.addBindValue(at);
        insert.addBindValue(mine ? 1 : 0);
        insert.addBindValue(kChannel);
        insert.exec();
    }
    db.commit();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

// The file compacted, its journal folded in: sizes compare like with like.
qint64 compactedSize(const QString& path)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("compact"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), db);
        QSqlQuery(QStringLiteral("VACUUM"), db);
        QSqlQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("compact"));
    return QFileInfo(path).size();
}

// What opening the chat asked of the store before search: the statements of that version, then the
// newest page (read the way it reads it).
void openAsBefore(const QString& path, int pageSize)
{
    // The file checks and the connection of its own that the store made then as now.
    PrivateFiles::makeFolder(QFileInfo(path).absolutePath());
    QFileInfo::exists(path);
    const QString connection = QStringLiteral("before-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.open();
        for (const char* sql :
             {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
              "CREATE TABLE IF NOT EXISTS messages (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL, "
              "sender TEXT NOT NULL, text TEXT NOT NULL, timestamp INTEGER NOT NULL, is_me INTEGER NOT NULL, "
              "channel TEXT NOT NULL)",
              "CREATE INDEX IF NOT EXISTS messages_by_channel ON messages (channel, seq)",
              "SELECT seq, id, sender, text, timestamp, is_me, channel FROM messages ORDER BY seq DESC LIMIT "
              "1"}) {
            QSqlQuery q(db);
            q.exec(QString::fromLatin1(sql));
            while (q.next()) {
            }
        }
        QSqlQuery page(db);
        page.setForwardOnly(true);
        page.prepare(
            QStringLiteral("SELECT seq, id, sender, substr(text, 1, ?) AS text, timestamp, is_me, channel "
                           "FROM messages WHERE channel = ? AND seq < ? ORDER BY seq DESC LIMIT ?"));
        page.addBindValue(ChatText::maxChars + 1);
        page.addBindValue(kChannel);
        page.addBindValue(std::numeric_limits<qint64>::max());
        page.addBindValue(pageSize + 1);
        page.exec();
        QList<ChatMessage> messages;
        while (page.next()) {
            QVariantMap row;
            for (int i = 1; i < 7; ++i)
                row.insert(page.record().fieldName(i), page.value(i));
            messages.prepend(ChatMessage::fromMap(row));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

void openAsNow(const QString& path, int pageSize)
{
    ChatRepository repository(path);
    now(repository.init());
    ChatDraftStore drafts(repository);
    now(drafts.load(QStringLiteral("bench-account")));
    now(repository.loadHistory(kChannel, pageSize));
    now(repository.close());
}

// This thread's processor time in milliseconds: on a machine shared with other work, what an opening
// costs, without the time it waited for a processor.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Medians of `times` runs of each, taken in turns so that a change in the machine's load meets both.
QPair<double, double> medianCpuMs(const std::function<void()>& first, const std::function<void()>& second,
                                  int times)
{
    QList<double> a, b;
    for (int i = 0; i < times; ++i) {
        double start = threadCpuMs();
        first();
        a << threadCpuMs() - start;
        start = threadCpuMs();
        second();
        b << threadCpuMs() - start;
    }
    return {Bench::median(a), Bench::median(b)};
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 50'000;
    QTemporaryDir dir;
    const QString legacy = dir.filePath(QStringLiteral("legacy.db"));
    const QString indexed = dir.filePath(QStringLiteral("chat.db"));

    QElapsedTimer timer;
    timer.start();
    fillLegacyStore(legacy, count);
    const qint64 legacySize = compactedSize(legacy);
    printf("stored %d messages in %.1f s; file %.1f MiB\n", count, timer.elapsed() / 1000.0,
           legacySize / 1048576.0);

    QFile::copy(legacy, indexed);
    timer.start();
    {
        ChatRepository repository(indexed);
        now(repository.init());
        if (!repository.searchAvailable()) {
            fprintf(stderr, "the search index could not be built\n");
            return 1;
        }
        now(repository.close());
    }
    printf("indexed once on opening the file from before search: %.2f s\n", timer.elapsed() / 1000.0);
    const qint64 indexedSize = compactedSize(indexed);
    printf("index size: %.1f MiB more, %.1f %% of the file without it (goal <= 60 %%)\n",
           (indexedSize - legacySize) / 1048576.0, 100.0 * (indexedSize - legacySize) / legacySize);

    // One to three words, in each language; a few hit many messages, a few none.
    const QStringList queries = {
        QStringLiteral("server"),
        QStringLiteral("quick fox"),
        QStringLiteral("privacy tunnel help"),
        QStringLiteral("notif"),
        QStringLiteral("zebra"),
        QStringLiteral("tunel"),
        QStringLiteral("RESPUESTA ayuda"),
        QStringLiteral("niño españa mañana"),
        QStringLiteral("поиск"),
        QStringLiteral("Ошибка код"),
        QStringLiteral("лиса собаку окно"),
        QStringLiteral("جستجو"),
        QStringLiteral("پیام دستیار"),
        QStringLiteral("روباه سگ پنجره"),
        QStringLiteral("隐私"),
        QStringLiteral("搜索历史"),
        QStringLiteral("今天 世界"),
        QStringLiteral("answer question"),
        QStringLiteral("error install update"),
        QStringLiteral("code"),
    };
    ChatRepository repository(indexed);
    now(repository.init());
    now(repository.search(kChannel, QStringLiteral("warm"))); // the file's pages read once
    QList<double> times;
    QList<QPair<double, QString>> each;
    for (const QString& query : queries) {
        timer.start();
        const QList<qint64> hits = now(repository.search(kChannel, query));
        const double ms = timer.nsecsElapsed() / 1e6;
        times << ms;
        each << qMakePair(ms, QStringLiteral("%1 (%2 hits)").arg(query).arg(hits.size()));
    }
    now(repository.close());
    std::sort(each.begin(), each.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    printf("search: median %.1f ms of %lld queries (goal <= 50 ms); slowest %.1f ms: %s\n",
           Bench::median(times), qlonglong(queries.size()), each.first().first,
           qPrintable(each.first().second));
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
        for (const auto& [ms, what] : each)
            printf("  %.2f ms  %s\n", ms, qPrintable(what));

    constexpr int pageSize = 50;
    constexpr int openings = 101;
    {
        // The account has a draft: opening reads it.
        ChatRepository store(indexed);
        now(store.init());
        ChatDraftStore drafts(store);
        now(drafts.save(QStringLiteral("bench-account"), QStringLiteral("a question half written")));
        now(store.close());
    }
    openAsBefore(legacy, pageSize);
    openAsNow(indexed, pageSize);
    const auto [before, after] =
        medianCpuMs([&] { openAsBefore(legacy, pageSize); }, [&] { openAsNow(indexed, pageSize); }, openings);
    printf("opening the chat's store (processor time): %.2f ms with search and drafts, %.2f ms as before, "
           "ratio %.2f (goal <= 1.05)\n",
           after, before, after / before);
    return 0;
}
