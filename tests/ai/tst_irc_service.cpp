// The chat connection against a real IRC server (ngircd in the AI-server stand-in) and against a
// scripted TLS server for the lines a real server does not send on demand.

#include "base/errors.h"
#include "devai_harness.h"
#include "services/irc_framing.h"
#include "services/irc_service.h"

#include <atomic>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>
#include <QThread>

namespace {
// Tests the chat connection (IrcService) against the dev AI server that DevAi starts and against
// TLS servers built by the test: ScriptedServer collects the client's lines and sends only what a
// test tells it, while DeafServer writes PINGs from a thread of its own and stops reading. Each
// coroutine is run through start(), which records its end and error text in a shared Outcome that
// the tests poll with the QTRY macros. captureIrc takes over the Qt message handler so that every
// message of the IrcService category lands in ircLog(). init() clears that log before each test,
// and the tests search it for expected lines and for redaction. Every service is built by
// service() with the dev CA as its only trust and #openclaw as its channel.
struct Outcome {
    bool done = false;
    QString error;
};

// Any std::exception from the task becomes its text through errorText. done is set on both paths,
// so done with an empty error means the task succeeded.
QCoro::Task<> track(QCoro::Task<> task, std::shared_ptr<Outcome> outcome)
{
    try {
        co_await task;
    } catch (const std::exception& e) {
        outcome->error = errorText(e);
    }
    outcome->done = true;
}

// The returned Outcome is shared with the running coroutine, so it outlives this call. Several
// tests check done right after start(), which relies on the task having run as far as it can
// before start() returns.
std::shared_ptr<Outcome> start(QCoro::Task<> task)
{
    auto outcome = std::make_shared<Outcome>();
    auto runner = track(std::move(task), outcome);
    Q_UNUSED(runner);
    return outcome;
}

// connect(), recording the kind of its failure.
std::shared_ptr<Outcome> startConnect(std::shared_ptr<IrcService> irc, IrcServiceException::Kind* kind)
{
    // The lambda captures nothing and takes the service and the kind pointer as parameters, so
    // both are copied into the coroutine frame. Captures would live only in the temporary lambda,
    // which is gone before the coroutine resumes.
    return start(
        [](std::shared_ptr<IrcService> service, IrcServiceException::Kind* failure) -> QCoro::Task<> {
            try {
                // The kind is recorded and the exception is rethrown, so track() still stores its
                // text as the error.
                co_await service->connect();
            } catch (const IrcServiceException& e) {
                *failure = e.kind;
                throw;
            }
        }(std::move(irc), kind));
}

// The list is function-local and static, so it exists before the handler first writes to it and it
// persists across tests until init() clears it.
QStringList& ircLog()
{
    static QStringList lines;
    return lines;
}
// Kept so that messages of every other category still reach the handler that was installed before.
QtMessageHandler previousHandler = nullptr;
void captureIrc(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (QLatin1String(context.category) == QLatin1String("IrcService"))
        ircLog() << message;
    else if (previousHandler)
        previousHandler(type, context, message);
}

// One limit shared by the waits on connecting and on servers, so slow machines fail only on a real
// hang.
constexpr int deadlineMs = 15'000;

// The TLS settings of a server on 127.0.0.1 (see DevAi::serverTls).
QString serverTls(const QString& certDir, bool altName, QSslConfiguration* tls)
{
    // altName chooses whether the certificate also names the address as a subject alternative
    // name. Passing false leaves the address only in the common name, which
    // addressOnlyInTheCommonNameIsRefused expects to be refused.
    return DevAi::serverTls(QStringLiteral("127.0.0.1"), certDir, tls, altName);
}

// A TLS server on 127.0.0.1 that speaks whatever the test tells it, with a certificate of the dev CA.
class ScriptedServer : public QObject {
public:
    // Returns an empty string on success, otherwise the TLS setup error or the listen error.
    // Listening on port 0 lets the system choose a free port, which port() then reports.
    QString init(const QString& certDir, bool altName = true)
    {
        QSslConfiguration tls;
        if (const QString e = serverTls(certDir, altName, &tls); !e.isEmpty())
            return e;
        server.setSslConfiguration(tls);
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // Each new connection replaces socket, so send() always writes to the latest client.
            auto* s = qobject_cast<QSslSocket*>(server.nextPendingConnection());
            socket = s;
            QObject::connect(s, &QSslSocket::readyRead, this, [this, s] {
                buffer += s->readAll();
                qsizetype end;
                // Only complete CRLF-ended lines are appended. A trailing partial line stays in
                // buffer until the rest of it arrives.
                while ((end = buffer.indexOf("\r\n")) >= 0) {
                    lines << QString::fromUtf8(buffer.left(end));
                    buffer.remove(0, end + 2);
                }
            });
        });
        return server.listen(QHostAddress::LocalHost, 0) ? QString() : server.errorString();
    }
    void send(const QByteArray& bytes)
    {
        // This needs a connected client, because socket is null before one arrives; tests wait for
        // the client's first lines before they send. flush() pushes the bytes out now instead of
        // on the next turn of the event loop.
        socket->write(bytes);
        socket->flush();
    }
    void sendLine(const QString& line) { send(line.toUtf8() + "\r\n"); }
    int port() const { return server.serverPort(); }

    QSslServer server;
    QPointer<QSslSocket> socket;
    QByteArray buffer;
    QStringList lines;
};
// A TLS server on a thread of its own that welcomes the client and then only writes: PINGs, which
// the client must answer, while it never reads again (its thread does not return to its event loop).
class DeafServer : public QObject {
public:
    // Called on the server's own thread through a blocking invoke. It returns 0 when listening
    // fails, and the test checks for that.
    quint16 listen(const QSslConfiguration& tls)
    {
        m_server = new QSslServer(this);
        m_server->setSslConfiguration(tls);
        QObject::connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            m_socket = qobject_cast<QSslSocket*>(m_server->nextPendingConnection());
            QObject::connect(m_socket, &QSslSocket::readyRead, this, [this] {
                // The welcome is sent only for a chunk that contains USER. Once pingWithoutReading
                // holds the thread, this slot no longer runs and nothing more is read.
                if (m_socket->readAll().contains("USER "))
                    m_socket->write(":srv 001 ann :Welcome\r\n");
            });
        });
        return m_server->listen(QHostAddress::LocalHost, 0) ? m_server->serverPort() : 0;
    }
    // Writes `total` bytes of PINGs, then holds its thread until `stop`.
    void pingWithoutReading(qint64 total, const std::atomic_bool* stop)
    {
        // Each chunk is 100 PINGs of 498 bytes each (6 for "PING :", 490 payload, 2 for CRLF), so
        // each write adds 49,800 bytes.
        const QByteArray pings = QByteArray("PING :" + QByteArray(490, 'p') + "\r\n").repeated(100);
        qint64 written = 0;
        // stop is read on each turn. It is the only way out of the loop, and the test's scope
        // guard sets it.
        while (!*stop) {
            // New PINGs are queued only while less than 1 MiB waits in this socket, so the
            // server's own memory stays bounded. The loop keeps flushing afterwards so queued
            // bytes still leave without an event loop. The client's PONGs pile up unread on its
            // side.
            if (written < total && m_socket->bytesToWrite() < 1024 * 1024) {
                m_socket->write(pings);
                written += pings.size();
            }
            m_socket->flush();
            QThread::msleep(1);
        }
    }

private:
    QSslServer* m_server = nullptr;
    QSslSocket* m_socket = nullptr;
};
} // namespace

class TestIrcService : public QObject {
    Q_OBJECT

    std::shared_ptr<IrcService> service(const QString& host, int port,
                                        const QString& nick = QStringLiteral("ann"),
                                        IrcServiceTiming timing = {})
    {
        // Every service joins #openclaw and trusts only the dev CA. timing defaults to the
        // service's own limits unless a test shortens them.
        return std::make_shared<IrcService>(host, port, nick, QStringLiteral("#openclaw"), DevAi::trust(),
                                            nullptr, timing);
    }

    // Connects `irc` to the scripted server and welcomes it there.
    void registerWith(ScriptedServer& server, const std::shared_ptr<IrcService>& irc, QSignalSpy& states)
    {
        // The client's NICK and USER lines (two lines) must arrive before the welcome; an earlier
        // 001 would not match the order a real server uses.
        auto connecting = start(irc->connect());
        QTRY_COMPARE_WITH_TIMEOUT(server.lines.size(), 2, deadlineMs);
        server.sendLine(QStringLiteral(":srv 001 ann :Welcome"));
        QTRY_VERIFY(connecting->done);
        QCOMPARE(connecting->error, QString());
        // Registration ends with exactly one connectedChanged. The tests count later changes from
        // this baseline of one.
        QTRY_COMPARE(states.size(), 1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!DevAi::trust().isEmpty(), "the dev AI CA is missing");
        // Installed once for the whole run; init() only clears what was captured.
        previousHandler = qInstallMessageHandler(captureIrc);
    }
    void init() { ircLog().clear(); }

    // Registration, the agent's answers (short, long on several lines, in fragments), the relayed
    // source, and the end of the connection when the server goes away.
    void realServerConversation()
    {
        DevAi ai;
        // start() returns an empty string on success; errors() gives the server's output for the
        // failure message.
        QVERIFY2(ai.start().isEmpty(), qPrintable(ai.errors()));
        auto irc = service(ai.address, ai.port);
        QSignalSpy states(irc.get(), &IrcService::connectedChanged);
        QSignalSpy messages(irc.get(), &IrcService::messageReceived);
        auto connecting = start(irc->connect());
        QTRY_VERIFY_WITH_TIMEOUT(connecting->done, deadlineMs);
        QCOMPARE(connecting->error, QString());
        QTRY_COMPARE(states.size(), 1);
        QCOMPARE(states.first().first().toBool(), true);
        // ngircd relays us as ann!~ann@<our address>.
        QTRY_VERIFY(irc->relaySource().startsWith(QStringLiteral("ann!~ann@127.")));
        // The prefix length the service uses must equal the framing's own computation from that
        // same source.
        QCOMPARE(irc->relayPrefixBytes(), IrcFraming::relayPrefixBytes(irc->relaySource()));

        // Each answer is the next message; a reply that came apart leaves a part where the next answer
        // should be (checked by the answer after the last).
        qsizetype answered = 0;
        // On any failure a default ChatMessage is returned, so the following QCOMPARE fails with a
        // readable mismatch. answered indexes the spy, and each answer is consumed only once.
        const auto ask = [&](const QString& text) -> ChatMessage {
            auto sending = start(irc->sendMessage(text));
            // Sending is expected to complete at once; a send that is still pending counts as a
            // failure.
            if (!sending->done || !sending->error.isEmpty())
                return {};
            if (!QTest::qWaitFor([&] { return messages.size() > answered; }, deadlineMs))
                return {};
            return messages.at(answered++).first().value<ChatMessage>();
        };
        const ChatMessage hello = ask(QStringLiteral("hello"));
        QCOMPARE(hello.text, QStringLiteral("You said: hello"));
        QCOMPARE(hello.sender, QStringLiteral("openclaw"));
        QCOMPARE(hello.channel, QStringLiteral("#openclaw"));
        QVERIFY(!hello.isMe);
        QVERIFY(hello.id.endsWith(QStringLiteral("_openclaw")));

        const ChatMessage longOne = ask(QStringLiteral("long"));
        // The long answer arrives as several lines joined into one message of at least 1,500
        // bytes. Equal counts of its two markers show that no sentence was split between messages.
        QVERIFY(longOne.text.toUtf8().size() >= 1500);
        QVERIFY(longOne.text.startsWith(QStringLiteral("Sentence 1 ")));
        QVERIFY(longOne.text.endsWith(QLatin1Char('.')));
        QCOMPARE(longOne.text.count(QStringLiteral("Sentence ")),
                 longOne.text.count(QStringLiteral(" of a long")));

        const ChatMessage lines = ask(QStringLiteral("lines"));
        // Four lines from the agent end up as one message whose lines are separated by '\n'.
        QCOMPARE(lines.text.split(QLatin1Char('\n')).size(), 4);
        QCOMPARE(ask(QStringLiteral("hello")).text, QStringLiteral("You said: hello"));
        // No message beyond those asked for: a split reply would have left an extra entry here.
        QCOMPARE(messages.size(), answered);

        ai.stop();
        // Stopping the server produces the second state change, and the last argument (false)
        // shows the service disconnected.
        QTRY_COMPARE_WITH_TIMEOUT(states.size(), 2, deadlineMs);
        QCOMPARE(states.last().first().toBool(), false);
        auto after = start(irc->sendMessage(QStringLiteral("still there?")));
        // After a disconnect, sending fails at once with this text.
        QCOMPARE(after->error, QStringLiteral("IRC service is disconnected"));
    }

    void nicknameInUse()
    {
        DevAi ai;
        QVERIFY2(ai.start().isEmpty(), qPrintable(ai.errors()));
        // openclaw is the agent's own nickname on that server, so registering as openclaw is
        // refused.
        auto irc = service(ai.address, ai.port, QStringLiteral("openclaw"));
        QSignalSpy states(irc.get(), &IrcService::connectedChanged);
        auto connecting = start(irc->connect());
        QTRY_VERIFY_WITH_TIMEOUT(connecting->done, deadlineMs);
        QCOMPARE(connecting->error, QStringLiteral("IRC nickname already in use: openclaw"));
        // dispose() completes at once. The service never connected, so it must emit no state
        // change at all.
        auto disposing = start(irc->dispose());
        QVERIFY(disposing->done);
        // Lets any queued emission arrive before the spy is counted.
        QCoreApplication::processEvents();
        QCOMPARE(states.size(), 0);
    }

    // Only the AI CA, only for the right address, only while valid.
    void tlsRefusals_data()
    {
        QTest::addColumn<QStringList>("devaiArgs");
        QTest::addColumn<bool>("foreignCa");
        QTest::newRow("another CA") << QStringList{} << true;
        QTest::newRow("another address")
            << QStringList{QStringLiteral("--cert-ip"), QStringLiteral("127.0.0.254")} << false;
        // A validity of -2 days yields a certificate that has already expired.
        QTest::newRow("expired") << QStringList{QStringLiteral("--cert-days"), QStringLiteral("-2")} << false;
    }
    void tlsRefusals()
    {
        QFETCH(QStringList, devaiArgs);
        QFETCH(bool, foreignCa);
        QTemporaryDir other;
        if (foreignCa) {
            // Arguments that make the server use a CA other than the dev one; an empty list means
            // it could not be made.
            const QStringList caArgs = DevAi::otherCaArgs(other.path());
            QVERIFY(!caArgs.isEmpty());
            devaiArgs << caArgs;
        }
        DevAi ai;
        QVERIFY2(ai.start(devaiArgs).isEmpty(), qPrintable(ai.errors()));
        auto irc = service(ai.address, ai.port);
        QSignalSpy states(irc.get(), &IrcService::connectedChanged);
        // The kind starts as Other, so the comparison proves that startConnect really recorded
        // Certificate.
        IrcServiceException::Kind kind = IrcServiceException::Kind::Other;
        auto connecting = startConnect(irc, &kind);
        QTRY_VERIFY_WITH_TIMEOUT(connecting->done, deadlineMs);
        QVERIFY2(!connecting->error.isEmpty(), "the handshake must fail");
        QCOMPARE(kind, IrcServiceException::Kind::Certificate); // what the chat screen tells the user
        // Exactly one failure line is logged, not one for each retry or each error.
        QVERIFY(ircLog().filter(QStringLiteral("[irc] tls connect failed")).size() == 1);
        QCOMPARE(states.size(), 0);
    }

    // Every length from 1 to 2,000 bytes, ASCII and multi-byte, arrives at the agent whole.
    void everyLengthReachesTheAgent()
    {
        DevAi ai;
        // With --digest-all the agent answers every message with its length and SHA-256 hex
        // digest, in the format built into expected.
        QVERIFY2(ai.start({QStringLiteral("--digest-all")}).isEmpty(), qPrintable(ai.errors()));
        auto irc = service(ai.address, ai.port);
        QList<QString> answers;
        connect(irc.get(), &IrcService::messageReceived, this,
                [&answers](const ChatMessage& m) { answers << m.text; });
        auto connecting = start(irc->connect());
        QTRY_VERIFY_WITH_TIMEOUT(connecting->done, deadlineMs);
        QCOMPARE(connecting->error, QString());
        QTRY_VERIFY(!irc->relaySource().isEmpty());

        const QString wide =
            QStringLiteral("\u00e9\u4e2d") + QString::fromUcs4(U"\U0001F600"); // 2 + 3 + 4 bytes
        QStringList expected;
        for (const bool multiByte : {false, true}) {
            for (int length = 1; length <= 2000; ++length) {
                QString text;
                int bytes = 0;
                // Groups are added while they fit; for a length of 20, two groups take 18 bytes
                // and 2 letters follow. A length below 9 gets letters only.
                for (int i = 0; multiByte && bytes + 9 <= length; ++i, bytes += 9)
                    text += wide;
                // The letter changes with the length, so neighbouring messages differ even in
                // their ASCII part.
                text += QString(length - bytes, QLatin1Char('a' + length % 26));
                const QByteArray utf8 = text.toUtf8();
                QCOMPARE(utf8.size(), length);
                expected << QStringLiteral("digest %1 %2")
                                .arg(length)
                                .arg(QString::fromLatin1(
                                    QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex()));
                auto sending = start(irc->sendMessage(text));
                // Each send completes at once, so all 4,000 messages are queued before any answer
                // is awaited.
                QVERIFY(sending->done && sending->error.isEmpty());
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), expected.size(), 120'000);
        // Answers must come back in the order they were sent, each matching its own digest.
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(answers[i], expected[i]);
    }

    // Lines a real server does not send on demand: both PING forms, a second welcome, our own echo,
    // the channel in other letter case, the keep-alive, redaction, and a peer that never ends a line.
    void scriptedServer()
    {
        QTemporaryDir certs;
        ScriptedServer server;
        QCOMPARE(server.init(certs.path()), QString());
        IrcServiceTiming timing;
        // A 100 ms keep-alive makes the service's own PING appear quickly in the server's lines.
        timing.keepAliveMs = 100;
        auto irc = service(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("ann"), timing);
        QSignalSpy states(irc.get(), &IrcService::connectedChanged);
        QSignalSpy messages(irc.get(), &IrcService::messageReceived);
        auto connecting = start(irc->connect());
        QTRY_COMPARE_WITH_TIMEOUT(server.lines.size(), 2, deadlineMs);
        // NICK and then USER are the first two lines, in that order, with nothing else sent before
        // them.
        QCOMPARE(server.lines,
                 (QStringList{QStringLiteral("NICK ann"), QStringLiteral("USER ann 0 * :Zembrio")}));

        server.sendLine(QStringLiteral("PING :irc.local"));
        server.sendLine(QStringLiteral("PING x"));
        QTRY_COMPARE(server.lines.size(), 4);
        QCOMPARE(server.lines.mid(2),
                 (QStringList{QStringLiteral("PONG :irc.local"), QStringLiteral("PONG x")}));
        // PINGs before the welcome are answered, but they do not end registration; only the 001
        // line does.
        QVERIFY(!connecting->done);

        server.sendLine(QStringLiteral(":srv 001 ann :Welcome"));
        QTRY_VERIFY(connecting->done);
        QCOMPARE(connecting->error, QString());
        // The join leaves as the connection completes; the server reads it a moment later.
        QTRY_COMPARE(server.lines.last(), QStringLiteral("JOIN #openclaw"));
        server.sendLine(QStringLiteral(":srv 001 ann :Welcome again"));
        // A second welcome makes the service send JOIN a second time.
        QTRY_COMPARE(server.lines.filter(QStringLiteral("JOIN #openclaw")).size(), 2);

        server.sendLine(QStringLiteral(":Ann!a@h PRIVMSG #openclaw :my own echo"));
        server.sendLine(QStringLiteral(":bot!b@h PRIVMSG #elsewhere :not ours"));
        server.sendLine(QStringLiteral("bot PRIVMSG #openclaw :no prefix"));
        server.sendLine(QStringLiteral(":bot!b@h PRIVMSG #OPENCLAW :hi there"));
        // Only the last line gives a message. The first is the user's own echo under the nick in
        // other letter case, the second is for another channel, and the third has no prefix. The
        // fourth names #OPENCLAW, which counts as our channel despite the letter case.
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().value<ChatMessage>().text, QStringLiteral("hi there"));
        // None of these lines changes the connection state.
        QCOMPARE(states.size(), 1);

        // The keep-alive PING carries a zembrio- token followed by digits.
        static const QRegularExpression ping(QStringLiteral("^PING :zembrio-\\d+$"));
        QTRY_VERIFY(!server.lines.filter(ping).isEmpty());

        auto sending = start(irc->sendMessage(QStringLiteral("a private thought")));
        QVERIFY(sending->done);
        QTRY_VERIFY(server.lines.contains(QStringLiteral("PRIVMSG #openclaw :a private thought")));
        // Message texts are replaced by <redacted> in both directions, and the received line keeps
        // its original channel case.
        QVERIFY(ircLog().contains(QStringLiteral("[irc] >> PRIVMSG #openclaw :<redacted>")));
        QVERIFY(ircLog().contains(QStringLiteral("[irc] << :bot!b@h PRIVMSG #OPENCLAW :<redacted>")));
        // Neither the texts nor the nickname (the user's address's local part) reach the log.
        static const QRegularExpression nickname(QStringLiteral("\\bann\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        for (const QString& line : ircLog()) {
            QVERIFY2(!line.contains(QStringLiteral("private thought")) &&
                         !line.contains(QStringLiteral("hi there")) && !nickname.match(line).hasMatch(),
                     qPrintable(line));
        }
        // The nickname appears in the log only masked, with its first letter kept.
        QVERIFY(ircLog().contains(QStringLiteral("[irc] >> NICK a***")));

        // 64 KiB and more without a line end: the peer is cut off.
        server.send(QByteArray(IrcService::maxPendingLineBytes + 1, 'x'));
        QTRY_COMPARE_WITH_TIMEOUT(states.size(), 2, deadlineMs);
        QCOMPARE(states.last().first().toBool(), false);
        QCOMPARE(ircLog().filter(QStringLiteral("[irc] receive buffer over 65536 bytes")).size(), 1);
        // Dropping the connection stops the keep-alive exactly once.
        QCOMPARE(ircLog().filter(QStringLiteral("[irc] keepalive stop")).size(), 1);
    }

    // The server goes away in the middle of a line, or between the fragments of one message: the
    // connection ends, and nothing half-received reaches the chat as a message.
    void serverDropsMidMessage_data()
    {
        QTest::addColumn<QByteArray>("lastBytes");
        QTest::newRow("mid-line") << QByteArray(":bot!b@h PRIVMSG #openclaw :half a sen");
        // A fragment line whose other parts never arrive; it must not surface as a message.
        QTest::newRow("mid-fragment")
            << QByteArray(":bot!b@h PRIVMSG #openclaw :\x1dqvfrag1:ab:00000000:00000002:SGVsbG8s\r\n");
    }
    void serverDropsMidMessage()
    {
        QFETCH(QByteArray, lastBytes);
        QTemporaryDir certs;
        ScriptedServer server;
        QCOMPARE(server.init(certs.path()), QString());
        auto irc = service(QStringLiteral("127.0.0.1"), server.port());
        QSignalSpy states(irc.get(), &IrcService::connectedChanged);
        QSignalSpy messages(irc.get(), &IrcService::messageReceived);
        registerWith(server, irc, states);
        // The QTRY macros in registerWith return only from registerWith, so a failure there is
        // checked here before the test goes on.
        if (QTest::currentTestFailed())
            return;

        server.send(lastBytes);
        // The peer closes right after the last bytes, leaving the line or the fragmented message
        // unfinished.
        server.socket->disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(states.size(), 2, deadlineMs);
        QCOMPARE(states.last().first().toBool(), false);
        QCoreApplication::processEvents();
        QCOMPARE(messages.size(), 0);
    }

    void registrationEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("error");
        // Silence ends through the 2,000 ms connect limit set below, well within deadlineMs.
        QTest::newRow("no welcome") << QStringLiteral("silence")
                                    << QStringLiteral("IRC registration timed out");
        QTest::newRow("server closes") << QStringLiteral("close") << QStringLiteral("IRC connection closed");
        // Disposing during registration gives the same error as the server closing.
        QTest::newRow("disposed") << QStringLiteral("dispose") << QStringLiteral("IRC connection closed");
    }
    void registrationEnds()
    {
        QFETCH(QString, how);
        QFETCH(QString, error);
        QTemporaryDir certs;
        ScriptedServer server;
        QCOMPARE(server.init(certs.path()), QString());
        IrcServiceTiming timing;
        timing.connectTimeoutMs = 2000;
        auto irc = service(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("ann"), timing);
        QSignalSpy states(irc.get(), &IrcService::connectedChanged);
        auto connecting = start(irc->connect());
        QTRY_COMPARE_WITH_TIMEOUT(server.lines.size(), 2, deadlineMs);
        if (how == QLatin1String("close"))
            server.socket->disconnectFromHost();
        else if (how == QLatin1String("dispose"))
            start(irc->dispose());
        QTRY_VERIFY_WITH_TIMEOUT(connecting->done, deadlineMs);
        QCOMPARE(connecting->error, error);
        QCoreApplication::processEvents();
        QCOMPARE(states.size(), 0);
    }

    // Leaving while the TLS handshake waits: the half-open connection is closed, nothing is emitted.
    void disposeDuringTlsConnect()
    {
        // A plain TCP server never answers the TLS handshake, so the connection stays half-open.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        auto irc = service(QStringLiteral("127.0.0.1"), silent.serverPort());
        QSignalSpy states(irc.get(), &IrcService::connectedChanged);
        auto connecting = start(irc->connect());
        // The test waits until the TCP connection has arrived, so dispose() happens during the
        // handshake.
        QTRY_VERIFY(silent.hasPendingConnections());
        auto disposing = start(irc->dispose());
        QTRY_VERIFY(connecting->done);
        QVERIFY(disposing->done);
        // The error names the TLS step, showing that the handshake was interrupted rather than
        // timed out.
        QCOMPARE(connecting->error, QStringLiteral("IRC service was closed during TLS connect"));
        auto sending = start(irc->sendMessage(QStringLiteral("x")));
        QCOMPARE(sending->error, QStringLiteral("IRC service is disconnected"));
        QCoreApplication::processEvents();
        QCOMPARE(states.size(), 0);
    }

    // A server that accepts and then says nothing holds the chat no longer than the one limit for
    // connecting, handshake included.
    void silentServerTimesOut()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        IrcServiceTiming timing;
        // The 500 ms limit covers the TCP connect and the TLS handshake together.
        timing.connectTimeoutMs = 500;
        auto irc = service(QStringLiteral("127.0.0.1"), silent.serverPort(), QStringLiteral("ann"), timing);
        QSignalSpy states(irc.get(), &IrcService::connectedChanged);
        IrcServiceException::Kind kind = IrcServiceException::Kind::Other;
        auto connecting = startConnect(irc, &kind);
        QTRY_VERIFY_WITH_TIMEOUT(connecting->done, deadlineMs);
        QCOMPARE(connecting->error, QStringLiteral("IRC connection timed out"));
        QCOMPARE(kind, IrcServiceException::Kind::TimedOut);
        QCoreApplication::processEvents();
        QCOMPARE(states.size(), 0);
    }

    // A certificate of the right CA that names the address only in its common name is refused, as
    // browsers refuse it: nothing is sent to that server.
    void addressOnlyInTheCommonNameIsRefused()
    {
        QTemporaryDir certs;
        ScriptedServer server;
        QCOMPARE(server.init(certs.path(), false), QString());
        auto irc = service(QStringLiteral("127.0.0.1"), server.port());
        IrcServiceException::Kind kind = IrcServiceException::Kind::Other;
        auto connecting = startConnect(irc, &kind);
        QTRY_VERIFY_WITH_TIMEOUT(connecting->done, deadlineMs);
        QVERIFY2(connecting->error.contains(QStringLiteral("subject alternative names")),
                 qPrintable(connecting->error));
        QCOMPARE(kind, IrcServiceException::Kind::Certificate);
        // No line reached the server, so nothing was sent before the certificate was refused.
        QCOMPARE(server.lines, QStringList());
        QCOMPARE(ircLog().filter(QStringLiteral("[irc] tls connect failed")).size(), 1);
    }

    // A server that stops reading while it keeps the client answering (PINGs): what waits to be
    // written stays below the cap, and past it the connection is dropped.
    void sendQueueIsCapped()
    {
        QTemporaryDir certs;
        QSslConfiguration tls;
        QCOMPARE(serverTls(certs.path(), true, &tls), QString());
        // The server runs on its own thread so that its blocking loop never stops the event loop
        // that drives the client.
        QThread thread;
        auto* server = new DeafServer;
        server->moveToThread(&thread);
        connect(&thread, &QThread::finished, server, &QObject::deleteLater);
        thread.start();
        quint16 port = 0;
        QMetaObject::invokeMethod(
            server, [&] { port = server->listen(tls); }, Qt::BlockingQueuedConnection);
        QVERIFY(port != 0);
        auto irc = service(QStringLiteral("127.0.0.1"), port);
        QSignalSpy states(irc.get(), &IrcService::connectedChanged);
        auto connecting = start(irc->connect());
        QTRY_VERIFY_WITH_TIMEOUT(connecting->done, deadlineMs);
        QCOMPARE(connecting->error, QString());

        std::atomic_bool stop = false;
        // The guard stops the loop and joins the thread on every exit, including a failed QVERIFY,
        // before thread and stop go out of scope.
        const auto release = qScopeGuard([&] {
            stop = true;
            thread.quit();
            thread.wait();
        });
        // Beyond what the system's buffers of both ends take.
        const qint64 flood = 3 * IrcService::maxQueuedWriteBytes + 32 * 1024 * 1024;
        // The call is queued to the server's thread and returns at once, leaving the test's loop
        // free to run the client.
        QMetaObject::invokeMethod(server, [&] { server->pingWithoutReading(flood, &stop); });
        // Up to 60 s is allowed, since the client's queue fills only after both ends' system
        // buffers are full.
        QTRY_COMPARE_WITH_TIMEOUT(states.size(), 2, 60'000);
        QCOMPARE(states.last().first().toBool(), false);
        QCOMPARE(ircLog().filter(QStringLiteral("[irc] send queue over")).size(), 1);
        // The disconnect is logged with this reason text.
        QVERIFY(!ircLog().filter(QStringLiteral("reason=send queue full")).isEmpty());
    }

    void settingsThatBreakLines_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("usable");
        QTest::newRow("usual") << "10.0.0.1" << 6697 << "ann"
                               << "#openclaw" << true;
        QTest::newRow("no host") << "" << 6697 << "ann"
                                 << "#openclaw" << false;
        QTest::newRow("port 0") << "10.0.0.1" << 0 << "ann"
                                << "#openclaw" << false;
        QTest::newRow("port too big") << "10.0.0.1" << 70000 << "ann"
                                      << "#openclaw" << false;
        QTest::newRow("line break in channel") << "10.0.0.1" << 6697 << "ann"
                                               << "#a\r\nQUIT" << false;
        QTest::newRow("space in nick") << "10.0.0.1" << 6697 << "a b"
                                       << "#openclaw" << false;
        QTest::newRow("two channels") << "10.0.0.1" << 6697 << "ann"
                                      << "#a,#b" << false;
    }
    void settingsThatBreakLines()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, nick);
        QFETCH(QString, channel);
        QFETCH(bool, usable);
        // An empty problem text means the settings are usable.
        QCOMPARE(IrcService::settingsProblem(host, port, nick, channel).isEmpty(), usable);
    }

    void redaction_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("logged");
        QTest::newRow("sent") << "PRIVMSG #openclaw :secret"
                              << "PRIVMSG #openclaw :<redacted>";
        QTest::newRow("received") << ":bot!b@h PRIVMSG #c :a :b"
                                  << ":bot!b@h PRIVMSG #c :<redacted>";
        // Found by fuzzing: a source with a space in it still reads as a chat message.
        QTest::newRow("space in the source") << ":a b!x PRIVMSG #c :secret"
                                             << ":a b!x PRIVMSG #c :<redacted>";
        QTest::newRow("without colon") << "PRIVMSG #c secret"
                                       << "PRIVMSG #c <redacted>";
        QTest::newRow("other") << "PING :x"
                               << "PING :x";
        // Lines longer than the limit are cut to 240 characters followed by "...".
        QTest::newRow("long") << QString(300, QLatin1Char('y'))
                              << QString(240, QLatin1Char('y')) + QStringLiteral("...");
    }
    void redaction()
    {
        QFETCH(QString, line);
        QFETCH(QString, logged);
        QCOMPARE(IrcService::redact(line), logged);
    }
};

// No window is needed, so the core application suffices.
QTEST_GUILESS_MAIN(TestIrcService)
#include "tst_irc_service.moc"
