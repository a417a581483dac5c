#pragma once

#include "models/chat_message.h"

#include <QList>

// Adjacent replies of the same sender in the same channel, each within this many seconds of the one
// before, show as one bubble.
inline constexpr qint64 chatCoalesceWindowSeconds = 120;

// True when `next` may be joined to `previous`: neither is the user's own, same sender and channel,
// at most 120 s apart in either direction.
bool shouldCoalesce(const ChatMessage& previous, const ChatMessage& next);

// The list for display: joinable neighbours merged (texts directly concatenated, the first piece's id,
// the newest piece's time). The input is not changed.
QList<ChatMessage> coalesceAdjacentChatMessages(const QList<ChatMessage>& messages);
