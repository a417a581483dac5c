/*
 * Merges neighbouring replies from the same sender in two ways, both driven by shouldCoalesce().
 * coalesceAdjacentChatMessages() joins the texts into one message. groupIntoBubbles() keeps each
 * text as a separate piece in a ChatBubble and caps how many pieces and characters one bubble can
 * hold.
 */
#include "models/chat_message_group.h"

bool shouldCoalesce(const ChatMessage& previous, const ChatMessage& next)
{
    if (previous.isMe || next.isMe || previous.sender != next.sender || previous.channel != next.channel)
        return false;
    const qint64 distanceMs =
        qAbs(next.timestamp.toMSecsSinceEpoch() - previous.timestamp.toMSecsSinceEpoch());
    // The bound is inclusive: replies exactly 120,000 ms apart still join.
    return distanceMs <= chatCoalesceWindowSeconds * 1000;
}

QList<ChatMessage> coalesceAdjacentChatMessages(const QList<ChatMessage>& messages)
{
    if (messages.size() < 2)
        return messages;
    QList<ChatMessage> result;
    result.reserve(messages.size());
    for (const ChatMessage& message : messages) {
        // The comparison is with the merged message, whose time has moved to its newest piece. So
        // replies at 0 s, 100 s and 200 s all end up as one message, even though the first and
        // last are 200 s apart.
        if (result.isEmpty() || !shouldCoalesce(result.last(), message)) {
            result.append(message);
            continue;
        }
        ChatMessage& last = result.last();
        // No separator is added. "Hi" followed by "there" becomes "Hithere".
        last.text += message.text;
        last.timestamp = message.timestamp;
    }
    return result;
}

ChatBubble::ChatBubble(const ChatMessage& first)
    : message(first)
    , pieces{first.text}
    , chars(first.text.size())
{}

bool ChatBubble::takes(const ChatMessage& next) const
{
    // The limits are checked before adding. A single message longer than maxChars still gets a
    // bubble of its own, because the constructor does not check limits.
    return pieces.size() < maxPieces && chars + next.text.size() <= maxChars && shouldCoalesce(message, next);
}

void ChatBubble::add(const ChatMessage& next)
{
    pieces.append(next.text);
    chars += next.text.size();
    message.timestamp = next.timestamp;
}

QString ChatBubble::text() const
{
    return pieces.join(QStringLiteral("\n\n"));
}

QList<ChatBubble> groupIntoBubbles(const QList<ChatMessage>& messages)
{
    QList<ChatBubble> bubbles;
    for (const ChatMessage& message : messages) {
        if (!bubbles.isEmpty() && bubbles.last().takes(message))
            bubbles.last().add(message);
        else
            bubbles.append(ChatBubble(message));
    }
    return bubbles;
}
