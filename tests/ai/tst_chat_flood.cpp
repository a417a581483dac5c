// A flood from the AI server, measured as bounds: the real chat screen (its view and its own
// controller, with the product's chat connection trusting the dev AI CA) against a TLS IRC peer of
// this test that welcomes it and then sends thousands of lines as fast as it can. The window must
// keep answering (the longest lateness of a timer on the interface thread stays under a second) and
// memory must stay within 50 MB of where it started, while the flood arrives and when the chat is
// opened again on the stored flood. Limits are generous: this runs on a loaded two-core machine.

#include "devai_harness.h"
#include "navigation/navigator.h"
#include "pages/chat_history_model.h"
#include "pages/chat_page.h"
#include "platform/native_channel.h"
#include "services/api_clients.h"
#include "services/app_state.h"
#include "widgets/chat_bubble_text.h"

#include <QCborValue>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTranslator>

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

constexpr int floodLines = 5'000;
constexpr qint64 memoryBoundKiB = 50 * 1024;
// The sanitizers slow everything several times over and keep freed memory back: there only the
// stall is bounded, more loosely.
constexpr qint64 stallBoundMs = sanitized ? 5'000 : 1'000;

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// The backend says the AI server is ready at the peer's address.
class ReadyBackend final : public NativeChannel {
public:
    explicit ReadyBackend(int port)
        : m_port(port)
    {}
    QCoro::Task<QCborValue> call(const QString&, const QCborValue&) override
    {
        const QByteArray body = QStringLiteral(R"({"status":"ready","irc":{"host":"127.0.0.1","port":%1,)"
                                               R"("nickname":"ann","channel":"#openclaw"}})")
                                    .arg(m_port)
                                    .toUtf8();
        co_return QCborValue(QByteArray("\x00\xc8", 2) + body);
    }

private:
    int m_port;
};

// The IRC peer, on a thread of its own so that its writing never borrows the interface thread.
class FloodPeer : public QObject {
public:
    // Runs on the peer's thread.
    quint16 listen(const QSslConfiguration& tls)
    {
        m_server = new QSslServer(this);
        m_server->setSslConfiguration(tls);
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (auto* s = qobject_cast<QSslSocket*>(m_server->nextPendingConnection())) {
                m_socket = s;
                connect(s, &QSslSocket::readyRead, this, [this, s] {
                    m_buffer += s->readAll();
                    qsizetype end;
                    while ((end = m_buffer.indexOf("\r\n")) >= 0) {
                        const QByteArray line = m_buffer.left(end);
                        m_buffer.remove(0, end + 2);
                        if (line.startsWith("USER "))
                            s->write(":srv 001 ann :Welcome\r\n");
                        else if (line.startsWith("JOIN "))
                            s->write(":ann!~ann@127.0.0.1 JOIN #openclaw\r\n");
                    }
                });
            }
        });
        return m_server->listen(QHostAddress::LocalHost, 0) ? m_server->serverPort() : 0;
    }
    // `count` lines of about `bytes` bytes each from the agent, all written at once.
    void flood(int count, int bytes)
    {
        QByteArray all;
        for (int i = 0; i < count; ++i) {
            QByteArray text = "flood line " + QByteArray::number(i) + " *bold* `code` ";
            text += QByteArray(std::max<qsizetype>(0, bytes - text.size()), 'x');
            all += ":openclaw!o@h PRIVMSG #openclaw :" + text + "\r\n";
        }
        if (m_socket)
            m_socket->write(all);
    }

private:
    QSslServer* m_server = nullptr;
    QPointer<QSslSocket> m_socket;
    QByteArray m_buffer;
};

// The longest time the interface thread kept a 20 ms timer waiting beyond its due time.
class StallMeter : public QObject {
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_longest = std::max(m_longest, m_since.restart() - 20); });
    }
    void start()
    {
        m_longest = 0;
        m_since.start();
        m_timer.start();
    }
    qint64 longest() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};
} // namespace

class TestChatFlood : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QThread peerThread;
    FloodPeer* peer = nullptr;
    quint16 port = 0;
    QQmlApplicationEngine* engine = nullptr;
    QQuickWindow* window = nullptr;

    std::unique_ptr<QQuickItem> openChat()
    {
        QQmlComponent component(engine, Navigator::sourceFor(QStringLiteral("ChatPage")));
        std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem*>(component.create()));
        if (!page) {
            qWarning("%s", qPrintable(component.errorString()));
            return {};
        }
        page->setParentItem(window->contentItem());
        page->setSize(window->size());
        return page;
    }
    // `count` more frames were drawn.
    bool framesDrawn(int count)
    {
        int drawn = 0;
        const auto counting = connect(window, &QQuickWindow::frameSwapped, this, [&drawn] { ++drawn; });
        window->update();
        const bool done = QTest::qWaitFor([&] {
            if (drawn < count)
                window->update();
            return drawn >= count;
        });
        disconnect(counting);
        return done;
    }
    static ChatPageController* controllerOf(QQuickItem* page)
    {
        return page->findChild<ChatPageController*>();
    }
    // Every line shown, and every bubble filled in.
    static bool settled(ChatPageController* ctl, int messages)
    {
        return ctl->history()->messages().size() >= messages && ChatBubbleText::queued() == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!DevAi::trust().isEmpty(), "the dev AI CA is missing");
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        auto* english = new QTranslator(this);
        QVERIFY(english->load(QStringLiteral(":/i18n/zembrio_en.qm")));
        QCoreApplication::installTranslator(english);

        const QString certs = dir.filePath(QStringLiteral("certs"));
        QSslConfiguration tls;
        QCOMPARE(DevAi::serverTls(QStringLiteral("127.0.0.1"), certs, &tls), QString());

        peer = new FloodPeer;
        peer->moveToThread(&peerThread);
        connect(&peerThread, &QThread::finished, peer, &QObject::deleteLater);
        peerThread.start();
        QMetaObject::invokeMethod(
            peer, [&] { port = peer->listen(tls); }, Qt::BlockingQueuedConnection);
        QVERIFY(port != 0);

        NativeApiClient::setSharedChannel(std::make_shared<ReadyBackend>(port));
        AppState::instance().authToken = QStringLiteral("flood.test.token");
        engine = new QQmlApplicationEngine(this);
        window = new QQuickWindow;
        window->resize(440, 860);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanupTestCase()
    {
        delete window;
        peerThread.quit();
        peerThread.wait();
    }

    // Short lines (each a reply of its own) and then normal-size ones (joined by the connection into
    // one message, which is cut at the message limit).
    void floodKeepsTheWindowAnswering()
    {
        std::unique_ptr<QQuickItem> page = openChat();
        QVERIFY(page);
        ChatPageController* ctl = controllerOf(page.get());
        QVERIFY(ctl);
        QTRY_VERIFY_WITH_TIMEOUT(ctl->connected(), 20'000);
        QVERIFY(framesDrawn(2)); // the screen is up before the measure starts
        const qint64 before = residentKiB();

        StallMeter stall;
        stall.start();
        QElapsedTimer took;
        took.start();
        QMetaObject::invokeMethod(peer, [this] { peer->flood(floodLines, 100); });
        QTRY_VERIFY_WITH_TIMEOUT(settled(ctl, floodLines), 120'000);
        const qint64 shortStall = stall.longest();
        const qint64 shortMs = took.elapsed();

        stall.start();
        took.restart();
        const qsizetype shown = ctl->history()->messages().size();
        QMetaObject::invokeMethod(peer, [this] { peer->flood(floodLines, 450); });
        // Joined into one message (or a few, should the machine pause the reading), cut at the limit.
        const auto anyCut = [&] {
            const QList<ChatMessage>& all = ctl->history()->messages();
            return std::any_of(all.cbegin() + shown, all.cend(),
                               [](const ChatMessage& m) { return ChatText::isCut(m.text); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(anyCut() && settled(ctl, int(shown) + 1), 120'000);
        const qint64 longStall = stall.longest();
        const qint64 growth = residentKiB() - before;
        qInfo("flood of %d short lines: %lld ms, longest stall %lld ms; %d normal lines: %lld ms, longest "
              "stall %lld ms; memory growth %lld KiB",
              floodLines, shortMs, shortStall, floodLines, took.elapsed(), longStall, growth);

        QVERIFY2(shortStall < stallBoundMs, qPrintable(QString::number(shortStall)));
        QVERIFY2(longStall < stallBoundMs, qPrintable(QString::number(longStall)));
        if (!sanitized)
            QVERIFY2(growth < memoryBoundKiB, qPrintable(QString::number(growth)));
        // A bubble takes a bounded share of the flood; the long message is stored cut.
        for (const ChatBubble& bubble : ctl->history()->bubbles())
            QVERIFY(bubble.pieces.size() <= ChatBubble::maxPieces && bubble.chars <= ChatBubble::maxChars);
        for (const ChatMessage& message : ctl->history()->messages())
            QVERIFY(message.text.size() <= ChatText::maxChars);

        // Opened again on the stored flood.
        page.reset();
        stall.start();
        std::unique_ptr<QQuickItem> again = openChat();
        QVERIFY(again);
        ChatPageController* reopened = controllerOf(again.get());
        QTRY_VERIFY_WITH_TIMEOUT(reopened->connected(), 20'000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(reopened, 1), 30'000);
        qInfo("reopened on the stored flood: longest stall %lld ms", stall.longest());
        QVERIFY2(stall.longest() < stallBoundMs, qPrintable(QString::number(stall.longest())));
    }
};

QTEST_MAIN(TestChatFlood)
#include "tst_chat_flood.moc"
