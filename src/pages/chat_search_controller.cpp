/*
 * Keeps the search bar's typed text, runs a search over the conversation's stored messages and
 * steps a cursor through the found message keys. Typing restarts a single-shot timer, and only its
 * timeout or submit() starts search(). search() copies the text, repository and channel, then
 * awaits the repository. It applies the keys only if no newer search or close() has bumped
 * m_generation meanwhile. show() moves m_index and asks the host to reveal that key; close() and
 * empty results ask it to clear the mark.
 */
#include "pages/chat_search_controller.h"

#include "base/async.h"
#include "base/logging.h"
#include "services/chat_repository.h"
#include "services/chat_search_index.h"

#include <QPointer>

ChatSearchController::ChatSearchController(ChatSearchHost host, QObject* parent)
    : QObject(parent)
    , m_host(std::move(host))
{
    // Each setText() restarts this single-shot timer, so a search fires only once typingPauseMs
    // passes after the last keystroke.
    m_typing.setSingleShot(true);
    m_typing.setInterval(typingPauseMs);
    connect(&m_typing, &QTimer::timeout, this,
            [this] { startDetached(search(), QStringLiteral("[chat] search")); });
}

QString ChatSearchController::status() const
{
    if (m_unavailable)
        //% "Search is not available."
        return qtTrId("chatSearchUnavailable");
    // Before any search, or after searching blank text, the bar says nothing.
    if (m_searched.trimmed().isEmpty())
        return {};
    if (m_keys.isEmpty())
        //% "No messages found"
        return qtTrId("chatSearchNoResults");
    // A result list that reaches ChatSearch::maxHits is taken as capped, so the total gets a "+".
    const QString total = m_keys.size() >= ChatSearch::maxHits
                              ? QStringLiteral("%1+").arg(ChatSearch::maxHits)
                              : QString::number(m_keys.size());
    //% "%1 of %2"
    return qtTrId("chatSearchPosition").arg(position()).arg(total);
}

void ChatSearchController::open()
{
    if (m_active)
        return;
    m_active = true;
    Q_EMIT activeChanged();
}

void ChatSearchController::close()
{
    m_typing.stop();
    ++m_generation; // a search under way reports to nobody
    const bool wasActive = m_active;
    m_active = false;
    m_text.clear();
    m_searched.clear();
    m_keys.clear();
    m_index = -1;
    m_unavailable = false;
    if (m_host.clearMark)
        m_host.clearMark();
    Q_EMIT resultsChanged();
    if (wasActive)
        Q_EMIT activeChanged();
}

void ChatSearchController::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT resultsChanged();
    m_typing.start();
}

void ChatSearchController::submit()
{
    // The shown hits belong to older text, or a search is still pending: search now rather than
    // step through stale hits.
    if (m_text != m_searched || m_typing.isActive()) {
        m_typing.stop();
        startDetached(search(), QStringLiteral("[chat] search"));
        return;
    }
    next();
}

void ChatSearchController::next()
{
    // Wraps around; with 5 keys, index 4 goes back to 0.
    if (!m_keys.isEmpty())
        show((m_index + 1) % int(m_keys.size()));
}

void ChatSearchController::previous()
{
    // Adding the size before the modulo keeps it non-negative: with 5 keys, index 0 gives (0 - 1 +
    // 5) % 5 = 4.
    if (!m_keys.isEmpty())
        show((m_index - 1 + int(m_keys.size())) % int(m_keys.size()));
}

void ChatSearchController::show(int index)
{
    // Callers pass an index within m_keys.
    m_index = index;
    Q_EMIT resultsChanged();
    if (m_host.reveal)
        m_host.reveal(m_keys.at(index));
}

QCoro::Task<> ChatSearchController::search()
{
    m_typing.stop();
    // Every newer search and every close() bump m_generation, so only the latest search may write
    // its results.
    const int generation = ++m_generation;
    // Text, repository and channel are read before the await; later typing does not change this
    // search.
    const QString text = m_text;
    ChatRepository* repository = m_host.repository ? m_host.repository() : nullptr;
    const QString channel = m_host.channel ? m_host.channel() : QString();
    QPointer<ChatSearchController> self(this);
    QList<qint64> keys;
    bool unavailable = false;
    // Text that ChatSearch::parse reduces to nothing skips the repository and ends with no keys
    // and no "unavailable".
    if (!ChatSearch::parse(text).isEmpty()) {
        if (!repository || !repository->searchAvailable()) {
            unavailable = true;
        } else {
            try {
                keys = co_await repository->search(channel, text);
            } catch (const std::exception& e) {
                qCWarning(lcChat).noquote() << QStringLiteral("[chat] search failed: %1").arg(errorText(e));
                unavailable = true;
            }
        }
    }
    // The controller was destroyed or a newer search or close() came meanwhile: drop these
    // results.
    if (!self || generation != self->m_generation)
        co_return;
    self->m_searched = text;
    self->m_keys = keys;
    self->m_unavailable = unavailable;
    self->m_index = -1;
    // No hits clears the mark; otherwise show(0) reveals the newest hit and emits resultsChanged
    // itself.
    if (keys.isEmpty()) {
        if (self->m_host.clearMark)
            self->m_host.clearMark();
        Q_EMIT self->resultsChanged();
    } else {
        self->show(0);
    }
}
