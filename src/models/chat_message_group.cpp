#include "models/chat_message_group.h"

bool shouldCoalesce(const ChatMessage& previous, const ChatMessage& next)
{
    if (previous.isMe || next.isMe || previous.sender != next.sender || previous.channel != next.channel)
        return false;
    const qint64 distanceMs =
        qAbs(next.timestamp.toMSecsSinceEpoch() - previous.timestamp.toMSecsSinceEpoch());
    return distanceMs <= chatCoalesceWindowSeconds * 1000;
}

QList<ChatMessage> coalesceAdjacentChatMessages(const QList<ChatMessage>& messages)
{
    if (messages.size() < 2)
        return messages;
    QList<ChatMessage> result;
    result.reserve(messages.size());
    for (const ChatMessage& message : messages) {
        if (result.isEmpty() || !shouldCoalesce(result.last(), message)) {
            result.append(message);
            continue;
        }
        ChatMessage& last = result.last();
        last.text += message.text;
        last.timestamp = message.timestamp;
    }
    return result;
}
