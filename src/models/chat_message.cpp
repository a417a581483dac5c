/*
 * Converts chat messages to and from the QVariantMap row form, formats their clock label, and caps
 * message text at a fixed length. fromMap() checks each member's type strictly and throws
 * ChatMessageFormatError instead of converting values. The ChatText functions keep a cut text
 * within maxChars, mark included.
 */
#include "models/chat_message.h"

#include <algorithm>

namespace {
// Only a stored QString is accepted. A number under "id", for example, throws rather than being
// turned into text.
QString textMember(const QVariantMap& row, const QString& key)
{
    const auto it = row.constFind(key);
    if (it == row.constEnd())
        throw ChatMessageFormatError(QStringLiteral("missing %1").arg(key));
    if (it->typeId() != QMetaType::QString)
        throw ChatMessageFormatError(QStringLiteral("%1 is not a text").arg(key));
    return it->toString();
}

// Any of the four integer types is accepted; a double or a string throws, even when it holds a
// whole number.
qint64 integerMember(const QVariantMap& row, const QString& key)
{
    const auto it = row.constFind(key);
    if (it == row.constEnd())
        throw ChatMessageFormatError(QStringLiteral("missing %1").arg(key));
    switch (it->typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return it->toLongLong();
    default:
        throw ChatMessageFormatError(QStringLiteral("%1 is not an integer").arg(key));
    }
}
} // namespace

QString ChatMessage::timeLabel(const QTime& time)
{
    // Hour 0 shows as 12 and hour 12 stays 12. So 00:07 becomes "12:07 AM", 12:30 becomes "12:30
    // PM" and 13:05 becomes "1:05 PM".
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour12)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"));
}

QString ChatMessage::timeLabel() const
{
    return timeLabel(timestamp.toLocalTime().time());
}

QVariantMap ChatMessage::toMap() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("sender"), sender},
            {QStringLiteral("text"), text},
            {QStringLiteral("timestamp"), timestamp.toMSecsSinceEpoch()},
            {QStringLiteral("is_me"), isMe ? 1 : 0},
            {QStringLiteral("channel"), channel}};
}

ChatMessage ChatMessage::fromMap(const QVariantMap& row)
{
    ChatMessage m;
    m.id = textMember(row, QStringLiteral("id"));
    m.sender = textMember(row, QStringLiteral("sender"));
    m.text = textMember(row, QStringLiteral("text"));
    // The stored milliseconds are read back as local time, which matches timeLabel(), since that
    // converts to local time.
    m.timestamp =
        QDateTime::fromMSecsSinceEpoch(integerMember(row, QStringLiteral("timestamp")), Qt::LocalTime);
    m.isMe = integerMember(row, QStringLiteral("is_me")) == 1;
    m.channel = textMember(row, QStringLiteral("channel"));
    return m;
}

namespace ChatText {
QString cut(const QString& text)
{
    // Room is left for the mark, so the result never exceeds maxChars. With the five-character
    // mark, a text of 40,000 keeps 32,763 characters and comes out at exactly 32,768.
    qsizetype keep = std::min(text.size(), maxChars - cutMark.size());
    // If the last kept unit opens a surrogate pair, it is dropped as well so the output never ends
    // in half a character.
    if (keep > 0 && keep < text.size() && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + cutMark;
}

QString capped(const QString& text)
{
    // A text of exactly maxChars stays as it is.
    return text.size() <= maxChars ? text : cut(text);
}

bool isCut(const QString& text)
{
    // Any text that ends with the mark counts as cut, including one that arrived that way.
    return text.endsWith(cutMark);
}
} // namespace ChatText
