#pragma once

#include <optional>
#include <QCoroTask>
#include <QString>

class ChatRepository;

// What the user typed in the chat and did not send, kept per account in the chat's own file beside
// the history, so it is there again after leaving the chat or quitting. An account's draft goes when
// that user signs out or deletes the account.
class ChatDraftStore {
public:
    static inline const QString tableName = QStringLiteral("drafts");

    // Works on an open store; does not own it.
    explicit ChatDraftStore(ChatRepository& repository);

    // The saved draft of `account`; empty when there is none.
    QCoro::Task<QString> load(QString account);
    // Keeps `text` as the draft of `account`; an empty (or blank) text removes it.
    QCoro::Task<> save(QString account, QString text);
    QCoro::Task<> forget(QString account);

    // The account of the signed-in user (the id in the sign-in token), or nullopt when signed out.
    static std::optional<QString> currentAccount();
    // Removes the draft of `account` from the chat file at `path` (the app's by default), when the
    // file exists. Never fails: a store that cannot be opened is logged and left alone.
    static QCoro::Task<> forgetAccount(QString account, QString path = {});

private:
    void ensureTable();

    ChatRepository& m_repository;
};
