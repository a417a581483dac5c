#include "services/chat_repository.h"

#include "base/logging.h"
#include "base/private_files.h"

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
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + fileName;
}

ChatRepository::ChatRepository(QString path)
    : m_path(std::move(path))
    , m_connection(QStringLiteral("chat-") + QUuid::createUuid().toString(QUuid::Id128))
{}

ChatRepository::~ChatRepository()
{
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
    if (!moved)
        QFile::remove(m_path);
    m_movedAside = moved ? target : QString();
    qCWarning(lcChat).noquote() << QStringLiteral("[chat] history store unreadable (%1); %2")
                                       .arg(reason, moved ? QStringLiteral("moved aside to %1").arg(target)
                                                          : QStringLiteral("removed"));
}

QCoro::Task<> ChatRepository::init()
{
    m_movedAside.clear();
    QString error = openAndPrepare();
    if (!error.isEmpty() && QFile::exists(m_path)) {
        moveAside(error);
        error = openAndPrepare();
    }
    if (!error.isEmpty())
        throw ChatRepositoryException(QStringLiteral("cannot open %1: %2").arg(m_path, error));
    m_open = true;
    co_return;
}

void ChatRepository::requireOpen() const
{
    if (!m_open)
        throw ChatRepositoryException(QStringLiteral("the store is not open"));
}

ChatRepository::Page ChatRepository::query(const QString& channel, qint64 beforeKey, int limit)
{
    requireOpen();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    // One character more than a message may have shows that it was longer.
    query.prepare(
        QStringLiteral("SELECT seq, id, sender, substr(text, 1, ?) AS text, timestamp, is_me, "
                       "channel FROM messages WHERE channel = ? AND seq < ? ORDER BY seq DESC LIMIT ?"));
    query.addBindValue(ChatText::maxChars + 1);
    query.addBindValue(channel);
    query.addBindValue(beforeKey);
    query.addBindValue(std::max(0, limit) + 1); // one more tells whether older ones exist
    if (!query.exec())
        throw ChatRepositoryException(lastError(query));
    Page page;
    const QSqlRecord record = query.record();
    while (query.next()) {
        if (page.messages.size() == limit) {
            page.hasMore = true;
            break;
        }
        QVariantMap row;
        for (int i = 1; i < record.count(); ++i)
            if (!query.isNull(i))
                row.insert(record.fieldName(i), query.value(i));
        ChatMessage message = ChatMessage::fromMap(row);
        message.text = ChatText::capped(message.text);
        page.messages.prepend(message);
        page.oldestKey = query.value(0).toLongLong();
    }
    return page;
}

QCoro::Task<ChatRepository::Page> ChatRepository::loadHistory(const QString& channel, int limit)
{
    co_return query(channel, std::numeric_limits<qint64>::max(), limit);
}

QCoro::Task<ChatRepository::Page> ChatRepository::loadOlder(const QString& channel, qint64 beforeKey,
                                                            int limit)
{
    co_return query(channel, beforeKey, limit);
}

void ChatRepository::insert(const ChatMessage& message)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral(
        "INSERT INTO messages (id, sender, text, timestamp, is_me, channel) VALUES (?, ?, ?, ?, ?, ?)"));
    const QVariantMap row = message.toMap();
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
    query.prepare(QStringLiteral("DELETE FROM messages WHERE channel = ?"));
    query.addBindValue(channel);
    if (!query.exec())
        throw ChatRepositoryException(lastError(query));
    co_return;
}

QCoro::Task<> ChatRepository::close()
{
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::database(m_connection, false).close();
    m_open = false;
    co_return;
}
