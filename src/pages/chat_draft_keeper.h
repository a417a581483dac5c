#pragma once

#include <functional>
#include <optional>
#include <QObject>
#include <QString>
#include <QTimer>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

class ChatRepository;

// Keeps the chat input's unsent text as the signed-in account's draft: written a moment after the
// user stops typing and at once when the chat goes (leaving it, quitting), read back when the chat
// opens. A draft is only ever written for the account it was read for: after a sign-out nothing
// brings it back.
class ChatDraftKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultSaveDelayMs = 1000;
    using Account = std::function<std::optional<QString>()>;

    explicit ChatDraftKeeper(Account account, int saveDelayMs = defaultSaveDelayMs,
                             QObject* parent = nullptr);
    ~ChatDraftKeeper() override;

    // The store is open: returns the account's draft (empty when there is none or nobody is signed in).
    QCoro::Task<QString> attach(ChatRepository* repository);
    // The input's text changed.
    void edited(const QString& text);
    // The input shows `text` from the store: nothing to write.
    void restored(const QString& text) { m_text = text; }
    // The input's text as last told.
    QString text() const { return m_text; }
    // Writes a pending change now; then forgets the store.
    void detach();

private:
    void save();

    Account m_account;
    ChatRepository* m_repository = nullptr;
    std::optional<QString> m_attachedAccount;
    QString m_text;
    bool m_dirty = false;
    QTimer m_saveTimer;
};
