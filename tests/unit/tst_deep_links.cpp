// The per-user instance socket: a second start hands over its link (or nothing) and the running
// instance comes forward; whatever else connects there is held to a short line, a short wait and a
// few connections at once.

#include "platform/deep_links.h"

#include <atomic>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cstring>
#include <QFile>
#include <QFileInfo>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

class TestDeepLinks : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<DeepLinkReceiver> receiver;
    QString name;
    int counter = 0;

    std::unique_ptr<QLocalSocket> connectClient()
    {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(name);
        if (!socket->waitForConnected(2000))
            return nullptr;
        return socket;
    }

private Q_SLOTS:
    void init()
    {
        name = dir.filePath(QStringLiteral("instance-%1").arg(++counter));
        receiver = std::make_unique<DeepLinkReceiver>(name, /*idleTimeoutMs=*/300);
        QVERIFY(receiver->listen());
    }
    void cleanup() { receiver.reset(); }

    // A second start, with a link or without; forwarding runs in its own thread here because it
    // blocks, as it may before the second process's event loop runs.
    void secondStartIsHandedOver_data()
    {
        QTest::addColumn<QString>("link"); // empty: a plain start
        QTest::newRow("plain start") << QString();
        QTest::newRow("with a link") << "zembrio://open/renew?x=1";
        QTest::newRow("link too long to take: a plain start")
            << "zembrio://open/" + QString(DeepLinkReceiver::maxLineBytes, QLatin1Char('a'));
    }
    void secondStartIsHandedOver()
    {
        QFETCH(QString, link);
        QSignalSpy activations(receiver.get(), &DeepLinkReceiver::activationRequested);
        QSignalSpy links(receiver.get(), &DeepLinkReceiver::linkReceived);
        std::optional<QUrl> sent;
        if (!link.isEmpty())
            sent = QUrl(link);
        std::atomic<int> forwarded = -1;
        std::unique_ptr<QThread> thread(QThread::create(
            [&] { forwarded = DeepLinkReceiver::forwardToRunningInstance(name, sent) ? 1 : 0; }));
        thread->start();
        QTRY_COMPARE(forwarded.load(), 1);
        thread->wait();
        QTRY_COMPARE(activations.size(), 1);
        const bool takesLink = sent && link.size() < DeepLinkReceiver::maxLineBytes;
        QCOMPARE(links.size(), takesLink ? 1 : 0);
        if (takesLink)
            QCOMPARE(links.first().first().toUrl(), *sent);
    }

    void noRunningInstanceMeansNoHandOver()
    {
        QVERIFY(!DeepLinkReceiver::forwardToRunningInstance(dir.filePath(QStringLiteral("nobody")),
                                                            std::nullopt));
    }

    void aRunningInstanceKeepsItsName()
    {
        DeepLinkReceiver second(name);
        QVERIFY(!second.listen());
        // The running one still gets the next start.
        QSignalSpy activations(receiver.get(), &DeepLinkReceiver::activationRequested);
        auto client = connectClient();
        QVERIFY(client);
        client->write("\n");
        QTRY_COMPARE(activations.size(), 1);
    }

#ifdef Q_OS_UNIX
    // A crash leaves the socket's name behind with nobody answering on it: the next start takes it.
    void aNameLeftByACrashIsTakenOver()
    {
        const QString left = dir.filePath(QStringLiteral("crashed"));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(left);
        QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd); // never listened, never removed: what a killed process leaves
        QVERIFY(QFileInfo::exists(left));

        DeepLinkReceiver next(left);
        QVERIFY(next.listen());
        QLocalSocket client;
        client.connectToServer(left);
        QVERIFY(client.waitForConnected(2000));
    }
#endif

    // 200 MiB without a line end once took the app from 68 to 273 MB: a line longer than the limit
    // closes the connection, and what the socket buffers stays near the limit.
    void floodWithoutLineEndIsCutOff()
    {
        QSignalSpy activations(receiver.get(), &DeepLinkReceiver::activationRequested);
        auto client = connectClient();
        QVERIFY(client);
        client->write(QByteArray(4 * 1024 * 1024, 'z'));
        QTRY_COMPARE(client->state(), QLocalSocket::UnconnectedState);
        QTRY_COMPARE(receiver->connectionCount(), 0);
        QCOMPARE(activations.size(), 0);
    }

    void idleConnectionIsClosed()
    {
        auto client = connectClient();
        QVERIFY(client);
        QTRY_COMPARE(receiver->connectionCount(), 1);
        client->write("zembrio://open/home"); // begun, never finished
        QTRY_COMPARE(client->state(), QLocalSocket::UnconnectedState);
        QTRY_COMPARE(receiver->connectionCount(), 0);
    }

    void onlyAFewConnectionsAtOnce()
    {
        std::vector<std::unique_ptr<QLocalSocket>> clients;
        for (int i = 0; i < DeepLinkReceiver::maxConnections + 3; ++i) {
            clients.push_back(connectClient());
            QVERIFY(clients.back());
        }
        QTRY_VERIFY(std::count_if(clients.begin(), clients.end(), [](const auto& c) {
                        return c->state() == QLocalSocket::UnconnectedState;
                    }) >= 3);
        QVERIFY(receiver->connectionCount() <= DeepLinkReceiver::maxConnections);
        // Once the idle ones are gone, a start is taken again.
        QTRY_COMPARE(receiver->connectionCount(), 0);
        QSignalSpy activations(receiver.get(), &DeepLinkReceiver::activationRequested);
        auto client = connectClient();
        QVERIFY(client);
        client->write("\n");
        QTRY_COMPARE(activations.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDeepLinks)
#include "tst_deep_links.moc"
