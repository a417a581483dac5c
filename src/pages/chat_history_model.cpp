#include "pages/chat_history_model.h"

#include "models/chat_message_group.h"
#include "widgets/chat_markdown.h"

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
    const ChatMessage& m = m_bubbles.at(index.row());
    switch (role) {
    case IdRole:
        return m.id;
    case SenderRole:
        return m.sender;
    case TextRole:
        return m.text;
    case RichTextRole: {
        if (m.isMe)
            return QString();
        auto it = m_richText.constFind(m.text);
        if (it == m_richText.constEnd()) {
            if (m_richText.size() > 500)
                m_richText.clear();
            it = m_richText.insert(m.text, ChatMarkdown::toHtml(m.text));
        }
        return *it;
    }
    case IsMeRole:
        return m.isMe;
    case TimeLabelRole:
        return m.timeLabel();
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatHistoryModel::roleNames() const
{
    return {{IdRole, "messageId"},     {SenderRole, "sender"}, {TextRole, "text"},
            {RichTextRole, "richText"}, {IsMeRole, "isMe"},     {TimeLabelRole, "timeLabel"}};
}

void ChatHistoryModel::append(const ChatMessage& message)
{
    m_messages.append(message);
    if (!m_bubbles.isEmpty() && shouldCoalesce(m_bubbles.last(), message)) {
        ChatMessage& last = m_bubbles.last();
        last.text += message.text;
        last.timestamp = message.timestamp;
        const QModelIndex row = index(int(m_bubbles.size()) - 1);
        Q_EMIT dataChanged(row, row);
        return;
    }
    const int row = int(m_bubbles.size());
    beginInsertRows({}, row, row);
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
    // The bubbles shown so far are the tail of the new list; only the first of them may have taken
    // in the last of the older ones.
    const int added = int(all.size() - m_bubbles.size());
    const bool firstChanged = !m_bubbles.isEmpty() && all.at(added) != m_bubbles.first();
    if (added > 0) {
        beginInsertRows({}, 0, added - 1);
        m_bubbles = all;
        endInsertRows();
        Q_EMIT countChanged();
    } else {
        m_bubbles = all;
    }
    if (firstChanged)
        Q_EMIT dataChanged(index(added), index(added));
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
