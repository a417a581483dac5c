/*
 * Keeps one unsent draft per account in a drafts table inside the chat history's SQLite file,
 * through a ChatRepository the caller has already opened. Writes create the table on demand
 * through ensureTable, while load only reads and treats a missing table as no draft. Saving a
 * blank text is turned into a delete, so save only ever stores text with something besides
 * whitespace. forgetAccount opens its own short-lived repository on the chat file to drop one
 * account's draft without needing the app's store.
 */
#include "services/chat_draft_store.h"

#include "base/logging.h"
#include "services/app_state.h"
#include "services/chat_repository.h"
#include "services/user_dynamic_config_service.h"

#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Executes a prepared query and turns any SQL failure into a ChatRepositoryException carrying the
// driver's error text, so no failure passes as a silent false.
void run(QSqlQuery& query)
{
    if (!query.exec())
        throw ChatRepositoryException(query.lastError().text());
}
} // namespace

ChatDraftStore::ChatDraftStore(ChatRepository& repository)
    : m_repository(repository)
{}

void ChatDraftStore::ensureTable()
{
    if (!m_repository.isOpen())
        throw ChatRepositoryException(QStringLiteral("the store is not open"));
    QSqlQuery query(m_repository.database());
    // account is the primary key, so each account has at most one row; updated holds milliseconds
    // since the epoch, set by save.
    query.prepare(QStringLiteral("CREATE TABLE IF NOT EXISTS drafts (account TEXT PRIMARY KEY, "
                                 "text TEXT NOT NULL, updated INTEGER NOT NULL)"));
    run(query);
}

QCoro::Task<QString> ChatDraftStore::load(QString account)
{
    if (!m_repository.isOpen())
        throw ChatRepositoryException(QStringLiteral("the store is not open"));
    // Read on every opening of the chat: no table is made for it; a file where no draft was ever kept
    // has none.
    QSqlQuery query(m_repository.database());
    query.prepare(QStringLiteral("SELECT text FROM drafts WHERE account = ?"));
    query.addBindValue(account);
    // A failing SELECT is checked against sqlite_master: with no drafts table the failure only
    // means nothing was ever saved, and an empty string is returned; with the table present the
    // original error is thrown.
    if (!query.exec()) {
        QSqlQuery table(m_repository.database());
        table.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'drafts'"));
        run(table);
        if (!table.next())
            co_return QString();
        throw ChatRepositoryException(query.lastError().text());
    }
    // No row for the account gives an empty string, the same result as a missing table.
    co_return query.next() ? query.value(0).toString() : QString();
}

QCoro::Task<> ChatDraftStore::save(QString account, QString text)
{
    // A text of only spaces or newlines, e.g. "  \n", counts as empty, so the stored draft is
    // removed rather than kept blank.
    if (text.trimmed().isEmpty()) {
        co_await forget(std::move(account));
        co_return;
    }
    ensureTable();
    QSqlQuery query(m_repository.database());
    // INSERT OR REPLACE overwrites the row with the same account key, so repeated saves keep one
    // draft and refresh its timestamp.
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO drafts (account, text, updated) VALUES (?, ?, ?)"));
    query.addBindValue(account);
    query.addBindValue(text);
    query.addBindValue(QDateTime::currentMSecsSinceEpoch());
    run(query);
}

QCoro::Task<> ChatDraftStore::forget(QString account)
{
    // The table is created even for a delete, so forget on a file that never had drafts succeeds
    // instead of failing on a missing table.
    ensureTable();
    QSqlQuery query(m_repository.database());
    query.prepare(QStringLiteral("DELETE FROM drafts WHERE account = ?"));
    query.addBindValue(account);
    run(query);
    co_return;
}

std::optional<QString> ChatDraftStore::currentAccount()
{
    // Reads the token from the app-wide state on each call; nothing is cached here.
    return UserDynamicConfigService::userIdFromToken(AppState::instance().authToken);
}

QCoro::Task<> ChatDraftStore::forgetAccount(QString account, QString path)
{
    if (path.isEmpty())
        path = ChatRepository::defaultPath();
    // No chat file, no draft: nothing is created for this.
    if (account.isEmpty() || !QFile::exists(path))
        co_return;
    // A separate repository with its own connection name, so this works whether or not the app's
    // store is open; close runs after the try, so the connection is closed even when init or
    // forget throws.
    ChatRepository repository(path);
    try {
        co_await repository.init();
        ChatDraftStore drafts(repository);
        co_await drafts.forget(account);
    } catch (const std::exception& e) {
        qCWarning(lcChat).noquote()
            << QStringLiteral("[chat] removing the draft failed: %1").arg(errorText(e));
    }
    co_await repository.close();
}
