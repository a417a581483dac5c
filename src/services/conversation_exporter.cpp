#include "services/conversation_exporter.h"

#include "base/private_files.h"
#include "services/chat_repository.h"

#include <QSaveFile>

namespace {
// A nickname may hold characters Markdown reads as markup ("_", "[", "`"): each is escaped, so the
// sender line shows the name as it is.
QString escapedMarkdown(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x80 && c.isPunct())
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}
} // namespace

QString ConversationExporter::suggestedFileName(const QDateTime& now)
{
    return QStringLiteral("chat-%1.md").arg(now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")));
}

QString ConversationExporter::entry(const ChatMessage& message)
{
    const QString time = message.timestamp.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return QStringLiteral("**%1** \u00b7 %2\n\n%3\n")
        .arg(escapedMarkdown(message.sender), time, message.text);
}

QCoro::Task<int> ConversationExporter::write(ChatRepository& repository, QString channel, QString path)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw ConversationExportException(out.errorString());
    // A conversation is the user's alone, wherever they put it.
    PrivateFiles::restrict(out);
    int written = 0;
    bool failed = false;
    co_await repository.forEachMessage(channel, [&](const ChatMessage& message) {
        if (failed)
            return;
        const QByteArray bytes = ((written > 0 ? QStringLiteral("\n") : QString()) + entry(message)).toUtf8();
        failed = out.write(bytes) != bytes.size();
        ++written;
    });
    if (failed || !out.commit())
        throw ConversationExportException(out.errorString());
    co_return written;
}
