// The AI chat end to end: the real app, the backend stand-in reporting a ready AI server, and the
// AI-server stand-in (a real IRC server with the agent in the channel).

#include "e2e_flows.h"

#include <QFile>
#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace e2e;

namespace {
const QString password = QStringLiteral("correct horse battery");
constexpr int answerDeadlineMs = 15'000;
} // namespace

class TestE2eChat : public QObject {
    Q_OBJECT

    std::unique_ptr<E2eStack> stack;
    std::unique_ptr<BackendClient> backend;

    InspectorClient& app() { return stack->inspector(); }

    QString appLog() const
    {
        QFile file(stack->folder() + QStringLiteral("/logs/app.err"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    bool openChat()
    {
        const QJsonObject pushed = app().request({{QStringLiteral("cmd"), QStringLiteral("push")},
                                                  {QStringLiteral("type"), QStringLiteral("ChatPage")}});
        return ok(pushed) && topPageIs(app(), QStringLiteral("ChatPage")) &&
               InspectorClient::waitFor(
                   [&] { return textOf(app(), QStringLiteral("chatStatus")) == QLatin1String("Connected"); },
                   answerDeadlineMs);
    }

    // The way a user gets there: connected, the AI tab, the AI Assistant tile.
    bool openChatFromHome()
    {
        if (!ok(app().click(QStringLiteral("home_connect_button"))) ||
            !InspectorClient::waitFor([&] { return app().isVisible(QStringLiteral("home_ai_tab")); }))
            return false;
        // The sheet slides open as the tunnel connects; a tap lands once it is in place.
        return InspectorClient::waitFor(
                   [&] {
                       if (app().topPage() == QLatin1String("ChatPage"))
                           return true;
                       if (!app().isVisible(QStringLiteral("ai_assistant_tile")))
                           app().click(QStringLiteral("home_ai_tab"));
                       else
                           app().click(QStringLiteral("ai_assistant_tile"));
                       return false;
                   },
                   answerDeadlineMs) &&
               InspectorClient::waitFor(
                   [&] { return textOf(app(), QStringLiteral("chatStatus")) == QLatin1String("Connected"); },
                   answerDeadlineMs);
    }

    // The text of the bubble at `index` once it has `wanted` in it.
    QString bubbleWith(int index, const QString& wanted)
    {
        const QString name = QStringLiteral("chatBubble_%1").arg(index);
        QString text;
        InspectorClient::waitFor(
            [&] {
                text = textOf(app(), name);
                return text.contains(wanted);
            },
            answerDeadlineMs);
        return text;
    }

    // The chat-reply notifications shown so far (their payloads start with "chat_reply:").
    QList<QJsonObject> replyNotifications()
    {
        QList<QJsonObject> found;
        const QJsonArray list = app()
                                    .request({{QStringLiteral("cmd"), QStringLiteral("notifications")}})
                                    .value(QStringLiteral("notifications"))
                                    .toArray();
        for (const QJsonValue& n : list)
            if (n.toObject()
                    .value(QStringLiteral("payload"))
                    .toString()
                    .startsWith(QLatin1String("chat_reply:")))
                found << n.toObject();
        return found;
    }

    bool say(const QString& text)
    {
        return ok(app().type(QStringLiteral("chatInput"), text)) &&
               ok(app().click(QStringLiteral("chatSendButton")));
    }

private Q_SLOTS:
    void init()
    {
        E2eStack::Options options;
        options.startAi = true;
        // The answer wait, shortened so the one resend happens within the test.
        options.devConfig.insert(QStringLiteral("chat_response_timeout_ms"), 1500);
        const QString error = bringUpStack(stack, backend, options);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        const QString token = signUpAndReachHome(app(), *backend, uniqueEmail("chat"), password);
        QVERIFY(!token.isEmpty());
        QVERIFY(backend->createReadyAiServer(token));
    }

    void cleanup() { reportAndStop(stack, backend); }

    // Send and answer; a long answer over several lines and a multi-line one each as one bubble; the
    // resend after the shortened wait; the history when the chat opens again; clearing the record.
    void conversation()
    {
        QVERIFY(openChatFromHome());
        QVERIFY(say(QStringLiteral("hello")));
        QCOMPARE(bubbleWith(1, QStringLiteral("You said")), QStringLiteral("You said: hello"));
        QCOMPARE(textOf(app(), QStringLiteral("chatBubble_0")), QStringLiteral("hello"));

        QVERIFY(say(QStringLiteral("long")));
        const QString longAnswer = bubbleWith(3, QStringLiteral("Sentence 20 "));
        QVERIFY2(longAnswer.size() >= 1500, qPrintable(longAnswer));
        QVERIFY(!app().find(QStringLiteral("chatBubble_4")).value(QStringLiteral("found")).toBool());

        QVERIFY(say(QStringLiteral("lines")));
        const QString lines = bubbleWith(5, QStringLiteral("Fourth line"));
        QVERIFY2(lines.startsWith(QStringLiteral("First line of the answer.\nSecond line.")),
                 qPrintable(lines));

        // The agent keeps quiet the first time; the prompt goes out again after the wait.
        QVERIFY(say(QStringLiteral("once more please")));
        QCOMPARE(bubbleWith(7, QStringLiteral("second try")), QStringLiteral("Answered on the second try."));
        QVERIFY(appLog().contains(QStringLiteral("[chat] response timed out; retrying generation=")));
        QVERIFY(!app().find(QStringLiteral("chatBubble_8")).value(QStringLiteral("found")).toBool());

        // Leave and come back: the stored conversation is shown.
        QVERIFY(ok(app().click(QStringLiteral("chatBackButton"))));
        QVERIFY(topPageIs(app(), QStringLiteral("VpnHomePage")));
        QVERIFY(openChat());
        // The newest bubbles are in view; older ones are built as the list scrolls up.
        QCOMPARE(textOf(app(), QStringLiteral("chatBubble_7")),
                 QStringLiteral("Answered on the second try."));
        QCOMPARE(textOf(app(), QStringLiteral("chatBubble_6")), QStringLiteral("once more please"));

        // Clearing empties the list and the store but keeps the connection.
        QVERIFY(ok(app().click(QStringLiteral("chatMenuButton"))));
        QVERIFY(InspectorClient::waitFor([&] { return app().isVisible(QStringLiteral("chatClearRecord")); }));
        QVERIFY(ok(app().click(QStringLiteral("chatClearRecord"))));
        QVERIFY(InspectorClient::waitFor([&] {
            return !app().find(QStringLiteral("chatBubble_0")).value(QStringLiteral("found")).toBool();
        }));
        QVERIFY(say(QStringLiteral("after")));
        QCOMPARE(bubbleWith(1, QStringLiteral("You said")), QStringLiteral("You said: after"));

        // The chat texts never reach the log.
        const QString log = appLog();
        QVERIFY(!log.contains(QStringLiteral("You said")));
        QVERIFY(!log.contains(QStringLiteral("once more please")));
    }

    // The desktop additions against the AI server: search over the stored conversation, the Markdown
    // export, the unsent text kept across leaving, and a reply that arrives while the window is hidden.
    void searchExportDraftAndUnseenReply()
    {
        QVERIFY(ok(app().request(
            {{QStringLiteral("cmd"), QStringLiteral("window")}, {QStringLiteral("activate"), true}})));
        QVERIFY(openChatFromHome());
        QVERIFY(say(QStringLiteral("hello")));
        QCOMPARE(bubbleWith(1, QStringLiteral("You said")), QStringLiteral("You said: hello"));
        QVERIFY(say(QStringLiteral("lines")));
        QVERIFY(bubbleWith(3, QStringLiteral("Fourth line")).contains(QStringLiteral("Fourth line")));
        // The chat was in front: nothing announced.
        QVERIFY(replyNotifications().isEmpty());

        // Search: both messages with the word, the newest first.
        QVERIFY(ok(app().click(QStringLiteral("chatSearchButton"))));
        QVERIFY(InspectorClient::waitFor([&] { return app().isVisible(QStringLiteral("chatSearchField")); }));
        QVERIFY(ok(app().type(QStringLiteral("chatSearchField"), QStringLiteral("HELLO"))));
        QVERIFY(InspectorClient::waitFor(
            [&] { return textOf(app(), QStringLiteral("chatSearchStatus")) == QLatin1String("1 of 2"); }));
        QVERIFY(ok(app().click(QStringLiteral("chatSearchOlder"))));
        QVERIFY(InspectorClient::waitFor(
            [&] { return textOf(app(), QStringLiteral("chatSearchStatus")) == QLatin1String("2 of 2"); }));
        QVERIFY(ok(app().click(QStringLiteral("chatSearchClose"))));
        QVERIFY(InspectorClient::waitFor([&] { return !app().isVisible(QStringLiteral("chatSearchBar")); }));
        QVERIFY(topPageIs(app(), QStringLiteral("ChatPage")));

        // Export to the file the save dialog gives: the messages, in order, and nothing else.
        QTemporaryDir exports;
        const QString target = exports.filePath(QStringLiteral("conversation.md"));
        QVERIFY(ok(app().request(
            {{QStringLiteral("cmd"), QStringLiteral("saveAs")}, {QStringLiteral("path"), target}})));
        QVERIFY(ok(app().click(QStringLiteral("chatMenuButton"))));
        QVERIFY(InspectorClient::waitFor([&] { return app().isVisible(QStringLiteral("chatExport")); }));
        QVERIFY(ok(app().click(QStringLiteral("chatExport"))));
        QVERIFY(InspectorClient::waitFor([&] { return QFile::exists(target); }));
        QFile exported(target);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QString markdown = QString::fromUtf8(exported.readAll());
        // One line of sender and time for each message; a reply in several pieces is several messages.
        QVERIFY(markdown.startsWith(QStringLiteral("**")));
        QVERIFY(markdown.count(QStringLiteral("** \u00b7 ")) >= 4);
        QVERIFY(markdown.indexOf(QStringLiteral("\n\nhello\n")) <
                markdown.indexOf(QStringLiteral("You said: hello")));
        QVERIFY(markdown.contains(QStringLiteral("Fourth line")));
        QVERIFY(!markdown.contains(QStringLiteral("Connected")));

        // What is typed and not sent is there again when the chat opens anew.
        QVERIFY(ok(app().type(QStringLiteral("chatInput"), QStringLiteral("a question for later"))));
        QVERIFY(ok(app().click(QStringLiteral("chatBackButton"))));
        QVERIFY(topPageIs(app(), QStringLiteral("VpnHomePage")));
        QVERIFY(openChat());
        QVERIFY(InspectorClient::waitFor([&] {
            return textOf(app(), QStringLiteral("chatInput")) == QLatin1String("a question for later");
        }));

        // Hidden window: the reply is announced with its first line; the tap shows the window again.
        QVERIFY(!app().request({{"cmd", "window"}, {"hide", true}}).value("visible").toBool(true));
        QVERIFY(ok(app().click(QStringLiteral("chatSendButton"))));
        QVERIFY(InspectorClient::waitFor([&] { return !replyNotifications().isEmpty(); }, answerDeadlineMs));
        const QJsonObject shown = replyNotifications().last();
        QCOMPARE(shown.value(QStringLiteral("title")).toString(), QStringLiteral("AI Assistant"));
        QCOMPARE(shown.value(QStringLiteral("body")).toString(),
                 QStringLiteral("You said: a question for later"));
        QVERIFY(ok(app().request({{QStringLiteral("cmd"), QStringLiteral("tapNotification")},
                                  {QStringLiteral("payload"), shown.value(QStringLiteral("payload"))}})));
        QVERIFY(InspectorClient::waitFor([&] {
            return app().request({{"cmd", "window"}}).value("visible").toBool();
        }));
        QVERIFY(topPageIs(app(), QStringLiteral("ChatPage")));
        // The reply's text never reaches the log.
        QVERIFY(!appLog().contains(QStringLiteral("a question for later")));
    }

    // A reply with a picture in it, its address carrying the conversation: the chat fetches nothing
    // (a listener sees no request), shows a link instead, and logs no address.
    void picturesInRepliesAreNotFetched()
    {
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        const QString picture = QStringLiteral("http://127.0.0.1:%1/p.png").arg(listener.serverPort());
        QVERIFY(openChatFromHome());
        QVERIFY(say(QStringLiteral("image ") + picture));
        // (The bubble's text as a screen reader has it: the reply as written.)
        QVERIFY(bubbleWith(1, QStringLiteral("A picture")).contains(picture));
        // Another answer comes and goes in the meantime: a fetch would have reached the listener.
        QVERIFY(say(QStringLiteral("hello")));
        QCOMPARE(bubbleWith(3, QStringLiteral("You said")), QStringLiteral("You said: hello"));
        QVERIFY(!listener.hasPendingConnections() && !listener.waitForNewConnection(0));
        QVERIFY(!appLog().contains(QStringLiteral("127.0.0.1:%1").arg(listener.serverPort())));
    }

    // Leaving while the chat starts: the late settings reply finds the screen gone and opens nothing.
    void leaveWhileConnecting()
    {
        QCOMPARE(backend
                     ->call("POST", QStringLiteral("/dev/fault"),
                            {{QStringLiteral("path"), QStringLiteral("/api/v1/ai/status")},
                             {QStringLiteral("delay_ms"), 1500},
                             {QStringLiteral("times"), 1}})
                     .status,
                 200);
        const QJsonObject pushed = app().request({{QStringLiteral("cmd"), QStringLiteral("push")},
                                                  {QStringLiteral("type"), QStringLiteral("ChatPage")}});
        QVERIFY(ok(pushed));
        QVERIFY(topPageIs(app(), QStringLiteral("ChatPage")));
        QCOMPARE(textOf(app(), QStringLiteral("chatStatus")), QStringLiteral("Disconnected"));
        QVERIFY(ok(app().click(QStringLiteral("chatBackButton"))));
        QVERIFY(topPageIs(app(), QStringLiteral("VpnHomePage")));
        QVERIFY(InspectorClient::waitFor([&] {
            return appLog().contains(QStringLiteral("[chat] closing connection reason=page disposed"));
        }));

        // A second chat works; once it has had an answer, the first one's late reply has long arrived.
        QVERIFY(openChat());
        QVERIFY(say(QStringLiteral("still there?")));
        QCOMPARE(bubbleWith(1, QStringLiteral("You said")), QStringLiteral("You said: still there?"));
        QFile backendLog(stack->folder() + QStringLiteral("/logs/backend.err"));
        QVERIFY(InspectorClient::waitFor([&] {
            backendLog.open(QIODevice::ReadOnly);
            const int answered =
                QString::fromUtf8(backendLog.readAll()).count(QStringLiteral("GET /api/v1/ai/status -> 200"));
            backendLog.close();
            return answered == 2;
        }));
        const QString log = appLog();
        QCOMPARE(log.count(QStringLiteral("[chat] IRC config ready")), 1);
        QCOMPARE(log.count(QStringLiteral("[irc] connect start")), 1);
    }
};

QTEST_GUILESS_MAIN(TestE2eChat)
#include "tst_e2e_chat.moc"
