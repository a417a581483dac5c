#include "pages/chat_history_model.h"

#include "models/chat_message_group.h"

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
    const int ordinal = int(m_bubbles.size()) - 1 - index.row();
    const ChatMessage& m = m_bubbles.at(ordinal);
    switch (role) {
    case IdRole:
        return m.id;
    case SenderRole:
        return m.sender;
    case TextRole:
        return m.text;
    case IsMeRole:
        return m.isMe;
    case TimeLabelRole:
        return m.timeLabel();
    case OrdinalRole:
        return ordinal;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatHistoryModel::roleNames() const
{
    return {{IdRole, "messageId"}, {SenderRole, "sender"},       {TextRole, "text"},
            {IsMeRole, "isMe"},    {TimeLabelRole, "timeLabel"}, {OrdinalRole, "ordinal"}};
}

void ChatHistoryModel::append(const ChatMessage& message)
{
    m_messages.append(message);
    if (!m_bubbles.isEmpty() && shouldCoalesce(m_bubbles.last(), message)) {
        ChatMessage& last = m_bubbles.last();
        last.text += message.text;
        last.timestamp = message.timestamp;
        Q_EMIT dataChanged(index(0), index(0));
        return;
    }
    // The newest is row 0; every ordinal stays as it was.
    beginInsertRows({}, 0, 0);
    m_bubbles.append(message);
    endInsertRows();
    Q_EMIT countChanged();
}

void ChatHistoryModel::prepend(const QList<ChatMessage>& older, bool hasOlder)
{
    setHasOlder(hasOlder);
    if (older.isEmpty())
        return;
    m_messages = older + m_messages;
    const QList<ChatMessage> all = coalesceAdjacentChatMessages(m_messages);
    // The bubbles shown so far are the tail of the new list; only the oldest of them may have taken
    // in the last of the older ones. Older bubbles are rows after the existing ones.
    const int shown = int(m_bubbles.size());
    const int added = int(all.size()) - shown;
    const bool oldestChanged = shown > 0 && all.at(added) != m_bubbles.first();
    if (added > 0) {
        beginInsertRows({}, shown, shown + added - 1);
        m_bubbles = all;
        endInsertRows();
        Q_EMIT countChanged();
    } else {
        m_bubbles = all;
    }
    // Every row's ordinal moved by `added`; the one that joined older text changed as well.
    if (shown > 0 && (added != 0 || oldestChanged))
        Q_EMIT dataChanged(index(0), index(shown - 1), {OrdinalRole, TextRole, IdRole, TimeLabelRole});
}

void ChatHistoryModel::clear()
{
    beginResetModel();
    m_messages.clear();
    m_bubbles.clear();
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
