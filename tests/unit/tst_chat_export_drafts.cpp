// Keeping the conversation outside the chat screen: the Markdown export of a stored conversation
// (its exact content), and the unsent text kept per account as a draft.

#include "pages/chat_draft_keeper.h"
#include "services/chat_draft_store.h"
#include "services/chat_repository.h"
#include "services/conversation_exporter.h"
#include "support/qcoro_test.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Tests two ways a conversation lives outside the chat screen: the Markdown export of what a
// ChatRepository holds for one channel, and the unsent text kept per account by ChatDraftStore and
// ChatDraftKeeper. The helpers build messages at whole-minute offsets from a fixed local time and
// read files back as raw bytes, so the export is checked byte for byte. The temporary directory is
// shared by all three test functions, and each function uses a database file of its own inside it.
// The keeper test opens one file three times in a row, so each block sees what the block before it
// wrote.
const QString kChannel = QStringLiteral("#openclaw");
// Local wall time, so minute 0 prints as 09:00 and minute 62 as 10:02 in the export headers,
// whatever the zone.
const QDateTime base = QDateTime(QDate(2024, 3, 4), QTime(9, 0), Qt::LocalTime);

ChatMessage msg(const QString& sender, int atMinutes, const QString& text, bool isMe,
                const QString& channel = kChannel)
{
    ChatMessage m;
    // The id is the epoch milliseconds of the timestamp plus "me" or the sender, so it never
    // depends on the text.
    m.id = QStringLiteral("%1_%2")
               .arg(base.addSecs(atMinutes * 60).toMSecsSinceEpoch())
               .arg(isMe ? "me" : sender);
    m.sender = sender;
    m.text = text;
    m.timestamp = base.addSecs(atMinutes * 60);
    m.isMe = isMe;
    m.channel = channel;
    return m;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty array, so a missing export fails the comparison
    // rather than throwing here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestChatExportDrafts : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private Q_SLOTS:
    void exportedFile()
    {
        ChatRepository repo(dir.filePath(QStringLiteral("export.db")));
        awaitTask(repo.init());
        awaitTask(repo.saveMessages({
            msg("ann", 0, "How do I list files?", true),
            msg("open_claw", 1,
                "Use `ls`:\n\n```sh\nls -la\n```\n\n- **bold** item\n![chart](http://example.com/c.png)",
                false),
            msg("other", 2, "not this conversation", false, "#other"),
            msg("ann", 3, "سلام، این متن از راست به چپ است", true),
            msg("open_claw", 62, "پاسخ: **بله** — 1, 2, 3", false),
        }));
        const QString path = dir.filePath(QStringLiteral("chat.md"));
        // Four rather than five: the "#other" row belongs to another channel and is left out, and
        // the returned number counts the messages written.
        QCOMPARE(awaitTask(ConversationExporter::write(repo, kChannel, path)), 4);
        // Each message is a bold sender, a middle dot, the date and the time, then a blank line
        // and the text as stored, with a blank line between messages. The underscore in the sender
        // is escaped, while Markdown inside a text, right-to-left script included, goes out
        // unchanged.
        const QByteArray expected = QStringLiteral("**ann** · 2024-03-04 09:00\n"
                                                   "\n"
                                                   "How do I list files?\n"
                                                   "\n"
                                                   "**open\\_claw** · 2024-03-04 09:01\n"
                                                   "\n"
                                                   "Use `ls`:\n"
                                                   "\n"
                                                   "```sh\n"
                                                   "ls -la\n"
                                                   "```\n"
                                                   "\n"
                                                   "- **bold** item\n"
                                                   "![chart](http://example.com/c.png)\n"
                                                   "\n"
                                                   "**ann** · 2024-03-04 09:03\n"
                                                   "\n"
                                                   "سلام، این متن از راست به چپ است\n"
                                                   "\n"
                                                   "**open\\_claw** · 2024-03-04 10:02\n"
                                                   "\n"
                                                   "پاسخ: **بله** — 1, 2, 3\n")
                                        .toUtf8();
        QCOMPARE(readAll(path), expected);
        // Neither group nor others may read the exported file.
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        // A row longer than a chat message may be (from before the limit) goes out whole.
        const QString huge = QString(3 * ChatText::maxChars, QLatin1Char('h')) + QStringLiteral("end");
        awaitTask(repo.saveMessage(msg("open_claw", 70, huge, false)));
        // The count now includes the long row: 4 + 1.
        QCOMPARE(awaitTask(ConversationExporter::write(repo, kChannel, path)), 5);
        QVERIFY(readAll(path).endsWith(huge.toUtf8() + "\n"));

        // Nowhere to write: the failure is reported and no file appears.
        const QString nowhere = dir.filePath(QStringLiteral("missing/chat.md"));
        // The parent directory does not exist, so the write throws instead of returning a count.
        QVERIFY_THROWS_EXCEPTION(ConversationExportException,
                                 awaitTask(ConversationExporter::write(repo, kChannel, nowhere)));
        QVERIFY(!QFile::exists(nowhere));
        // The suggested name is built from the date alone.
        QCOMPARE(ConversationExporter::suggestedFileName(base), QStringLiteral("chat-2024-03-04.md"));
    }

    void draftsPerAccount()
    {
        ChatRepository repo(dir.filePath(QStringLiteral("drafts.db")));
        awaitTask(repo.init());
        ChatDraftStore drafts(repo);
        // An account with no draft loads as an empty string, not as an error.
        QCOMPARE(awaitTask(drafts.load(QStringLiteral("u-1"))), QString());
        awaitTask(drafts.save(QStringLiteral("u-1"), QStringLiteral("half a\nthought")));
        awaitTask(drafts.save(QStringLiteral("u-2"), QStringLiteral("другой")));
        QCOMPARE(awaitTask(drafts.load(QStringLiteral("u-1"))), QStringLiteral("half a\nthought"));
        QCOMPARE(awaitTask(drafts.load(QStringLiteral("u-2"))), QStringLiteral("другой"));
        // Emptied: gone.
        awaitTask(drafts.save(QStringLiteral("u-1"), QStringLiteral("  \n")));
        QCOMPARE(awaitTask(drafts.load(QStringLiteral("u-1"))), QString());
        // The store is closed first because forgetAccount works on the file path rather than on an
        // open repository.
        awaitTask(repo.close());

        // Forgetting one account from outside the chat leaves the others.
        awaitTask(ChatDraftStore::forgetAccount(QStringLiteral("u-2"), repo.path()));
        awaitTask(repo.init());
        QCOMPARE(awaitTask(drafts.load(QStringLiteral("u-2"))), QString());
        awaitTask(repo.close());
        // No chat file: nothing is created.
        const QString none = dir.filePath(QStringLiteral("none.db"));
        // forgetAccount on a path with no file must not create one.
        awaitTask(ChatDraftStore::forgetAccount(QStringLiteral("u-2"), none));
        QVERIFY(!QFile::exists(none));
    }

    // The keeper writes what was typed when the chat goes, for the account it was read for only.
    void keeperAcrossLeavingAndSignOut()
    {
        const QString path = dir.filePath(QStringLiteral("keeper.db"));
        std::optional<QString> account = QStringLiteral("u-1");
        // The lambda captures account by reference, so the keeper sees each later change, such as
        // the reset that stands for sign-out.
        auto current = [&account] { return account; };
        {
            ChatRepository repo(path);
            awaitTask(repo.init());
            // A one-minute delay means no timer write can happen inside this block; only detach
            // writes the draft.
            ChatDraftKeeper keeper(current, 60'000);
            QCOMPARE(awaitTask(keeper.attach(&repo)), QString());
            keeper.edited(QStringLiteral("typed, not sent"));
            keeper.detach(); // leaving the chat: written at once, not after the delay
        }
        {
            ChatRepository repo(path);
            awaitTask(repo.init());
            ChatDraftKeeper keeper(current, 60'000);
            // attach returns the draft stored for the current account, here the one written by
            // detach in the block before.
            QCOMPARE(awaitTask(keeper.attach(&repo)), QStringLiteral("typed, not sent"));
            keeper.edited(QStringLiteral("typed more"));
            account.reset(); // signed out while the chat was open
            // With no account, detach writes nothing, so the third block still reads the first
            // draft rather than "typed more".
            keeper.detach();
        }
        {
            account = QStringLiteral("u-1");
            ChatRepository repo(path);
            awaitTask(repo.init());
            // A 10 ms delay lets the timed write happen while QTRY_COMPARE keeps polling.
            ChatDraftKeeper keeper(current, 10);
            QCOMPARE(awaitTask(keeper.attach(&repo)), QStringLiteral("typed, not sent"));
            // While typing, written after a pause.
            keeper.edited(QStringLiteral("third"));
            ChatDraftStore drafts(repo);
            // QTRY_COMPARE runs the event loop and checks again until the value matches or its
            // timeout runs out.
            QTRY_COMPARE(awaitTask(drafts.load(QStringLiteral("u-1"))), QStringLiteral("third"));
        }
    }
};

QTEST_MAIN(TestChatExportDrafts)
#include "tst_chat_export_drafts.moc"
