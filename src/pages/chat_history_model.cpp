/*
 * Keeps the chat history as a flat list of messages and a list of bubbles that group consecutive
 * messages, one piece each, oldest first. Rows show the bubbles newest first. append() adds newer
 * messages, growing the newest bubble or adding rows at the top. prepend() adds older ones as
 * bottom rows, possibly merging into the oldest bubble. A mark is a message index mapped to the
 * bubble that holds it, so it follows both kinds of insertion.
 */
#include "pages/chat_history_model.h"

ChatHistoryModel::ChatHistoryModel(QObject* parent)
    : QAbstractListModel(parent)
{}

int ChatHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_bubbles.size());
}

QVariant ChatHistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_bubbles.size())
        return {};
    // Rows are reversed: with 5 bubbles, row 0 is ordinal 4 and row 4 is ordinal 0.
    const int ordinal = int(m_bubbles.size()) - 1 - index.row();
    const ChatBubble& bubble = m_bubbles.at(ordinal);
    const ChatMessage& m = bubble.message;
    switch (role) {
    case IdRole:
        return m.id;
    case SenderRole:
        return m.sender;
    case TextRole:
        return bubble.text();
    case IsMeRole:
        return m.isMe;
    case TimeLabelRole:
        return m.timeLabel();
    case OrdinalRole:
        return ordinal;
    case PiecesRole:
        return bubble.pieces;
    case MarkedRole:
        return ordinal == m_markedBubble;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatHistoryModel::roleNames() const
{
    return {{IdRole, "messageId"},  {SenderRole, "sender"},       {TextRole, "text"},
            {IsMeRole, "isMe"},     {TimeLabelRole, "timeLabel"}, {OrdinalRole, "ordinal"},
            {PiecesRole, "pieces"}, {MarkedRole, "marked"}};
}

void ChatHistoryModel::append(const ChatMessage& message)
{
    append(QList<ChatMessage>{message});
}

void ChatHistoryModel::append(const QList<ChatMessage>& messages)
{
    if (messages.isEmpty())
        return;
    m_messages.append(messages);
    const qsizetype shown = m_bubbles.size();
    bool lastGrew = false;
    QList<ChatBubble> added;
    for (const ChatMessage& message : messages) {
        // Until a new bubble is started, each message may join the newest shown bubble; after
        // that, messages join only the newest new bubble.
        if (added.isEmpty() && shown > 0 && m_bubbles.last().takes(message)) {
            m_bubbles.last().add(message);
            lastGrew = true;
        } else if (!added.isEmpty() && added.last().takes(message)) {
            added.last().add(message);
        } else {
            added.append(ChatBubble(message));
        }
    }
    if (lastGrew)
        Q_EMIT dataChanged(index(0), index(0), {TextRole, PiecesRole, TimeLabelRole});
    if (added.isEmpty())
        return;
    // The newest are the first rows; every ordinal stays as it was.
    beginInsertRows({}, 0, int(added.size()) - 1);
    // New bubbles take the high ordinals, which map to the top rows; with 3 shown and 2 added,
    // ordinals 4 and 3 become rows 0 and 1.
    m_bubbles.append(added);
    endInsertRows();
    Q_EMIT countChanged();
}

void ChatHistoryModel::prepend(const QList<ChatMessage>& older, bool hasOlder)
{
    // Updated even when no older messages came, so an empty page can end paging.
    setHasOlder(hasOlder);
    if (older.isEmpty())
        return;
    const qsizetype shown = m_bubbles.size();
    QList<ChatBubble> olderBubbles = groupIntoBubbles(older);
    // The last of the older replies may join the oldest bubble shown, when that stays within its
    // limits; the bubbles shown keep their places.
    bool oldestChanged = false;
    if (shown > 0 && !m_messages.isEmpty()) {
        const ChatBubble& last = olderBubbles.last();
        ChatBubble& oldest = m_bubbles.first();
        if (shouldCoalesce(last.message, m_messages.first()) &&
            last.pieces.size() + oldest.pieces.size() <= ChatBubble::maxPieces &&
            last.chars + oldest.chars <= ChatBubble::maxChars) {
            // The merged bubble keeps the older bubble's message fields but takes the shown
            // bubble's timestamp.
            const QDateTime newest = oldest.message.timestamp;
            ChatBubble joined = last;
            joined.pieces += oldest.pieces;
            joined.chars += oldest.chars;
            joined.message.timestamp = newest;
            oldest = joined;
            olderBubbles.removeLast();
            oldestChanged = true;
        }
    }
    m_messages = older + m_messages;
    if (m_markedMessage >= 0) {
        // Message indices count from the oldest, so a mark at 2 becomes 12 after 10 older
        // messages, and its bubble is looked up again.
        m_markedMessage += older.size();
        updateMarkedBubble();
    }
    if (!olderBubbles.isEmpty()) {
        beginInsertRows({}, int(shown), int(shown + olderBubbles.size()) - 1);
        m_bubbles = olderBubbles + m_bubbles;
        endInsertRows();
        Q_EMIT countChanged();
    }
    // Every row's ordinal moved; the oldest shown took in older text.
    if (shown > 0 && (!olderBubbles.isEmpty() || oldestChanged))
        Q_EMIT dataChanged(index(0), index(int(shown) - 1),
                           {OrdinalRole, TextRole, PiecesRole, IdRole, TimeLabelRole});
}

void ChatHistoryModel::clear()
{
    beginResetModel();
    m_messages.clear();
    m_bubbles.clear();
    m_markedMessage = -1;
    m_markedBubble = -1;
    endResetModel();
    setHasOlder(false);
    Q_EMIT countChanged();
}

void ChatHistoryModel::setHasOlder(bool value)
{
    if (m_hasOlder == value)
        return;
    m_hasOlder = value;
    Q_EMIT hasOlderChanged();
}

void ChatHistoryModel::updateMarkedBubble()
{
    m_markedBubble = -1;
    if (m_markedMessage < 0)
        return;
    // Bubbles hold consecutive messages, one piece each.
    qsizetype first = 0;
    // Walks cumulative piece counts: bubbles of 2, 3 and 1 pieces cover messages 0–1, 2–4 and 5,
    // so message 3 lands in bubble 1. An index past the end leaves -1.
    for (qsizetype b = 0; b < m_bubbles.size(); ++b) {
        first += m_bubbles.at(b).pieces.size();
        if (m_markedMessage < first) {
            m_markedBubble = b;
            return;
        }
    }
}

int ChatHistoryModel::markIndex(qsizetype messageIndex)
{
    const int before = markedRow();
    m_markedMessage = messageIndex;
    updateMarkedBubble();
    const int after = markedRow();
    // Both the old and the new marked row are refreshed, so the highlight moves; the return value
    // is the new row.
    for (int row : {before, after})
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {MarkedRole});
    return after;
}

int ChatHistoryModel::mark(const ChatMessage& message)
{
    const qint64 ms = message.timestamp.toMSecsSinceEpoch();
    // Searches from the newest and matches id, sender and timestamp to the millisecond; no match
    // clears the mark.
    for (qsizetype i = m_messages.size() - 1; i >= 0; --i) {
        const ChatMessage& m = m_messages.at(i);
        if (m.id == message.id && m.sender == message.sender && m.timestamp.toMSecsSinceEpoch() == ms)
            return markIndex(i);
    }
    clearMark();
    return -1;
}

int ChatHistoryModel::markId(const QString& messageId)
{
    for (qsizetype i = m_messages.size() - 1; i >= 0; --i)
        if (m_messages.at(i).id == messageId)
            return markIndex(i);
    clearMark();
    return -1;
}

void ChatHistoryModel::clearMark()
{
    markIndex(-1);
}
