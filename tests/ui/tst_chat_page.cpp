// The chat screen: its controller's steps (start-up, sending, the answer wait with one resend, clear,
// close once, links) with a fake connection, and the view's keys and texts.

#include "base/async.h"
#include "base/errors.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "pages/chat_history_model.h"
#include "pages/chat_page.h"
#include "pages/chat_search_controller.h"
#include "platform/file_chooser.h"
#include "platform/url_opener.h"
#include "services/ai_status_exception.h"
#include "services/api_clients.h"
#include "services/chat_repository.h"
#include "services/unseen_reply_notifier.h"
#include "support/fake_clock.h"
#include "support/fake_irc_service.h"
#include "support/fake_native_channel.h"
#include "support/fake_notifications.h"
#include "support/fake_stores.h"
#include "support/log_capture.h"
#include "support/qcoro_test.h"
#include "widgets/chat_markdown.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTranslator>

namespace {
// Answers the save dialog as a user would: a path, or a cancel (nullopt).
class AnsweringChooser : public FileChooser {
public:
    // Each call records title|suggestedName so a test can check both, then completes at once with
    // whatever answer is set at that moment.
    QCoro::Task<std::optional<QString>> chooseSaveFile(QString title, QString suggestedName) override
    {
        asked << title + QLatin1Char('|') + suggestedName;
        co_return answer;
    }
    std::optional<QString> answer;
    QStringList asked;
};

class RecordingOpener : public UrlOpener {
public:
    // Records every URL and reports success, so openLink's result depends only on the controller's
    // own checks.
    bool open(const QUrl& url) override
    {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

// Builds an incoming message on the channel that fetchConfig reports. Every reply from one sender
// gets the id 1_<sender>, so tests that need distinct ids overwrite it.
ChatMessage reply(const QString& text, const QString& sender = QStringLiteral("openclaw"))
{
    ChatMessage m;
    m.id = QStringLiteral("1_%1").arg(sender);
    m.sender = sender;
    m.text = text;
    m.timestamp = QDateTime::currentDateTime();
    m.channel = QStringLiteral("#openclaw");
    return m;
}
} // namespace

class TestChatPage : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // sendAndAnswer expects the id of a sent message to be built from this clock's ms value.
    FakeClock clock;
    RecordingOpener opener;
    std::shared_ptr<FakeIrcService> irc;
    // When set, fetchConfig rethrows this exception instead of returning a config.
    std::optional<std::exception_ptr> configFailure;
    // Copied into the dependencies when deps() runs, so a test must change it before calling
    // started().
    int responseTimeoutMs = 60'000;
    // While true, fetchConfig keeps sleeping in 5 ms steps, which holds start() at that wait.
    bool holdConfig = false;
    // Counts createService calls; a successful retry makes it 2.
    int servicesCreated = 0;
    // Held by the dependencies: how many copies of them are alive.
    std::shared_ptr<int> depsAlive = std::make_shared<int>(0);
    RecordingNotifications notifications;
    InMemoryPreferenceStore preferences;
    // Rebuilt in init; the dependencies get only its raw pointer.
    std::unique_ptr<UnseenReplyNotifier> notifier;
    bool inFront = true;
    // The account that drafts are kept for; draftKeptAcrossLeaving switches it to show that a
    // draft does not cross accounts.
    std::optional<QString> account = QStringLiteral("u-1");
    AnsweringChooser chooser;

    // Builds a fresh set of dependencies. Its lambdas capture this, so they read holdConfig,
    // configFailure, inFront and account when they are called. responseTimeoutMs is read once,
    // now.
    ChatPageDependencies deps()
    {
        ChatPageDependencies d;
        // Capturing depsAlive by value means each live copy of this lambda raises
        // depsAlive.use_count(), which screenGoesDuringItsWait uses to see who still holds the
        // dependencies.
        d.fetchConfig = [this, alive = depsAlive](QString) -> QCoro::Task<IrcConfig> {
            while (holdConfig)
                co_await sleepFor(5);
            if (configFailure)
                std::rethrow_exception(*configFailure);
            // Fixed config: port 6697, the reply channel, and the nickname ann that the tests
            // expect the controller to use.
            co_return IrcConfig{QStringLiteral("10.0.0.1"), 6697, QStringLiteral("#openclaw"),
                                QStringLiteral("ann")};
        };
        // Ignores its arguments and hands out another owner of the same fake. A retry's new
        // service is therefore the same object, and disposeCalls adds up across services.
        d.createService = [this](QString, int, QString, QString) -> QCoro::Task<std::shared_ptr<IrcService>> {
            ++servicesCreated;
            co_return std::shared_ptr<IrcService>(irc); // a copy: g++ 12 moves a named member here
        };
        // Every repository opens the same chat.db in the test folder, so a later controller or the
        // test itself reads what an earlier one wrote.
        d.createRepository = [this] {
            return std::make_unique<ChatRepository>(dir.filePath(QStringLiteral("chat.db")));
        };
        d.clock = &clock;
        d.urlOpener = &opener;
        d.responseTimeoutMs = responseTimeoutMs;
        // With a page size of 5, a start-up reads only the 5 newest stored messages;
        // startUpShowsHistoryAndConnects stores 7.
        d.historyPageSize = 5;
        d.notifier = notifier.get();
        d.chatInFront = [this] { return inFront; };
        d.account = [this] { return account; };
        d.fileChooser = &chooser;
        return d;
    }

    std::unique_ptr<ChatPageController> started()
    {
        // Runs start() to the end, so the checks that follow see the outcome of the whole
        // start-up.
        auto ctl = std::make_unique<ChatPageController>(deps());
        awaitTask(ctl->start());
        return ctl;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The view's own controller keeps its store in the app data folder: this test's.
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        // Loads the English catalogue from resources so user-facing texts can be compared word for
        // word; a missing file fails the whole test case.
        auto* english = new QTranslator(this);
        QVERIFY(english->load(QStringLiteral(":/i18n/zembrio_en.qm")));
        QCoreApplication::installTranslator(english);
    }

    void init()
    {
        // Each test starts with an empty message store and reset fakes and flags.
        QFile::remove(dir.filePath(QStringLiteral("chat.db")));
        irc = std::make_shared<FakeIrcService>();
        configFailure.reset();
        responseTimeoutMs = 60'000;
        holdConfig = false;
        servicesCreated = 0;
        opener.opened.clear();
        notifications = {};
        preferences.values.clear();
        // The old one goes first: going, it takes its route to the taps with it.
        notifier.reset();
        // The third argument is the notifier's pause in ms; floodOfRepliesIsThrottled swaps in
        // 400.
        notifier = std::make_unique<UnseenReplyNotifier>(&notifications, &preferences, 50);
        inFront = true;
        account = QStringLiteral("u-1");
    }

    void startUpShowsHistoryAndConnects()
    {
        {
            // The inner scope closes this repository before the controller opens the same file.
            ChatRepository repo(dir.filePath(QStringLiteral("chat.db")));
            awaitTask(repo.init());
            for (int i = 0; i < 7; ++i) {
                ChatMessage m = reply(QStringLiteral("old %1").arg(i));
                // Stored 200 seconds apart: with 7 messages and a page of 5, start-up shows 5 rows
                // with older ones left, and loadOlder brings in the other 2.
                m.timestamp = QDateTime::currentDateTime().addSecs(-1000 + i * 200); // never joined
                awaitTask(repo.saveMessage(m));
            }
        }
        auto ctl = started();
        QVERIFY(ctl->connected());
        QVERIFY(!ctl->connecting());
        QCOMPARE(ctl->nickname(), QStringLiteral("ann"));
        // Only the newest page is read; the rest comes when asked for.
        QCOMPARE(ctl->history()->rowCount(), 5);
        QVERIFY(ctl->history()->hasOlder());
        ctl->loadOlder();
        QTRY_COMPARE(ctl->history()->rowCount(), 7);
        // bubbles() lists the oldest first, unlike the model's rows, so its first entry is "old
        // 0".
        QCOMPARE(ctl->history()->bubbles().first().text(), QStringLiteral("old 0"));
    }

    // Rows run newest first; an older page joins its last reply to the oldest bubble shown.
    void historyModelRows()
    {
        // Appended in time order: b at 0 s, the user's q at 5 s, then c at 6 s and d at 7 s. Agent
        // replies 1 s apart join into one bubble, and q stays apart, so there are 3 rows.
        ChatHistoryModel model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QDateTime t = QDateTime::currentDateTime();
        auto at = [&](const QString& text, int seconds, bool mine = false) {
            ChatMessage m = reply(text, mine ? QStringLiteral("ann") : QStringLiteral("openclaw"));
            m.isMe = mine;
            m.timestamp = t.addSecs(seconds);
            return m;
        };
        model.append(at(QStringLiteral("b"), 0));
        model.append(at(QStringLiteral("q"), 5, true));
        model.append(at(QStringLiteral("c"), 6));
        model.append(at(QStringLiteral("d"), 7)); // joins "c"
        const auto text = [&](int row) {
            return model.data(model.index(row), ChatHistoryModel::TextRole).toString();
        };
        const auto ordinal = [&](int row) {
            return model.data(model.index(row), ChatHistoryModel::OrdinalRole).toInt();
        };
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(text(0), QStringLiteral("c\n\nd"));
        // Ordinals count bubbles from the oldest, starting at 0, so the newest of three bubbles is
        // 2.
        QCOMPARE(ordinal(0), 2);
        QCOMPARE(text(2), QStringLiteral("b"));

        inserted.clear();
        changed.clear();
        // The older page holds x at -500 s and a at -30 s. a is 30 s before b, so it joins b's
        // bubble and sends one dataChanged. x is 470 s earlier, so it stays alone and arrives as
        // one insert at row 3. The true flag leaves hasOlder set.
        model.prepend({at(QStringLiteral("x"), -500), at(QStringLiteral("a"), -30)}, true);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(text(2), QStringLiteral("a\n\nb")); // the older reply took in the oldest bubble
        QCOMPARE(text(3), QStringLiteral("x"));
        QCOMPARE(ordinal(3), 0);
        // Adding x at the old end renumbers every bubble: x becomes 0 and the c/d bubble becomes
        // 3.
        QCOMPARE(ordinal(0), 3);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 3); // appended at the far end
        QCOMPARE(changed.size(), 1);
        QVERIFY(model.hasOlder());
    }

    void startUpStops_data()
    {
        // where picks the stage that fails: the config fetch, with either exception type, or the
        // connect call.
        QTest::addColumn<int>("where");
        QTest::newRow("server not ready") << 0;
        QTest::newRow("settings unreadable") << 1;
        QTest::newRow("connect fails") << 2;
    }
    void startUpStops()
    {
        // Whichever stage fails, the controller ends idle: not connected, not connecting, no
        // typing indicator, and send refused.
        QFETCH(int, where);
        if (where == 0)
            configFailure = std::make_exception_ptr(AiStatusException(QStringLiteral("provisioning")));
        if (where == 1)
            configFailure = std::make_exception_ptr(ZembrioError(QStringLiteral("FormatException: bad")));
        if (where == 2)
            irc->connectError = QStringLiteral("IRC registration timed out");
        auto ctl = started();
        QVERIFY(!ctl->connected());
        QVERIFY(!ctl->connecting());
        QVERIFY(!ctl->showTyping());
        QVERIFY(!ctl->send(QStringLiteral("hello")));
        // The fake's connect is reached only when the config was fetched, which is case 2.
        QCOMPARE(irc->connectCalls, where == 2 ? 1 : 0);
    }

    // What went wrong is said, and trying again connects with a new service.
    void failureShownWithRetry_data()
    {
        // Every row uses the same raw connect message; only the kind differs, so the shown text
        // follows the kind and the raw message never reaches the user.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("certificate refused")
            << int(IrcServiceException::Kind::Certificate)
            << "Your AI server could not prove who it is, so the chat was not opened.";
        QTest::newRow("no answer") << int(IrcServiceException::Kind::TimedOut)
                                   << "Your AI server did not answer in time.";
        QTest::newRow("unreachable") << int(IrcServiceException::Kind::Unreachable)
                                     << "Could not reach your AI server.";
    }
    void failureShownWithRetry()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        irc->connectError =
            QStringLiteral("The issuer certificate of a locally looked up certificate could not be found");
        irc->connectErrorKind = IrcServiceException::Kind(kind);
        auto ctl = started();
        QVERIFY(!ctl->connected());
        QCOMPARE(ctl->failure(), shown);
        QVERIFY(ctl->canRetry());

        // With the error cleared, the retry connects; the fake counts one dispose, which belongs
        // to the failed service, not the current one.
        irc->connectError.clear();
        awaitTask(ctl->runRetry());
        QVERIFY(ctl->connected());
        QCOMPARE(ctl->failure(), QString());
        QVERIFY(!ctl->canRetry());
        QCOMPARE(servicesCreated, 2);
        QTRY_COMPARE(irc->disposeCalls, 1); // the failed one
        QVERIFY(ctl->send(QStringLiteral("hello")));

        // A connection lost later says so too.
        irc->deliverState(false);
        // A later loss of the connection sets its own failure text and makes retry available
        // again.
        QCOMPARE(ctl->failure(), QStringLiteral("The connection to your AI server was lost."));
        QVERIFY(ctl->canRetry());
    }

    // The screen goes while its start waits: the start ends quietly with the dependencies it took
    // before its first wait, never with the screen's.
    void screenGoesDuringItsWait()
    {
        // Holding the config keeps start() suspended inside fetchConfig, after the repository file
        // has been created.
        holdConfig = true;
        auto ctl = std::make_unique<ChatPageController>(deps());
        QCoro::Task<> starting = ctl->start();
        QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("chat.db"))));
        // Copies of the dependencies alive while the controller still exists.
        const long heldByScreen = depsAlive.use_count();
        ctl.reset();
        // The count stays the same after the controller is destroyed, so none of those copies
        // lived only in it.
        QVERIFY2(depsAlive.use_count() == heldByScreen, "the start lost its dependencies with the screen");
        holdConfig = false;
        awaitTask(std::move(starting));
        // The start ends without creating a service. A use count of 1 leaves only the test's own
        // pointer: every copy has been released.
        QCOMPARE(servicesCreated, 0);
        QCOMPARE(depsAlive.use_count(), 1);
    }

    // Replies faster than the batch interval are shown and stored together; a bubble takes at most
    // its number of pieces, and the next reply starts a new one.
    void burstIsBatched()
    {
        auto ctl = started();
        QSignalSpy inserted(ctl->history(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(ctl->history(), &QAbstractItemModel::dataChanged);
        // With N pieces per bubble, 3N+7 replies fill three full bubbles and a fourth with 7.
        const int burst = 3 * int(ChatBubble::maxPieces) + 7;
        for (int i = 0; i < burst; ++i)
            irc->deliver(reply(QStringLiteral("line %1").arg(i)));
        QTRY_COMPARE(ctl->history()->messages().size(), burst);
        QCOMPARE(ctl->history()->rowCount(), 4);
        QCOMPARE(ctl->history()->bubbles().at(3).pieces.size(), 7);
        // Across the whole burst the model signals at most four times, once per batch or fewer,
        // rather than once per reply.
        QVERIFY2(inserted.size() + changed.size() <= 4,
                 qPrintable(QString::number(inserted.size() + changed.size())));
        // The controller is destroyed first; then a fresh repository reads the channel with a
        // limit of 1000, above the burst, and finds all of it stored.
        ctl.reset();
        ChatRepository repo(dir.filePath(QStringLiteral("chat.db")));
        awaitTask(repo.init());
        QCOMPARE(awaitTask(repo.loadHistory(QStringLiteral("#openclaw"), 1000)).messages.size(), burst);
    }

    void sendAndAnswer()
    {
        auto ctl = started();
        // A prompt of only whitespace is refused. Otherwise the text is trimmed at both ends
        // before it goes out.
        QVERIFY(!ctl->send(QStringLiteral("   \n ")));
        QVERIFY(ctl->send(QStringLiteral("  hello there \n")));
        QTRY_COMPARE(irc->sent, QStringList{QStringLiteral("hello there")});
        QVERIFY(ctl->awaitingResponse());
        QVERIFY(ctl->showTyping());
        const ChatMessage mine = ctl->history()->bubbles().last().message;
        QVERIFY(mine.isMe);
        // The user's own message gets the id <clock ms>_me and the nickname from the config as its
        // sender.
        QCOMPARE(mine.id, QStringLiteral("%1_me").arg(clock.ms));
        QCOMPARE(mine.sender, QStringLiteral("ann"));

        // An answer in two pieces shows as one bubble, each piece as it came; both are stored.
        irc->deliver(reply(QStringLiteral("first")));
        // The wait ends as soon as the first piece arrives, checked without waiting; the pieces
        // reach the bubble later, so that check uses QTRY.
        irc->deliver(reply(QStringLiteral("second")));
        QVERIFY(!ctl->awaitingResponse());
        QTRY_COMPARE(ctl->history()->bubbles().last().pieces,
                     (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        QCOMPARE(ctl->history()->rowCount(), 2);
        ctl.reset();
        ChatRepository repo(dir.filePath(QStringLiteral("chat.db")));
        awaitTask(repo.init());
        // The prompt and both pieces are stored, 3 messages in all.
        QCOMPARE(awaitTask(repo.loadHistory(QStringLiteral("#openclaw"), 10)).messages.size(), 3);
    }

    // No answer: the prompt goes out once more after the wait, and the wait ends after the second.
    void answerWaitResendsOnce()
    {
        // A 50 ms answer wait. With no answer, the prompt goes out twice and the wait then ends
        // without a third send.
        responseTimeoutMs = 50;
        auto ctl = started();
        QVERIFY(ctl->send(QStringLiteral("anyone?")));
        QTRY_COMPARE(irc->sent.size(), 2);
        QCOMPARE(irc->sent, (QStringList{QStringLiteral("anyone?"), QStringLiteral("anyone?")}));
        QTRY_VERIFY(!ctl->awaitingResponse());
        // The resend is not shown as a second bubble.
        QCOMPARE(ctl->history()->rowCount(), 1); // no second bubble
        // A later prompt's resend comes after anything the first one still had armed.
        QVERIFY(ctl->send(QStringLiteral("next")));
        // The second prompt also goes out exactly twice, after the first prompt's sends: 4 sends
        // in total.
        QTRY_COMPARE(irc->sent.size(), 4);
        QCOMPARE(irc->sent, (QStringList{QStringLiteral("anyone?"), QStringLiteral("anyone?"),
                                         QStringLiteral("next"), QStringLiteral("next")}));
        QCOMPARE(ctl->history()->rowCount(), 2);
    }

    // Two prompts: only the later one's timer acts; an answer after the resend ends the wait.
    void onlyTheLatestPromptIsResent()
    {
        // When two prompts are sent back to back, only "two" is resent: 3 sends in total.
        responseTimeoutMs = 80;
        auto ctl = started();
        QVERIFY(ctl->send(QStringLiteral("one")));
        QVERIFY(ctl->send(QStringLiteral("two")));
        QTRY_COMPARE(irc->sent.size(), 3);
        QCOMPARE(irc->sent,
                 (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("two")}));
        irc->deliver(reply(QStringLiteral("late answer")));
        // The wait ends as soon as the answer is delivered, even though it arrives after the
        // resend.
        QVERIFY(!ctl->awaitingResponse());
        QVERIFY(ctl->send(QStringLiteral("three")));
        QTRY_COMPARE(irc->sent.size(), 5);
        // A new prompt starts a fresh wait with its own single resend, which brings the total to
        // 5.
        QCOMPARE(irc->sent.mid(3), (QStringList{QStringLiteral("three"), QStringLiteral("three")}));
    }

    void failuresEndTheWait()
    {
        auto ctl = started();
        // The fake's send fails. send() still accepts the prompt, and the wait ends once the
        // failure comes back.
        irc->sendError = QStringLiteral("IRC service is disconnected");
        QVERIFY(ctl->send(QStringLiteral("x")));
        QTRY_VERIFY(!ctl->awaitingResponse());
        QCOMPARE(ctl->history()->rowCount(), 1); // the bubble stays
        irc->sendError.clear();
        QVERIFY(ctl->send(QStringLiteral("y")));
        QVERIFY(ctl->awaitingResponse());
        // Losing the connection ends the wait, and later prompts are refused.
        irc->deliverState(false);
        QVERIFY(!ctl->connected());
        QVERIFY(!ctl->awaitingResponse());
        QVERIFY(!ctl->send(QStringLiteral("z")));
    }

    void clearKeepsTheConnection()
    {
        auto ctl = started();
        QVERIFY(ctl->send(QStringLiteral("x")));
        // Clearing empties the rows and ends the pending wait, but the connection stays, so a
        // later reply is shown.
        awaitTask(ctl->runClearHistory());
        QCOMPARE(ctl->history()->rowCount(), 0);
        QVERIFY(!ctl->awaitingResponse());
        QVERIFY(ctl->connected());
        irc->deliver(reply(QStringLiteral("after clearing")));
        QCOMPARE(ctl->history()->rowCount(), 1);
    }

    void closesOnce()
    {
        auto ctl = started();
        QSignalSpy state(ctl.get(), &ChatPageController::stateChanged);
        // The second dispose has no effect: the fake counts one dispose, and destroying the
        // controller later adds none.
        ctl->dispose();
        ctl->dispose();
        QTRY_COMPARE(irc->disposeCalls, 1);
        QVERIFY(ctl->isClosing());
        // Messages and state changes that arrive after disposal are ignored: no rows appear and
        // stateChanged is not emitted.
        irc->deliver(reply(QStringLiteral("too late")));
        irc->deliverState(false);
        QCOMPARE(ctl->history()->rowCount(), 0);
        QCOMPARE(state.size(), 0);
        ctl.reset();
        QCOMPARE(irc->disposeCalls, 1);
    }

    void links_data()
    {
        // Of these rows, only the absolute https and mailto links are handed to the opener; a bare
        // host, a relative path and an unparsable URL are refused.
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.com/a?b=c" << true;
        QTest::newRow("mail") << "mailto:someone@example.com" << true;
        QTest::newRow("bare host") << "example.com" << false;
        QTest::newRow("relative") << "/docs" << false;
        QTest::newRow("unparsable") << "http://exa mple.com" << false;
    }
    void links()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        // openLink is called on a controller that has not been started.
        ChatPageController ctl(deps());
        QCOMPARE(ctl.openLink(link), opened);
        QCOMPARE(opener.opened.size(), opened ? 1 : 0);
    }

    // Markdown of a reply: an image becomes a link to it, raw HTML stays text, headings keep their
    // form when a reply is added after another.
    void markdownFetchesNothing()
    {
        // The second reply is appended after the first, so the check shows that a heading inside
        // an appended reply keeps its level-1 format.
        QTextDocument doc;
        ChatMarkdown::append(&doc, QStringLiteral("first reply"));
        ChatMarkdown::append(&doc, QStringLiteral("# Title\n\nSee ![chart](http://x.example/p.png?q=1) "
                                                  "and <img src=\"http://x.example/h.png\">"));
        QStringList anchors;
        int images = 0;
        int headings = 0;
        // Walks every block and fragment, counting level-1 headings and image fragments and
        // collecting each anchor as href=text.
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            headings += block.blockFormat().headingLevel() == 1;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                images += format.isImageFormat();
                if (format.isAnchor())
                    anchors << format.anchorHref() + QLatin1Char('=') + it.fragment().text();
            }
        }
        QCOMPARE(images, 0);
        QCOMPARE(headings, 1);
        // The Markdown image becomes a single link whose text is its alt text, and no image
        // fragment is left.
        QCOMPARE(anchors, QStringList{QStringLiteral("http://x.example/p.png?q=1=chart")});
        QVERIFY(doc.toPlainText().startsWith(QStringLiteral("first reply\nTitle")));
        // The raw img tag appears word for word in the plain text, so it was not parsed as HTML.
        QVERIFY(doc.toPlainText().contains(QStringLiteral("<img src=\"http://x.example/h.png\">")));
    }

    // A reply's image is never fetched (a listener sees no request) and its address is not logged,
    // while a picture the window does show is loaded.
    void imagesInRepliesAreNeverFetched()
    {
        // Two listeners on free local ports: imageHost is the address named in the reply, and
        // control is loaded by an ordinary Image for comparison.
        QTcpServer imageHost, control;
        QVERIFY(imageHost.listen(QHostAddress::LocalHost, 0));
        QVERIFY(control.listen(QHostAddress::LocalHost, 0));
        const QString hostPort = QStringLiteral("127.0.0.1:%1").arg(imageHost.serverPort());
        const QString reply =
            QStringLiteral("Here: ![x](http://%1/p.png?q=our-chat) <img src=\"http://%1/h.png\">")
                .arg(hostPort);
        // Captures log output for the whole scope, so the lines can be checked once the engine,
        // controller and window are gone.
        LogCapture log;
        {
            QQmlApplicationEngine engine;
            ChatPageController ctl(deps());
            QQuickWindow window;
            window.resize(480, 640);
            // The bubble component is created from its resource path with every property it is
            // given, including this controller.
            QQmlComponent bubbleComponent(
                &engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Zembrio/widgets/ChatBubble.qml")));
            std::unique_ptr<QObject> bubble(bubbleComponent.createWithInitialProperties(
                {{QStringLiteral("messageId"), QStringLiteral("1_openclaw")},
                 {QStringLiteral("text"), reply},
                 {QStringLiteral("pieces"), QStringList{reply}},
                 {QStringLiteral("isMe"), false},
                 {QStringLiteral("timeLabel"), QStringLiteral("9:00 AM")},
                 {QStringLiteral("ordinal"), 0},
                 {QStringLiteral("marked"), false},
                 {QStringLiteral("controller"), QVariant::fromValue<QObject*>(&ctl)}}));
            QVERIFY2(bubble, qPrintable(bubbleComponent.errorString()));
            auto* item = qobject_cast<QQuickItem*>(bubble.get());
            item->setParentItem(window.contentItem());
            item->setWidth(window.width());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));

            // Requested after the bubble was laid out and drawn, through the same loader.
            QQmlComponent imageComponent(&engine);
            imageComponent.setData(
                QStringLiteral("import QtQuick\nImage { source: \"http://127.0.0.1:%1/c.png\" }")
                    .arg(control.serverPort())
                    .toUtf8(),
                QUrl());
            std::unique_ptr<QObject> image(imageComponent.create());
            QVERIFY2(image, qPrintable(imageComponent.errorString()));
            qobject_cast<QQuickItem*>(image.get())->setParentItem(window.contentItem());
            QTRY_VERIFY_WITH_TIMEOUT(control.hasPendingConnections(), 10'000);
            QVERIFY(!imageHost.hasPendingConnections());

            auto* body = item->findChild<QQuickItem*>(QStringLiteral("chatAgentText"));
            QVERIFY(body);
            const QString shown = body->property("text").toString();
            // The bubble's rich text carries the image address as an href, so the user can still
            // follow it.
            QVERIFY2(shown.contains(QStringLiteral("href=\"http://%1/p.png?q=our-chat\"").arg(hostPort)),
                     qPrintable(shown));
        }
        // No captured log line may contain the image host's address and port.
        for (const QString& line : log.captured())
            QVERIFY2(!line.contains(hostPort), qPrintable(line));
    }

    // The view: the prompt it was opened with, Return sends, Shift+Return breaks the line, the
    // state text, and the agent's Markdown.
    // A hit anywhere in the stored conversation: the history is read back to it, its bubble marked
    // and the list asked to show it; Enter and Shift+Enter step through the hits.
    void searchRevealsHitsBeyondTheLoadedPage()
    {
        {
            // Twenty messages 200 seconds apart, with the word needle only at i = 2 and i = 17.
            // The ids are distinct so each hit points at one row.
            ChatRepository repo(dir.filePath(QStringLiteral("chat.db")));
            awaitTask(repo.init());
            for (int i = 0; i < 20; ++i) {
                ChatMessage m = reply(i == 2 || i == 17 ? QStringLiteral("the needle %1").arg(i)
                                                        : QStringLiteral("hay %1").arg(i));
                m.id = QStringLiteral("%1_openclaw").arg(i);
                m.timestamp = QDateTime::currentDateTime().addSecs(-10000 + i * 200); // never joined
                awaitTask(repo.saveMessage(m));
            }
        }
        auto ctl = started();
        // The page of 5 holds i = 15 to 19, newest first, so i = 17 is row 2.
        QCOMPARE(ctl->history()->rowCount(), 5);
        QSignalSpy revealed(ctl.get(), &ChatPageController::revealRequested);
        ChatSearchController* search = ctl->search();
        search->open();
        // The search ignores case: NEEDLE finds both needles, and the first hit is the newest.
        search->setText(QStringLiteral("NEEDLE"));
        awaitTask(search->search());
        QCOMPARE(search->count(), 2);
        QCOMPARE(search->status(), QStringLiteral("1 of 2"));
        // The newest hit is within the loaded page.
        QTRY_COMPARE(revealed.size(), 1);
        QCOMPARE(ctl->history()->rowCount(), 5);
        QCOMPARE(revealed.last().at(0).toInt(), 2);
        QCOMPARE(ctl->history()->markedRow(), 2);
        // The next one is older than anything loaded.
        search->submit();
        // The second hit, i = 2, is older than the page, so history is read back down to it: 19 -
        // 2 + 1 = 18 rows, with i = 2 at row 17.
        QTRY_COMPARE(revealed.size(), 2);
        QCOMPARE(search->position(), 2);
        QCOMPARE(ctl->history()->rowCount(), 18);
        const int row = revealed.last().at(0).toInt();
        QCOMPARE(ctl->history()->markedRow(), row);
        const QModelIndex index = ctl->history()->index(row);
        QCOMPARE(index.data(ChatHistoryModel::TextRole).toString(), QStringLiteral("the needle 2"));
        QVERIFY(index.data(ChatHistoryModel::MarkedRole).toBool());
        // Back to the newer one, then around.
        search->previous();
        // previous steps back to the newer hit, then wraps around to the oldest.
        QTRY_COMPARE(ctl->history()->markedRow(), 2);
        search->previous();
        QTRY_COMPARE(ctl->history()->markedRow(), row);
        // Nothing found, then closed: no mark.
        search->setText(QStringLiteral("straw"));
        // A search with no hits clears the mark to -1; closing the search leaves the status empty.
        awaitTask(search->search());
        QCOMPARE(search->status(), QStringLiteral("No messages found"));
        QCOMPARE(ctl->history()->markedRow(), -1);
        search->close();
        QVERIFY(!search->active());
        QCOMPARE(search->status(), QString());
    }

    void unseenReplyNotified_data()
    {
        QTest::addColumn<bool>("seen");
        QTest::addColumn<bool>("showText");
        QTest::addColumn<QString>("text");
        // line80 is 79 letters plus an ellipsis, 80 characters in all.
        QTest::addColumn<QString>("body"); // empty: no notification
        const QString line80 = QString(79, QLatin1Char('a')) + QChar(0x2026);
        // A reply is announced only while the chat is not in front. The body is the first line,
        // trimmed and cut to 80 characters, and markup stays as text. With the text setting off,
        // or with a blank reply, the body is the generic New reply.
        QTest::newRow("in front") << true << true << "Hello"
                                  << "";
        QTest::newRow("unseen") << false << true << "  Hello there\nmore lines"
                                << "Hello there";
        QTest::newRow("unseen, long line") << false << true << QString(200, QLatin1Char('a')) << line80;
        QTest::newRow("unseen, markup") << false << true << "<img src=x>"
                                        << "<img src=x>";
        QTest::newRow("unseen, text off") << false << false << "Hello there"
                                          << "New reply";
        QTest::newRow("unseen, blank") << false << true << " \n "
                                       << "New reply";
    }
    void unseenReplyNotified()
    {
        QFETCH(bool, seen);
        QFETCH(bool, showText);
        QFETCH(QString, text);
        QFETCH(QString, body);
        notifier->setShowsText(showText);
        inFront = seen;
        auto ctl = started();
        ChatMessage answer = reply(text);
        answer.id = QStringLiteral("42_openclaw");
        // The fixed id shows up in the notification's payload after the chat_reply: prefix.
        irc->deliver(answer);
        QTRY_COMPARE(ctl->history()->messages().size(), 1);
        if (body.isEmpty()) {
            QVERIFY(notifications.scheduled.isEmpty());
            return;
        }
        QCOMPARE(notifications.scheduled.size(), 1);
        const NotificationRecord shown = notifications.scheduled.first();
        QCOMPARE(shown.title, QStringLiteral("AI Assistant"));
        QCOMPARE(shown.body, body);
        QCOMPARE(shown.payload, QStringLiteral("chat_reply:42_openclaw"));
        // The user's own messages are never announced.
        ctl->send(QStringLiteral("mine"));
        // Sending a message of the user's own schedules nothing new.
        QCOMPARE(notifications.scheduled.size(), 1);
        // Tapping it marks the reply in this screen.
        QSignalSpy revealed(ctl.get(), &ChatPageController::revealRequested);
        int broughtForward = 0;
        // The first action brings the app forward. The second would open another chat screen,
        // which must not happen while this one is open.
        notifier->setTapActions([&] { ++broughtForward; }, [](const QString&) { QFAIL("a second chat"); });
        notifications.activate(shown.payload);
        QTRY_COMPARE(revealed.size(), 1);
        QCOMPARE(broughtForward, 1);
        // The user's own message is now the newest row, so the tapped reply is marked at row 1.
        QCOMPARE(ctl->history()->markedRow(), 1);
    }

    // Replies in quick succession: one notification at once, the newest one when the pause is over,
    // and none then if the chat has come to the front meanwhile.
    void floodOfRepliesIsThrottled()
    {
        // A pause longer than the chat's batches of replies.
        notifier.reset();
        // The notifier is rebuilt with a 400 ms pause; the old one is destroyed first.
        notifier = std::make_unique<UnseenReplyNotifier>(&notifications, &preferences, 400);
        inFront = false;
        auto ctl = started();
        for (int i = 0; i < 5; ++i) {
            ChatMessage answer = reply(QStringLiteral("answer %1").arg(i));
            answer.id = QStringLiteral("%1_openclaw").arg(i);
            irc->deliver(answer);
        }
        QTRY_COMPARE(ctl->history()->messages().size(), 5);
        // Of five quick replies, the first is announced at once. When the pause ends, only the
        // newest, answer 4, is announced, and the three in between are dropped.
        QCOMPARE(notifications.scheduled.size(), 1);
        QCOMPARE(notifications.scheduled.first().body, QStringLiteral("answer 0"));
        QTRY_COMPARE(notifications.scheduled.size(), 2);
        QCOMPARE(notifications.scheduled.last().body, QStringLiteral("answer 4"));
        irc->deliver(reply(QStringLiteral("late")));
        QTRY_COMPARE(ctl->history()->messages().size(), 6);
        // The late reply is held while a pause is running. Once the chat is in front, the held
        // reply is dropped when the pause ends.
        QVERIFY(notifier->isHolding());
        inFront = true;
        // The pause ends: the waiting reply was seen meanwhile, so it is dropped.
        QTRY_VERIFY(!notifier->isHolding());
        QCOMPARE(notifications.scheduled.size(), 2);
    }

    // Export: the save dialog's choice is written (a cancel writes nothing), and the user is told how
    // it went.
    void exportThroughTheSaveDialog()
    {
        auto ctl = started();
        irc->deliver(reply(QStringLiteral("**stored** answer")));
        QTRY_COMPARE(ctl->history()->messages().size(), 1);
        const QString path = dir.filePath(QStringLiteral("out.md"));
        // No answer means the dialog was cancelled: the dialog is asked with the fake clock's date
        // in the suggested name, chat-yyyy-MM-dd.md, and no file is written.
        chooser.answer.reset();
        awaitTask(ctl->runExport());
        const QString day = QDateTime::fromMSecsSinceEpoch(clock.ms).toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(chooser.asked, QStringList{QStringLiteral("Export conversation|chat-%1.md").arg(day)});
        QVERIFY(!QFile::exists(path));
        chooser.answer = path;
        awaitTask(ctl->runExport());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file ends with the stored reply in its Markdown source form, so the asterisks are
        // kept.
        QVERIFY(file.readAll().endsWith("\n\n**stored** answer\n"));
        QCOMPARE(Notices::instance()->property("text").toString(), QStringLiteral("Conversation exported."));
        // A path inside a folder that does not exist makes the write fail, and the failure notice
        // replaces the success one.
        chooser.answer = dir.filePath(QStringLiteral("missing/out.md"));
        awaitTask(ctl->runExport());
        QCOMPARE(Notices::instance()->property("text").toString(),
                 QStringLiteral("Could not export the conversation."));
    }

    // With no chat screen open, a tap opens one at the reply: the stored message is found by its id.
    void tapWithoutChatOpensItAtTheReply()
    {
        {
            // Twelve replies with distinct ids, so the page of 5 holds only 7 to 11 and reply 3
            // lies outside it.
            ChatRepository repo(dir.filePath(QStringLiteral("chat.db")));
            awaitTask(repo.init());
            for (int i = 0; i < 12; ++i) {
                ChatMessage m = reply(QStringLiteral("reply %1").arg(i));
                m.id = QStringLiteral("%1_openclaw").arg(i);
                m.timestamp = QDateTime::currentDateTime().addSecs(-10000 + i * 200);
                awaitTask(repo.saveMessage(m));
            }
        }
        QString opened;
        // There is no bring-forward action; the open action receives the id, taken from the
        // payload after the chat_reply: prefix.
        notifier->setTapActions({}, [&](const QString& id) { opened = id; });
        notifications.activate(QStringLiteral("chat_reply:3_openclaw"));
        QCOMPARE(opened, QStringLiteral("3_openclaw"));
        // The screen opened for it shows that reply once its history is in.
        auto ctl = std::make_unique<ChatPageController>(deps());
        // The id is set before start(), so once the history is in, the controller reads back far
        // enough to reveal reply 3.
        ctl->setRevealMessageId(opened);
        QSignalSpy revealed(ctl.get(), &ChatPageController::revealRequested);
        awaitTask(ctl->start());
        QTRY_COMPARE(revealed.size(), 1);
        const QModelIndex index = ctl->history()->index(revealed.last().at(0).toInt());
        QCOMPARE(index.data(ChatHistoryModel::TextRole).toString(), QStringLiteral("reply 3"));
    }

    // The chat is in front only while its window shows and is active and nothing covers it.
    void chatInFrontFollowsTheWindow()
    {
        // The chatInFront dependency is set to null, so the controller works the answer out from
        // the view item it is given.
        QQuickWindow window;
        window.resize(200, 200);
        QQuickItem view(window.contentItem());
        ChatPageDependencies d = deps();
        d.chatInFront = nullptr;
        ChatPageController ctl(d, &view);
        QVERIFY(!ctl.chatInFront()); // not shown yet
        window.show();
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(ctl.chatInFront());
        const int entry = Navigator::instance()->push(QStringLiteral("ChatPage"));
        ctl.setEntryId(entry);
        // Tied to its navigator entry, the chat stays in front while that entry is on top; a sheet
        // pushed above it takes that away until the sheet closes.
        QVERIFY(ctl.chatInFront());
        const int sheet =
            Navigator::instance()->push(QStringLiteral("ProfileSheet"), {}, Navigator::Kind::Sheet);
        QVERIFY(!ctl.chatInFront());
        Navigator::instance()->close(sheet);
        QVERIFY(ctl.chatInFront());
        window.hide();
        QVERIFY(!ctl.chatInFront());
        // The entry id is cleared before the entry is closed, ending the tie before the route goes
        // away.
        ctl.setEntryId(0);
        Navigator::instance()->close(entry);
    }

    // What was typed and not sent is there again when the chat opens anew, for the same account
    // only; a prompt the chat is opened with comes first.
    void draftKeptAcrossLeaving()
    {
        {
            // The edited text is left unsent when the controller closes, which keeps it as the
            // draft.
            auto ctl = started();
            ctl->inputEdited(QStringLiteral("half-written question"));
            ctl->close();
        }
        {
            auto ctl = std::make_unique<ChatPageController>(deps());
            QSignalSpy restored(ctl.get(), &ChatPageController::draftRestored);
            awaitTask(ctl->start());
            // The next controller for the same account emits the draft once at start.
            QCOMPARE(restored.size(), 1);
            QCOMPARE(restored.first().at(0).toString(), QStringLiteral("half-written question"));
        }
        {
            auto ctl = std::make_unique<ChatPageController>(deps());
            // An initial prompt takes precedence: no draft is restored.
            ctl->setInitialText(QStringLiteral("Use this prompt"));
            QSignalSpy restored(ctl.get(), &ChatPageController::draftRestored);
            awaitTask(ctl->start());
            QCOMPARE(restored.size(), 0);
        }
        account = QStringLiteral("u-2");
        auto other = std::make_unique<ChatPageController>(deps());
        QSignalSpy restored(other.get(), &ChatPageController::draftRestored);
        awaitTask(other->start());
        // Another account gets no draft.
        QCOMPARE(restored.size(), 0);
    }

    void view()
    {
        // The settings request is refused: the screen ends "Disconnected".
        auto core = std::make_shared<FakeNativeChannel>();
        // Sets the fake channel's answer to httpRequest calls to this fixed value; the view's own
        // controller then makes exactly one such call.
        core->setResult(QStringLiteral("httpRequest"), QCborValue(QByteArray("\x01\x91{}", 4)));
        NativeApiClient::setSharedChannel(core);
        QQmlApplicationEngine engine;
        QQmlComponent component(&engine, Navigator::sourceFor(QStringLiteral("ChatPage")));
        std::unique_ptr<QObject> page(component.createWithInitialProperties(
            {{QStringLiteral("initialText"), QStringLiteral("Use this prompt")}}));
        QVERIFY2(page, qPrintable(component.errorString()));
        auto* item = qobject_cast<QQuickItem*>(page.get());
        QQuickWindow window;
        window.resize(480, 640);
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto* input = item->findChild<QQuickItem*>(QStringLiteral("chatInput"));
        QVERIFY(input);
        QCOMPARE(input->property("text").toString(), QStringLiteral("Use this prompt"));
        // The cursor starts at 15, the length of "Use this prompt", so it sits after the initial
        // text.
        QCOMPARE(input->property("cursorPosition").toInt(), 15);
        auto* status = item->findChild<QQuickItem*>(QStringLiteral("chatStatus"));
        QVERIFY(status);
        QTRY_COMPARE(core->callCount(QStringLiteral("httpRequest")), 1);
        QTRY_COMPARE(status->property("text").toString(), QStringLiteral("Disconnected"));
        // Why, and a way to try again.
        auto* failure = item->findChild<QQuickItem*>(QStringLiteral("chatFailure"));
        QVERIFY(failure);
        // This refusal shows its own failure text, along with a visible retry button.
        QTRY_COMPARE(failure->property("text").toString(),
                     QStringLiteral("Your AI server is not ready yet."));
        QVERIFY(failure->isVisible());
        auto* retry = item->findChild<QQuickItem*>(QStringLiteral("chatRetryButton"));
        QVERIFY(retry && retry->isVisible());

        // Not connected: Return keeps the text; Shift+Return adds a line break.
        input->forceActiveFocus();
        // Return sends only while connected, so here it leaves the text as it was, while
        // Shift+Return adds a line break.
        QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(input->property("text").toString(), QStringLiteral("Use this prompt"));
        QTest::keyClick(&window, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(input->property("text").toString(), QStringLiteral("Use this prompt\n"));

        // Ctrl+F opens the search with the focus in its field; Escape closes it and the page stays.
        auto* searchBar = item->findChild<QQuickItem*>(QStringLiteral("chatSearchBar"));
        // Ctrl+F shows the search bar and focuses its field. Escape hides it, returns focus to the
        // input and leaves the typed text alone.
        auto* searchField = item->findChild<QQuickItem*>(QStringLiteral("chatSearchField"));
        QVERIFY(searchBar && searchField);
        QVERIFY(!searchBar->isVisible());
        QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(searchBar->isVisible());
        QTRY_VERIFY(searchField->hasActiveFocus());
        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY(!searchBar->isVisible());
        QVERIFY(input->hasActiveFocus());
        QCOMPARE(input->property("text").toString(), QStringLiteral("Use this prompt\n"));
    }
};

// Creates the application object and runs every private slot, with each data-driven test once per
// row.
QTEST_MAIN(TestChatPage)
#include "tst_chat_page.moc"
