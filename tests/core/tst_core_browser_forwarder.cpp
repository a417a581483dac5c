// The web engine's loopback forwarder in front of the core stand-in's real browser proxy, whose port
// changes on renewal: open transfers carry on or fail visibly, new ones reach the new port.
#include "core_harness.h"

#include "platform/local_socket_channel.h"
#include "platform/webview_proxy_adapter.h"
#include "support/qcoro_test.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Arguments for every browserProxyStart call; the empty server group list and the carrier name are
// passed to the core as they are.
const QCborMap kStartArgs{{QStringLiteral("uuidHex"), QStringLiteral("0123456789abcdef0123456789abcdef")},
                          {QStringLiteral("serverGroups"), QStringLiteral("[]")},
                          {QStringLiteral("vlessCarrier"), QStringLiteral("quic")}};

// 4 MiB is 4194304 bytes, so with 64 KiB chunks the download is 64 chunks.
constexpr qint64 kBigBytes = 4 * 1024 * 1024;
constexpr qint64 kChunkBytes = 64 * 1024;

// Byte i of a download is i mod 251, so a reordered, doubled or dropped chunk shows.
QByteArray pattern(qint64 from, qint64 length)
{
    // With 251 instead of 256 the pattern drifts against chunk boundaries. For example, byte 65536
    // is 65536 mod 251 = 25, so a repeated or swapped chunk does not line up with the expected
    // bytes.
    QByteArray bytes(length, Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i)
        bytes[i] = char((from + i) % 251);
    return bytes;
}

// Serves "/big" as 4 MiB in 64 KiB chunks, one every few milliseconds, and anything else at once.
class SlowDownloadServer : public QObject {
public:
    SlowDownloadServer()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection())
                serve(s);
        });
        server.listen(QHostAddress::LocalHost, 0);
    }
    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(QLatin1String(path));
    }
    QTcpServer server;

private:
    void serve(QTcpSocket* s)
    {
        s->setParent(this);
        // Whatever the first read holds is treated as the request head. Any request other than GET
        // /big gets a five-byte "small" body and is closed.
        connect(s, &QTcpSocket::readyRead, s, [s] {
            const QByteArray head = s->readAll();
            if (!head.startsWith("GET /big ")) {
                s->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nsmall");
                s->disconnectFromHost();
                return;
            }
            // The header declares the full length up front, so a body cut short is visible to the
            // client.
            s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kBigBytes) +
                     "\r\nConnection: close\r\n\r\n");
            auto* timer = new QTimer(s);
            auto sent = std::make_shared<qint64>(0);
            connect(timer, &QTimer::timeout, s, [s, timer, sent] {
                // Back-pressure: a tick is skipped while more than 256 KiB is still unsent, so the
                // server paces itself to the reader instead of queuing all 4 MiB.
                if (s->bytesToWrite() > 4 * kChunkBytes)
                    return;
                // The running offset keeps the pattern continuous across chunks.
                s->write(pattern(*sent, kChunkBytes));
                *sent += kChunkBytes;
                if (*sent >= kBigBytes) {
                    timer->stop();
                    s->disconnectFromHost();
                }
            });
            // A 5 ms period, so even unthrottled the 64 chunks take at least about 320 ms. This
            // leaves time to change the port mid-transfer.
            timer->start(5);
        });
    }
};

// One HTTP exchange through the forwarder, read to its end.
class Download {
public:
    Download(quint16 forwarderPort, const QString& url)
    {
        // received keeps the whole response, status line and headers included.
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [this] { closed = true; });
        // A remote close is the normal end of a Connection: close response. Any other error counts
        // as a failure, and both cases count as closed.
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &socket,
                         [this](QAbstractSocket::SocketError e) {
                             if (e != QAbstractSocket::RemoteHostClosedError)
                                 failed = true;
                             closed = true;
                         });
        socket.connectToHost(QHostAddress::LocalHost, forwarderPort);
        // The full URL is the request target, the absolute form a client sends to an HTTP proxy.
        // The forwarder relays it to the core's proxy, which fetches it from the site.
        socket.write("GET " + url.toLatin1() + " HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    QByteArray body() const { return received.mid(received.indexOf("\r\n\r\n") + 4); }
    qint64 declaredLength() const
    {
        const qsizetype at = received.indexOf("Content-Length: ");
        // 16 is the length of "Content-Length: "; for "Content-Length: 5\r" the number is the
        // single character before the \r. Gives -1 while no such header has arrived.
        return at < 0 ? -1 : received.mid(at + 16, received.indexOf('\r', at) - at - 16).toLongLong();
    }
    // A cut transfer has fewer body bytes than declared, so it is never complete.
    bool complete() const { return declaredLength() >= 0 && body().size() == declaredLength(); }

    QTcpSocket socket;
    QByteArray received;
    bool closed = false;
    bool failed = false;
};
} // namespace

class TestCoreBrowserForwarder : public QObject {
    Q_OBJECT

    std::unique_ptr<MiniHttpServer> backend;
    std::unique_ptr<CoreProcess> core;
    std::unique_ptr<LocalSocketChannel> channel;

    // Each call asks the same core for its proxy port; this suite relies on a second call
    // returning a different port.
    quint16 startProxy()
    {
        return quint16(awaitTask(channel->call(QStringLiteral("browserProxyStart"), kStartArgs)).toInteger());
    }

private Q_SLOTS:
    void init()
    {
        // The backend answers 200 with an empty body to everything; these tests do not look at
        // what it receives.
        backend = std::make_unique<MiniHttpServer>([](const auto&) { return MiniHttpServer::Response{}; });
        core = std::make_unique<CoreProcess>();
        QCOMPARE(core->start(backend->url(), {QStringLiteral("--proxy-new-port")}), QString());
        channel = std::make_unique<LocalSocketChannel>(core->vpnChannel());
    }
    void cleanup()
    {
        // Torn down in the reverse order of init.
        channel.reset();
        core.reset();
        backend.reset();
    }

    void portChangeMidDownloadKeepsTheTransferAndMovesNewOnes()
    {
        SlowDownloadServer site;
        LoopbackForwarder forwarder;
        QVERIFY(forwarder.listen());
        // The forwarder's own port is the fixed endpoint the web engine would use, while forwardTo
        // changes where it relays.
        const quint16 endpoint = forwarder.port();
        const quint16 first = startProxy();
        forwarder.forwardTo(first);
        // One emission per relay opened, with the target port as its first argument.
        QSignalSpy relays(&forwarder, &LoopbackForwarder::relayOpened);

        Download big(endpoint, site.url("/big"));
        // Waits until more than 256 KiB of the 4 MiB has arrived, so the transfer is well under
        // way when the port changes.
        QTRY_VERIFY_WITH_TIMEOUT(big.received.size() > 256 * 1024, 10000);

        const quint16 second = startProxy(); // the renewal: same core, new port
        QVERIFY(second != first);
        forwarder.forwardTo(second);
        QCOMPARE(forwarder.port(), endpoint); // the engine's endpoint never moves

        Download small(endpoint, site.url("/small"));
        QTRY_VERIFY_WITH_TIMEOUT(small.closed, 10000);
        QCOMPARE(small.body(), QByteArray("small"));
        // Exactly two relays: the big download stays on the first port, and only the new
        // connection uses the second.
        QCOMPARE(relays.size(), 2);
        QCOMPARE(relays.at(0).at(0).value<quint16>(), first);
        QCOMPARE(relays.at(1).at(0).value<quint16>(), second);

        // The rest of the 4 MiB is allowed up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(big.closed, 20000);
        QVERIFY(!big.failed);
        QVERIFY(big.complete());
        // Byte-for-byte comparison, so a dropped, doubled or reordered chunk fails here even when
        // the length matches.
        QCOMPARE(big.body(), pattern(0, kBigBytes));
    }

    // Either the web view stops using the proxy, or the core's proxy goes away under it.
    void cutTransferShowsAndNewOnesAreTurnedAway_data()
    {
        // False makes the forwarder refuse, true stops the core's proxy; either way the open
        // transfer is cut.
        QTest::addColumn<bool>("proxyStops");
        QTest::newRow("web view's proxy cleared") << false;
        QTest::newRow("core's proxy stopped") << true;
    }
    void cutTransferShowsAndNewOnesAreTurnedAway()
    {
        QFETCH(bool, proxyStops);
        SlowDownloadServer site;
        LoopbackForwarder forwarder;
        QVERIFY(forwarder.listen());
        forwarder.forwardTo(startProxy());

        Download big(forwarder.port(), site.url("/big"));
        QTRY_VERIFY_WITH_TIMEOUT(big.received.size() > 256 * 1024, 10000);
        if (proxyStops)
            awaitTask(channel->call(QStringLiteral("browserProxyStop")));
        else
            forwarder.refuse();
        QTRY_VERIFY_WITH_TIMEOUT(big.closed, 10000);
        QVERIFY(!big.complete()); // the cut shows: less than the declared length
        // The forwarder must release both ends of the cut relay.
        QTRY_COMPARE(forwarder.openConnections(), 0);

        // Refused, or still pointed at the stopped port: a new connection is dropped, not hung.
        Download after(forwarder.port(), site.url("/small"));
        QTRY_VERIFY_WITH_TIMEOUT(after.closed, 10000);
        // Nothing at all arrives: no partial response and no error page, only the close.
        QVERIFY(after.received.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCoreBrowserForwarder)
#include "tst_core_browser_forwarder.moc"
