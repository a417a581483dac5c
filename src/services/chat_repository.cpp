/*
 * Stores chat messages in a SQLite file, one row per message keyed by an auto-incrementing seq
 * that also orders each conversation. Each instance opens its own uniquely named Qt SQL
 * connection; init must succeed before the reads and writes, which call requireOpen and throw
 * ChatRepositoryException on failure. init retries once after moving an unreadable file aside,
 * then prepares the optional full-text search index. Paged reads go through query, which fetches
 * newest first with one extra row to detect older history and returns the page oldest first with
 * texts capped to ChatText::maxChars.
 */
#include "services/chat_repository.h"

#include "base/logging.h"
#include "base/private_files.h"
#include "services/chat_search_index.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QUuid>

namespace {
QString lastError(const QSqlQuery& query)
{
    return query.lastError().text();
}

// The message in the current row of `query`, from its column `first` on (the row form's keys).
ChatMessage messageFrom(const QSqlQuery& query, int first)
{
    // Builds a column-name-to-value map, skipping NULL columns so fromMap sees those keys as
    // absent; first skips leading columns such as seq that are not part of a message.
    const QSqlRecord record = query.record();
    QVariantMap row;
    for (int i = first; i < record.count(); ++i)
        if (!query.isNull(i))
            row.insert(record.fieldName(i), query.value(i));
    return ChatMessage::fromMap(row);
}

// Runs one statement; returns the error text, empty on success.
QString exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        return lastError(query);
    while (query.next()) {
    }
    return {};
}
} // namespace

QString ChatRepository::defaultPath()
{
    // AppDataLocation joined with fileName; the folder may not exist yet, and openAndPrepare
    // creates it before opening.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + fileName;
}

// A UUID in the connection name gives every instance its own entry in Qt's connection registry, so
// a second repository, like the one ChatDraftStore::forgetAccount opens, does not replace this
// one's connection.
ChatRepository::ChatRepository(QString path)
    : m_path(std::move(path))
    , m_connection(QStringLiteral("chat-") + QUuid::createUuid().toString(QUuid::Id128))
{}

ChatRepository::~ChatRepository()
{
    // The connection is closed before removeDatabase; the check skips both when init never added
    // the connection.
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QString ChatRepository::openAndPrepare()
{
    PrivateFiles::makeFolder(QFileInfo(m_path).absolutePath());
    // Created here, empty and the user's alone, before SQLite opens it: its journal files take the
    // database file's permissions.
    if (!QFileInfo::exists(m_path)) {
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            PrivateFiles::restrict(file);
    }
    // On the retry after moveAside the connection already exists and is reused under the same name
    // instead of being added twice.
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    if (!db.open())
        return db.lastError().text();
    // SQLite opens lazily: the first statements are what find an unreadable or foreign file.
    const QStringList statements = {
        QStringLiteral("PRAGMA journal_mode=WAL"),
        QStringLiteral("PRAGMA synchronous=NORMAL"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS messages ("
                       "seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL, sender TEXT NOT NULL, "
                       "text TEXT NOT NULL, timestamp INTEGER NOT NULL, is_me INTEGER NOT NULL, "
                       "channel TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS messages_by_channel ON messages (channel, seq)"),
        QStringLiteral("SELECT seq, id, sender, text, timestamp, is_me, channel FROM messages "
                       "ORDER BY seq DESC LIMIT 1"),
    };
    // The first failing statement closes the connection and its error text is returned; init
    // treats any non-empty text as a failed open.
    for (const QString& sql : statements) {
        if (const QString error = exec(db, sql); !error.isEmpty()) {
            db.close();
            return error;
        }
    }
    return {};
}

void ChatRepository::moveAside(const QString& reason)
{
    // The suffix is the UTC time to the second in yyyyMMdd-hhmmss form; any file already at that
    // name is removed first, since QFile::rename does not overwrite an existing file.
    const QString target = m_path + QStringLiteral(".unreadable-") +
                           QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QFile::remove(target);
    const bool moved = QFile::rename(m_path, target);
    // The journal files belong to the old file; a fresh store must not pick them up.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString side = m_path + QLatin1String(suffix);
        if (QFile::exists(side) && !QFile::rename(side, target + QLatin1String(suffix)))
            QFile::remove(side);
    }
    // When the rename failed the file is deleted instead, so the retry in init can start a fresh
    // store; m_movedAside then stays empty.
    if (!moved)
        QFile::remove(m_path);
    m_movedAside = moved ? target : QString();
    qCWarning(lcChat).noquote() << QStringLiteral("[chat] history store unreadable (%1); %2")
                                       .arg(reason, moved ? QStringLiteral("moved aside to %1").arg(target)
                                                          : QStringLiteral("removed"));
}

QCoro::Task<> ChatRepository::init()
{
    // Cleared first so movedAsidePath reports only what this call moved.
    m_movedAside.clear();
    QString error = openAndPrepare();
    // Only one retry, and only when a file exists to move: an error with no file present is thrown
    // straight away.
    if (!error.isEmpty() && QFile::exists(m_path)) {
        moveAside(error);
        error = openAndPrepare();
    }
    if (!error.isEmpty())
        throw ChatRepositoryException(QStringLiteral("cannot open %1: %2").arg(m_path, error));
    // m_open is set before the search index is prepared, so a failure there still leaves the store
    // usable, with m_searchAvailable false and search throwing.
    m_open = true;
    // Search is an addition: without its index the history still opens, reads and stores.
    QSqlDatabase db = database();
    const QString indexError = ChatSearchIndex::prepare(db);
    m_searchAvailable = indexError.isEmpty();
    if (!m_searchAvailable)
        qCWarning(lcChat).noquote() << QStringLiteral("[chat] search index unavailable: %1").arg(indexError);
    co_return;
}

QSqlDatabase ChatRepository::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

void ChatRepository::requireOpen() const
{
    if (!m_open)
        throw ChatRepositoryException(QStringLiteral("the store is not open"));
}

// Reads rows of channel with fromKey <= seq < beforeKey, newest first, asking for limit + 1 rows.
// If the extra row arrives, the loop stops before adding it and sets hasMore. Example: limit 50
// with 51 matching rows gives 50 messages, oldestKey of the oldest of them, and hasMore true.
ChatRepository::Page ChatRepository::query(const QString& channel, qint64 beforeKey, int limit,
                                           qint64 fromKey)
{
    requireOpen();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    // One character more than a message may have shows that it was longer.
    query.prepare(
        QStringLiteral("SELECT seq, id, sender, substr(text, 1, ?) AS text, timestamp, is_me, "
                       "channel FROM messages WHERE channel = ? AND seq < ? AND seq >= ? ORDER BY seq DESC "
                       "LIMIT ?"));
    query.addBindValue(ChatText::maxChars + 1);
    query.addBindValue(channel);
    query.addBindValue(beforeKey);
    query.addBindValue(fromKey);
    query.addBindValue(std::max(0, limit) + 1); // one more tells whether older ones exist
    if (!query.exec())
        throw ChatRepositoryException(lastError(query));
    Page page;
    while (query.next()) {
        if (page.messages.size() == limit) {
            page.hasMore = true;
            break;
        }
        ChatMessage message = messageFrom(query, 1);
        message.text = ChatText::capped(message.text);
        // Prepending turns the newest-first rows into oldest-first order; oldestKey ends as the
        // seq of the last row read, the oldest in the page.
        page.messages.prepend(message);
        page.oldestKey = query.value(0).toLongLong();
    }
    if (fromKey > 0 && !page.hasMore) {
        // The range ends at fromKey, not at the limit: whether anything is older is asked apart.
        QSqlQuery older(QSqlDatabase::database(m_connection, false));
        older.prepare(QStringLiteral("SELECT 1 FROM messages WHERE channel = ? AND seq < ? LIMIT 1"));
        older.addBindValue(channel);
        // An empty range looks below fromKey; otherwise below the oldest key returned, so rows
        // already in the page are not counted.
        older.addBindValue(page.messages.isEmpty() ? fromKey : page.oldestKey);
        if (!older.exec())
            throw ChatRepositoryException(lastError(older));
        page.hasMore = older.next();
    }
    return page;
}

QCoro::Task<ChatRepository::Page> ChatRepository::loadHistory(const QString& channel, int limit)
{
    // The largest qint64 as beforeKey puts no upper bound on seq, so the newest messages come
    // back.
    co_return query(channel, std::numeric_limits<qint64>::max(), limit);
}

QCoro::Task<ChatRepository::Page> ChatRepository::loadOlder(const QString& channel, qint64 beforeKey,
                                                            int limit)
{
    co_return query(channel, beforeKey, limit);
}

QCoro::Task<ChatRepository::Page> ChatRepository::loadRange(const QString& channel, qint64 fromKey,
                                                            qint64 beforeKey)
{
    // The limit is INT_MAX - 1 so that limit + 1 in query cannot overflow int; fromKey is raised
    // to at least 1 so that query takes its separate hasMore check, which fromKey 0 would skip.
    co_return query(channel, beforeKey, std::numeric_limits<int>::max() - 1, std::max<qint64>(fromKey, 1));
}

QCoro::Task<QList<qint64>> ChatRepository::search(const QString& channel, const QString& typed)
{
    requireOpen();
    // Without the index, because prepare failed in init, the search throws instead of scanning the
    // table.
    if (!m_searchAvailable)
        throw ChatRepositoryException(QStringLiteral("the search index is not available"));
    QSqlDatabase db = database();
    co_return ChatSearchIndex::search(db, channel, ChatSearch::parse(typed));
}

QCoro::Task<std::optional<ChatMessage>> ChatRepository::messageAt(qint64 key)
{
    requireOpen();
    QSqlQuery query(database());
    // The same text cap as the paged reads; seq is not selected, so messageFrom starts at column
    // 0.
    query.prepare(QStringLiteral("SELECT id, sender, substr(text, 1, ?) AS text, timestamp, is_me, channel "
                                 "FROM messages WHERE seq = ?"));
    query.addBindValue(ChatText::maxChars + 1);
    query.addBindValue(key);
    if (!query.exec())
        throw ChatRepositoryException(lastError(query));
    if (!query.next())
        co_return std::nullopt;
    ChatMessage message = messageFrom(query, 0);
    message.text = ChatText::capped(message.text);
    co_return message;
}

QCoro::Task<std::optional<qint64>> ChatRepository::keyOf(const QString& channel, const QString& messageId)
{
    requireOpen();
    QSqlQuery query(database());
    query.prepare(
        QStringLiteral("SELECT seq FROM messages WHERE channel = ? AND id = ? ORDER BY seq DESC LIMIT 1"));
    query.addBindValue(channel);
    query.addBindValue(messageId);
    if (!query.exec())
        throw ChatRepositoryException(lastError(query));
    if (!query.next())
        co_return std::nullopt;
    co_return query.value(0).toLongLong();
}

QCoro::Task<> ChatRepository::forEachMessage(const QString& channel,
                                             std::function<void(const ChatMessage&)> visit)
{
    requireOpen();
    QSqlQuery query(database());
    query.setForwardOnly(true);
    // The whole text: an export keeps what was stored, however long.
    query.prepare(QStringLiteral("SELECT id, sender, text, timestamp, is_me, channel FROM messages "
                                 "WHERE channel = ? ORDER BY seq"));
    query.addBindValue(channel);
    if (!query.exec())
        throw ChatRepositoryException(lastError(query));
    // visit runs for each row as it is read, so the whole channel is not collected into a list
    // here.
    while (query.next())
        visit(messageFrom(query, 0));
    co_return;
}

void ChatRepository::insert(const ChatMessage& message)
{
    // insert does no open check itself; its callers saveMessage and saveMessages call requireOpen
    // first.
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral(
        "INSERT INTO messages (id, sender, text, timestamp, is_me, channel) VALUES (?, ?, ?, ?, ?, ?)"));
    const QVariantMap row = message.toMap();
    // Values are bound in the same order as the INSERT's column list.
    for (const char* key : {"id", "sender", "text", "timestamp", "is_me", "channel"})
        query.addBindValue(row.value(QLatin1String(key)));
    if (!query.exec())
        throw ChatRepositoryException(lastError(query));
}

QCoro::Task<> ChatRepository::saveMessage(const ChatMessage& message)
{
    requireOpen();
    insert(message);
    co_return;
}

QCoro::Task<> ChatRepository::saveMessages(const QList<ChatMessage>& messages)
{
    requireOpen();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // If no transaction could be started, the rows are still inserted one by one; rollback and
    // commit are used only when it began, and a failed insert rolls back the batch's earlier rows
    // before the exception is rethrown.
    const bool transaction = db.transaction();
    try {
        for (const ChatMessage& message : messages)
            insert(message);
    } catch (...) {
        if (transaction)
            db.rollback();
        throw;
    }
    if (transaction && !db.commit())
        throw ChatRepositoryException(db.lastError().text());
    co_return;
}

QCoro::Task<> ChatRepository::clearHistory(const QString& channel)
{
    requireOpen();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // When the search index exists, its delete trigger removes these rows from the index as well.
    query.prepare(QStringLiteral("DELETE FROM messages WHERE channel = ?"));
    query.addBindValue(channel);
    if (!query.exec())
        throw ChatRepositoryException(lastError(query));
    co_return;
}

QCoro::Task<> ChatRepository::close()
{
    // The connection stays registered so a later init can reopen it under the same name; the
    // destructor removes it.
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::database(m_connection, false).close();
    m_open = false;
    co_return;
}
