#pragma once

#include "models/chat_message.h"

#include <QList>
#include <QStringList>

// Adjacent replies of the same sender in the same channel, each within this many seconds of the one
// before, show as one bubble.
inline constexpr qint64 chatCoalesceWindowSeconds = 120;

// True when `next` may be joined to `previous`: neither is the user's own, same sender and channel,
// at most 120 s apart in either direction.
bool shouldCoalesce(const ChatMessage& previous, const ChatMessage& next);

// The list for display: joinable neighbours merged (texts directly concatenated, the first piece's id,
// the newest piece's time). The input is not changed.
QList<ChatMessage> coalesceAdjacentChatMessages(const QList<ChatMessage>& messages);

// One bubble of the chat as shown: joinable neighbours (shouldCoalesce) kept as separate pieces, so
// each shows in a paragraph of its own as it arrived. A bubble takes no more than maxPieces pieces or
// maxChars characters; the next reply past that starts a new bubble, so no bubble grows without end.
struct ChatBubble {
    static constexpr qsizetype maxPieces = 50;
    static constexpr qsizetype maxChars = 2 * ChatText::maxChars;

    ChatMessage message; // the first piece's id, sender and channel; the newest piece's time
    QStringList pieces;
    qsizetype chars = 0;

    explicit ChatBubble(const ChatMessage& first);
    // `next` joins this bubble: shouldCoalesce and within the bubble's limits.
    bool takes(const ChatMessage& next) const;
    void add(const ChatMessage& next);
    // The pieces one after the other, a blank line between them.
    QString text() const;
};

// The messages (oldest first) as bubbles.
QList<ChatBubble> groupIntoBubbles(const QList<ChatMessage>& messages);
