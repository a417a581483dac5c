#pragma once

#include "base/errors.h"
#include "models/chat_message.h"

#include <functional>
#include <optional>
#include <QCoroTask>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The chat history store failed (open, read, write).
class ChatRepositoryException : public ZembrioError {
public:
    explicit ChatRepositoryException(const QString& message)
        : ZembrioError(QStringLiteral("ChatRepositoryException: ") + message)
    {}
};

// The conversation kept between sessions: one SQLite file ("chat.db" in the app data folder), WAL
// journal, messages indexed by channel and arrival. History is read a page at a time, newest first
// in the store and handed out oldest first, so opening a long conversation reads only its end. A text
// longer than a chat message may be (stored before there was a limit) is read cut, as it is shown;
// the row itself stays as it is.
class ChatRepository {
public:
    static inline const QString fileName = QStringLiteral("chat.db");

    struct Page {
        QList<ChatMessage> messages; // oldest first
        qint64 oldestKey = 0;        // pass to loadOlder for the page before this one
        bool hasMore = false;        // older messages exist
    };

    // The file in the app data folder.
    static QString defaultPath();

    explicit ChatRepository(QString path = defaultPath());
    ~ChatRepository();
    ChatRepository(const ChatRepository&) = delete;
    ChatRepository& operator=(const ChatRepository&) = delete;

    // Opens the file, creating it and its table when absent. A file that cannot be read as a chat
    // store is moved aside (chat.db.unreadable-{time}) and a fresh one is started.
    QCoro::Task<> init();
    // The newest `limit` messages of `channel`.
    QCoro::Task<Page> loadHistory(const QString& channel, int limit);
    // The `limit` messages of `channel` stored before `beforeKey`.
    QCoro::Task<Page> loadOlder(const QString& channel, qint64 beforeKey, int limit);
    QCoro::Task<> saveMessage(const ChatMessage& message);
    // Several messages in one transaction (a burst of replies), in their order.
    QCoro::Task<> saveMessages(const QList<ChatMessage>& messages);
    QCoro::Task<> clearHistory(const QString& channel);
    QCoro::Task<> close();

    // Search, reading back and export (see ChatSearchIndex).
    // The keys of the messages of `channel` that contain the typed words, newest first. Throws when
    // the index could not be built (searchAvailable() is false) or the store fails.
    QCoro::Task<QList<qint64>> search(const QString& channel, const QString& typed);
    // Every message of `channel` from `fromKey` up to (not including) `beforeKey`, oldest first.
    QCoro::Task<Page> loadRange(const QString& channel, qint64 fromKey, qint64 beforeKey);
    // The message stored under `key` (its text cut as shown), or nullopt.
    QCoro::Task<std::optional<ChatMessage>> messageAt(qint64 key);
    // The key of the newest message of `channel` with this id, or nullopt.
    QCoro::Task<std::optional<qint64>> keyOf(const QString& channel, const QString& messageId);
    // Hands every message of `channel` to `visit`, oldest first, each with its whole stored text.
    QCoro::Task<> forEachMessage(const QString& channel, std::function<void(const ChatMessage&)> visit);
    bool searchAvailable() const { return m_searchAvailable; }
    // The open connection, for what keeps its own tables beside the history (drafts).
    QSqlDatabase database() const;

    bool isOpen() const { return m_open; }
    QString path() const { return m_path; }
    // Where an unreadable file was moved by the last init(); empty when none was.
    QString movedAsidePath() const { return m_movedAside; }

private:
    QString openAndPrepare();
    void moveAside(const QString& reason);
    Page query(const QString& channel, qint64 beforeKey, int limit, qint64 fromKey = 0);
    void requireOpen() const;
    void insert(const ChatMessage& message);

    QString m_path;
    QString m_connection;
    QString m_movedAside;
    bool m_open = false;
    bool m_searchAvailable = false;
};
