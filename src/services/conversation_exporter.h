#pragma once

#include "base/errors.h"
#include "models/chat_message.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

class ChatRepository;

// The export file could not be written. Text form: "ConversationExportException: {reason}".
class ConversationExportException : public ZembrioError {
public:
    explicit ConversationExportException(const QString& reason)
        : ZembrioError(QStringLiteral("ConversationExportException: ") + reason)
    {}
};

// Writes a stored conversation to a Markdown file: every message in the order it is shown, each as
// a line with its sender and local time followed by its text exactly as stored (Markdown, right-to-left
// text and all). Nothing else goes into the file: no title, no date of the export, no settings.
class ConversationExporter {
public:
    // "chat-{yyyy-MM-dd}.md" for the local day of `now`.
    static QString suggestedFileName(const QDateTime& now);
    // One message's part of the file.
    static QString entry(const ChatMessage& message);
    // The conversation of `channel` written to `path` at once (the file appears whole or not at
    // all); returns how many messages were written. Throws ConversationExportException or the
    // store's exception.
    static QCoro::Task<int> write(ChatRepository& repository, QString channel, QString path);
};
