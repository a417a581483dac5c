/*
 * Saves the chat input's text per account after a pause in typing. edited() marks the text dirty
 * and restarts a single-shot timer; the timeout, quitting and detach() all end in save(). save()
 * writes only when something changed and the account still matches the one attach() read the draft
 * for. attach() must run first, since it records both the repository and that account.
 */
#include "pages/chat_draft_keeper.h"

#include "base/async.h"
#include "base/logging.h"
#include "services/chat_draft_store.h"
#include "services/chat_repository.h"

#include <QCoreApplication>

ChatDraftKeeper::ChatDraftKeeper(Account account, int saveDelayMs, QObject* parent)
    : QObject(parent)
    , m_account(std::move(account))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &ChatDraftKeeper::save);
    // Quitting may not take the chat screen down first.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &ChatDraftKeeper::save);
}

ChatDraftKeeper::~ChatDraftKeeper()
{
    detach();
}

QCoro::Task<QString> ChatDraftKeeper::attach(ChatRepository* repository)
{
    m_repository = repository;
    // Without an account function, or when it returns nullopt, nothing is attached and save()
    // never writes.
    m_attachedAccount = m_account ? m_account() : std::nullopt;
    if (!m_attachedAccount)
        co_return QString();
    try {
        ChatDraftStore drafts(*repository);
        co_return co_await drafts.load(*m_attachedAccount);
    } catch (const std::exception& e) {
        qCWarning(lcChat).noquote()
            << QStringLiteral("[chat] reading the draft failed: %1").arg(errorText(e));
    }
    co_return QString();
}

void ChatDraftKeeper::edited(const QString& text)
{
    // Text equal to what is known, such as restored text echoed back by the input, schedules no
    // write.
    if (text == m_text)
        return;
    m_text = text;
    m_dirty = true;
    // Starting a running timer restarts it, so the write comes saveDelayMs after the last edit.
    m_saveTimer.start();
}

void ChatDraftKeeper::detach()
{
    save();
    m_repository = nullptr;
}

void ChatDraftKeeper::save()
{
    m_saveTimer.stop();
    if (!m_dirty || !m_repository || !m_repository->isOpen() || !m_attachedAccount)
        return;
    // Signed out (or another user) since the chat opened: the draft is no longer theirs to keep.
    if (!m_account || m_account() != m_attachedAccount)
        return;
    // Cleared before writing, so a second save() with no edit in between writes nothing.
    m_dirty = false;
    // The store answers at once; the task ends before this returns.
    startDetached(
        [](ChatRepository* repository, QString account, QString text) -> QCoro::Task<> {
            // The repository, account and text reach the coroutine as by-value parameters, kept in
            // its frame, so the task does not read this object's members.
            ChatDraftStore drafts(*repository);
            co_await drafts.save(std::move(account), std::move(text));
        }(m_repository, *m_attachedAccount, m_text),
        QStringLiteral("[chat] save draft"));
}
