#pragma once

#include "base/errors.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

// A stored row that does not have the shape of a message.
class ChatMessageFormatError : public ZembrioError {
public:
    explicit ChatMessageFormatError(const QString& what)
        : ZembrioError(QStringLiteral("FormatException: ") + what)
    {}
};

// One chat message, sent or received. Immutable by convention: build a new one to change it.
struct ChatMessage {
    QString id;     // "{ms}_me" when sent, "{ms}_{sender}" when received
    QString sender; // the author's nickname
    QString text;
    QDateTime timestamp; // local time of creation on this device
    bool isMe = false;
    QString channel;

    // "{h}:{mm} AM" / "{h}:{mm} PM" in local time.
    QString timeLabel() const;
    static QString timeLabel(const QTime& time);

    // The row form: id, sender, text, timestamp (ms since 1970), is_me (1 or 0), channel.
    QVariantMap toMap() const;
    // Throws ChatMessageFormatError when a key is missing or of another type. Any is_me other than 1
    // reads as false.
    static ChatMessage fromMap(const QVariantMap& row);

    bool operator==(const ChatMessage& other) const = default;
};

// How long one chat message may be. A server could otherwise make one message of any size (a flood of
// long lines joined into one); a longer text is cut, with the cut mark at its end, before it is shown
// or stored.
namespace ChatText {
inline constexpr qsizetype maxChars = 32 * 1024;
// Ends a text that was cut; the view shows a note in its place.
inline const QString cutMark = QStringLiteral("\n\n[\u2026]");

// The first characters of `text` (never half of a surrogate pair) followed by cutMark, at most
// maxChars in all.
QString cut(const QString& text);
// `text` when it is at most maxChars long, cut() otherwise.
QString capped(const QString& text);
// The text was cut by capped().
bool isCut(const QString& text);
} // namespace ChatText
