// The core stand-in's simulated tunnel, traffic figures and browser proxy, seen through the channel.
#include "core_harness.h"

#include "platform/local_socket_channel.h"
#include "support/qcoro_test.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTest>

namespace {
using Kind = NativeChannelError::Kind;
// A well-formed credential of 32 hex digits in mixed case. startNeedsACredential derives bad forms
// from it, such as the first 31 digits.
const QString kUuid = QStringLiteral("0123456789abcdef0123456789ABCDEF");
// Command-line arguments shared by most tests, which wait at most 5000 ms for each state change.
const QStringList kFast = {QStringLiteral("--transition-ms"), QStringLiteral("100")};

// All nine figures the metrics call must report. verifyAllZero and metricsGrowWhileConnected loop
// over this list, so a new figure must be added here to be checked.
const QStringList kMetricKeys = {QStringLiteral("uploadBytesPerSecond"),
                                 QStringLiteral("downloadBytesPerSecond"),
                                 QStringLiteral("uploadAvgBytesPerSecond10s"),
                                 QStringLiteral("downloadAvgBytesPerSecond10s"),
                                 QStringLiteral("totalUploadBytes"),
                                 QStringLiteral("totalDownloadBytes"),
                                 QStringLiteral("totalBytes"),
                                 QStringLiteral("latestLatencyMs"),
                                 QStringLiteral("avgLatencyMs10s")};

// Returns the error the call raised. A call that succeeds ends the whole test binary through
// qFatal, because there is no error to return.
NativeChannelError failureOf(QCoro::Task<QCborValue>&& task)
{
    try {
        awaitTask(std::move(task));
        qFatal("expected the call to fail");
    } catch (const NativeChannelError& e) {
        return e;
    }
}

// An empty uuid turns into CBOR null rather than an empty string. The server groups travel as JSON
// text, not as a CBOR array, and the default "[]" means no groups.
QCborMap startArgs(const QString& uuid = kUuid, qint64 kbps = 0, const QString& groups = QStringLiteral("[]"))
{
    return QCborMap{
        {QStringLiteral("uuidHex"), uuid.isEmpty() ? QCborValue(QCborValue::Null) : QCborValue(uuid)},
        {QStringLiteral("serverGroups"), groups},
        {QStringLiteral("speedLimitKbps"), kbps},
        {QStringLiteral("authToken"), QStringLiteral("token")},
        {QStringLiteral("vlessCarrier"), QStringLiteral("quic")}};
}

// Same shape as startArgs but with a null credential. The tests send it to toggle to take a
// running tunnel down.
const QCborMap kStopArgs{{QStringLiteral("uuidHex"), QCborValue(QCborValue::Null)},
                         {QStringLiteral("serverGroups"), QStringLiteral("[]")},
                         {QStringLiteral("speedLimitKbps"), 0},
                         {QStringLiteral("authToken"), QStringLiteral("token")},
                         {QStringLiteral("vlessCarrier"), QStringLiteral("quic")}};

// An echo service for CONNECT tunnels: answers every chunk with "pong:" + chunk.
class EchoServer : public QObject {
public:
    // Listens on a free localhost port, because 0 lets the system choose. Tests read the chosen
    // port from server.serverPort().
    EchoServer()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                // Each accepted socket gets the EchoServer as its parent, so it is deleted
                // together with the server.
                s->setParent(this);
                // Each readyRead is answered separately, so a single write from the client gives a
                // single "pong:" reply.
                connect(s, &QTcpSocket::readyRead, s, [s] { s->write("pong:" + s->readAll()); });
            }
        });
        server.listen(QHostAddress::LocalHost, 0);
    }
    QTcpServer server;
};
} // namespace

class TestCoreTunnel : public QObject {
    Q_OBJECT

    QString status(LocalSocketChannel& channel)
    {
        // The tunnel state as text, such as connecting, connected, disconnecting or disconnected.
        return awaitTask(channel.call(QStringLiteral("status"))).toString();
    }
    QCborMap metrics(LocalSocketChannel& channel)
    {
        return awaitTask(channel.call(QStringLiteral("metrics"))).toMap();
    }
    qint64 figure(LocalSocketChannel& channel, const QString& key)
    {
        // A missing or non-integer figure reads as -1, so the "> 0" waits keep failing instead of
        // passing by accident.
        return metrics(channel).value(key).toInteger(-1);
    }
    static void verifyAllZero(const QCborMap& m)
    {
        for (const QString& key : kMetricKeys) {
            // The key name is the failure message, so a bad figure is easy to spot.
            QVERIFY2(m.value(key).isInteger(), qPrintable(key));
            QCOMPARE(m.value(key).toInteger(), 0);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (CoreProcess::binary().isEmpty())
            QSKIP("ZEMBRIO_CORE not set");
    }

    void startNeedsACredential_data()
    {
        QTest::addColumn<QString>("uuid");
        // Each row is a credential the core must refuse: a null value, one digit short, a
        // character outside hex, and a dashed UUID.
        QTest::newRow("null") << QString();
        QTest::newRow("31 hex digits") << kUuid.left(31);
        QTest::newRow("not hex") << QStringLiteral("g123456789abcdef0123456789abcdef");
        QTest::newRow("dashed uuid") << QStringLiteral("01234567-89ab-cdef-0123-456789abcdef");
    }
    void startNeedsACredential()
    {
        QFETCH(QString, uuid);
        MiniHttpServer backend([](const auto&) { return MiniHttpServer::Response{}; });
        CoreProcess core;
        QCOMPARE(core.start(backend.url(), kFast), QString());
        LocalSocketChannel channel(core.vpnChannel());
        // Both toggle and browserProxyStart refuse the credential with the same platform error.
        // Afterwards the tunnel must still be disconnected.
        for (const QString& method : {QStringLiteral("toggle"), QStringLiteral("browserProxyStart")}) {
            const auto e = failureOf(channel.call(method, startArgs(uuid)));
            QCOMPARE(e.kind, Kind::Platform);
            QCOMPARE(e.code, QStringLiteral("invalid_credential"));
        }
        QCOMPARE(status(channel), QStringLiteral("disconnected"));
    }

    void tunnelGoesThroughItsStates()
    {
        MiniHttpServer backend([](const auto&) { return MiniHttpServer::Response{}; });
        CoreProcess core;
        QCOMPARE(core.start(backend.url(), kFast), QString());
        LocalSocketChannel channel(core.vpnChannel());
        // Group a is marked dev_unreachable, so the core is expected to settle on b, which is
        // index 1 counting from zero.
        const QString groups =
            QStringLiteral(R"([{"name":"a","dev_unreachable":true},{"name":"b"},{"name":"c"}])");

        // Toggle answers with the state it moved to, before the connection is finished.
        QCOMPARE(awaitTask(channel.call(QStringLiteral("toggle"), startArgs(kUuid, 0, groups))).toString(),
                 QStringLiteral("connecting"));
        QCOMPARE(status(channel), QStringLiteral("connecting"));
        // No group index is reported until the tunnel is connected.
        QVERIFY(awaitTask(channel.call(QStringLiteral("currentServerGroupIndex"))).isNull());
        // The status is polled for up to 5000 ms until the transition ends.
        QTRY_COMPARE_WITH_TIMEOUT(status(channel), QStringLiteral("connected"), 5000);
        QCOMPARE(awaitTask(channel.call(QStringLiteral("currentServerGroupIndex"))).toInteger(), 1);

        // Toggle with the stop arguments on a connected tunnel answers disconnecting.
        QCOMPARE(awaitTask(channel.call(QStringLiteral("toggle"), kStopArgs)).toString(),
                 QStringLiteral("disconnecting"));
        QCOMPARE(status(channel), QStringLiteral("disconnecting"));
        QTRY_COMPARE_WITH_TIMEOUT(status(channel), QStringLiteral("disconnected"), 5000);
        // Once down, the group index is null again and every traffic figure is reset to zero.
        QVERIFY(awaitTask(channel.call(QStringLiteral("currentServerGroupIndex"))).isNull());
        verifyAllZero(metrics(channel));
    }

    void stopWhileConnectingGoesDown()
    {
        MiniHttpServer backend([](const auto&) { return MiniHttpServer::Response{}; });
        CoreProcess core;
        // This core uses 400 ms instead of kFast's 100, so the second toggle is sent while the
        // tunnel is still connecting.
        QCOMPARE(core.start(backend.url(), {QStringLiteral("--transition-ms"), QStringLiteral("400")}),
                 QString());
        LocalSocketChannel channel(core.vpnChannel());
        QCOMPARE(awaitTask(channel.call(QStringLiteral("toggle"), startArgs())).toString(),
                 QStringLiteral("connecting"));
        QCOMPARE(awaitTask(channel.call(QStringLiteral("toggle"), kStopArgs)).toString(),
                 QStringLiteral("disconnecting"));
        QTRY_COMPARE_WITH_TIMEOUT(status(channel), QStringLiteral("disconnected"), 5000);
    }

    void everyGroupUnreachableFailsTheStart()
    {
        MiniHttpServer backend([](const auto&) { return MiniHttpServer::Response{}; });
        CoreProcess core;
        QCOMPARE(core.start(backend.url(), kFast), QString());
        LocalSocketChannel channel(core.vpnChannel());
        // The only group is unreachable, so toggle still answers connecting but the start then
        // falls back to disconnected.
        const QString groups = QStringLiteral(R"([{"dev_unreachable":true}])");
        QCOMPARE(awaitTask(channel.call(QStringLiteral("toggle"), startArgs(kUuid, 0, groups))).toString(),
                 QStringLiteral("connecting"));
        QTRY_COMPARE_WITH_TIMEOUT(status(channel), QStringLiteral("disconnected"), 5000);
    }

    void coreDropsTheTunnelByItself()
    {
        MiniHttpServer backend([](const auto&) { return MiniHttpServer::Response{}; });
        CoreProcess core;
        QCOMPARE(core.start(backend.url(), kFast), QString());
        LocalSocketChannel channel(core.vpnChannel());
        awaitTask(channel.call(QStringLiteral("toggle"), startArgs()));
        QTRY_COMPARE_WITH_TIMEOUT(status(channel), QStringLiteral("connected"), 5000);
        // The drop control answers true, and status is disconnected at once, with no polling.
        QVERIFY(awaitTask(channel.call(QStringLiteral("_control"),
                                       QCborMap{{QStringLiteral("tunnel"), QStringLiteral("drop")}}))
                    .toBool());
        QCOMPARE(status(channel), QStringLiteral("disconnected"));
        verifyAllZero(metrics(channel));
    }

    void metricsGrowWhileConnected()
    {
        MiniHttpServer backend([](const auto&) { return MiniHttpServer::Response{}; });
        CoreProcess core;
        QCOMPARE(core.start(backend.url(), kFast), QString());
        LocalSocketChannel channel(core.vpnChannel());
        // Before any tunnel runs, every figure is zero.
        verifyAllZero(metrics(channel));
        awaitTask(channel.call(QStringLiteral("toggle"), startArgs()));
        QTRY_COMPARE_WITH_TIMEOUT(status(channel), QStringLiteral("connected"), 5000);

        // Wait for the first traffic and take a snapshot, then wait until the download total grows
        // past it. By the time m is read, every figure, including the averages and latency, must
        // be positive.
        QTRY_VERIFY_WITH_TIMEOUT(figure(channel, QStringLiteral("totalDownloadBytes")) > 0, 5000);
        const QCborMap first = metrics(channel);
        QTRY_VERIFY_WITH_TIMEOUT(figure(channel, QStringLiteral("totalDownloadBytes")) >
                                     first.value(QStringLiteral("totalDownloadBytes")).toInteger(),
                                 5000);
        const QCborMap m = metrics(channel);
        for (const QString& key : kMetricKeys)
            QVERIFY2(m.value(key).isInteger() && m.value(key).toInteger() > 0, qPrintable(key));
        // The total is the exact sum of both directions: for example, 300 bytes up and 700 down
        // must give 1000.
        QCOMPARE(m.value(QStringLiteral("totalBytes")).toInteger(),
                 m.value(QStringLiteral("totalUploadBytes")).toInteger() +
                     m.value(QStringLiteral("totalDownloadBytes")).toInteger());
        // Upload totals never go down between the two snapshots.
        QVERIFY(m.value(QStringLiteral("totalUploadBytes")).toInteger() >=
                first.value(QStringLiteral("totalUploadBytes")).toInteger());
    }

    // 80 kbps = 10 000 bytes per second in each direction, however fast the simulated traffic wants to go.
    void speedLimitBoundsTheRates()
    {
        MiniHttpServer backend([](const auto&) { return MiniHttpServer::Response{}; });
        CoreProcess core;
        // The traffic rate asked for here is far above the limit set below, so only the limit can
        // hold the rates down.
        QCOMPARE(core.start(backend.url(),
                            kFast + QStringList{QStringLiteral("--traffic-rate"), QStringLiteral("1000000")}),
                 QString());
        LocalSocketChannel channel(core.vpnChannel());
        // A limit of 80 kbps works out to 80 × 1000 / 8 = 10 000 bytes per second per direction,
        // the bound checked below.
        awaitTask(channel.call(QStringLiteral("toggle"), startArgs(kUuid, 80)));
        QTRY_COMPARE_WITH_TIMEOUT(status(channel), QStringLiteral("connected"), 5000);
        // Wait for more than 5000 bytes downloaded so the rates are measured under load.
        QTRY_VERIFY_WITH_TIMEOUT(figure(channel, QStringLiteral("totalDownloadBytes")) > 5000, 5000);
        // Five samples, 50 ms apart. Each rate must stay at or below 10 000 while download traffic
        // keeps flowing.
        for (int i = 0; i < 5; ++i) {
            const QCborMap m = metrics(channel);
            for (const QString& key :
                 {QStringLiteral("uploadBytesPerSecond"), QStringLiteral("downloadBytesPerSecond"),
                  QStringLiteral("uploadAvgBytesPerSecond10s"),
                  QStringLiteral("downloadAvgBytesPerSecond10s")})
                QVERIFY2(m.value(key).toInteger() <= 10'000,
                         qPrintable(key + QLatin1Char('=') + QString::number(m.value(key).toInteger())));
            QVERIFY(m.value(QStringLiteral("downloadBytesPerSecond")).toInteger() > 0);
            QTest::qWait(50);
        }
    }

    void proxyServesAbsoluteFormAndCountsItsBytes()
    {
        // A 5000-byte body, so the download total can be checked against a known size.
        const QByteArray page(5000, 'p');
        MiniHttpServer backend([&](const MiniHttpServer::Request&) {
            return MiniHttpServer::Response{200, page};
        });
        CoreProcess core;
        QCOMPARE(core.start(backend.url(),
                            kFast + QStringList{QStringLiteral("--traffic-rate"), QStringLiteral("0")}),
                 QString());
        LocalSocketChannel channel(core.vpnChannel());
        awaitTask(channel.call(QStringLiteral("toggle"), startArgs()));
        QTRY_COMPARE_WITH_TIMEOUT(status(channel), QStringLiteral("connected"), 5000);

        // browserProxyStart answers with the local port the proxy listens on.
        const qint64 port =
            awaitTask(channel.call(QStringLiteral("browserProxyStart"), startArgs())).toInteger();
        QVERIFY(port >= 1);
        // Starting again (a renewal) keeps the same endpoint.
        QCOMPARE(awaitTask(channel.call(QStringLiteral("browserProxyStart"), startArgs())).toInteger(), port);

        QNetworkAccessManager nam;
        // Using an HTTP proxy makes Qt send the plain http request in absolute form, with the full
        // URL in the request line.
        nam.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(port)));
        auto get = [&]() -> QCoro::Task<QByteArray> {
            // The unique_ptr owns the reply, and co_await resumes once the reply has finished.
            std::unique_ptr<QNetworkReply> reply(
                nam.get(QNetworkRequest(QUrl(backend.url() + QStringLiteral("/page?x=1")))));
            co_await reply.get();
            co_return reply->readAll();
        };
        QCOMPARE(awaitTask(get()), page);
        QCOMPARE(backend.requests.size(), 1);
        // The proxy forwards exactly one request and rewrites the target to origin form, keeping
        // the query.
        QCOMPARE(backend.requests[0].target, QByteArray("/page?x=1")); // origin-form upstream
        // Header names are looked up in lowercase. The proxy drops proxy-connection and sends the
        // backend's own address as host.
        QVERIFY(!backend.requests[0].headers.contains("proxy-connection"));
        QCOMPARE(backend.requests[0].headers.value("host"),
                 QStringLiteral("127.0.0.1:%1").arg(backend.port()).toLatin1());

        const QCborMap m = metrics(channel);
        // The counted download includes the response headers, so it is at least the body size, not
        // equal to it.
        QVERIFY(m.value(QStringLiteral("totalDownloadBytes")).toInteger() >= page.size());
        QVERIFY(m.value(QStringLiteral("totalUploadBytes")).toInteger() > 0);

        // Stopping answers null, and stopping an already stopped proxy answers the same way.
        QVERIFY(awaitTask(channel.call(QStringLiteral("browserProxyStop"))).isNull());
        QVERIFY(awaitTask(channel.call(QStringLiteral("browserProxyStop"))).isNull()); // idempotent
        // After stop, nothing listens on the old port, so a new connection is refused.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        QTRY_COMPARE_WITH_TIMEOUT(probe.state(), QAbstractSocket::UnconnectedState, 5000);
        QCOMPARE(probe.error(), QAbstractSocket::ConnectionRefusedError);
    }

    void proxyTunnelsConnect()
    {
        MiniHttpServer backend([](const auto&) { return MiniHttpServer::Response{}; });
        EchoServer echo;
        CoreProcess core;
        QCOMPARE(core.start(backend.url(), kFast), QString());
        LocalSocketChannel channel(core.vpnChannel());
        // The proxy is started here without toggling the tunnel first.
        const qint64 port =
            awaitTask(channel.call(QStringLiteral("browserProxyStart"), startArgs())).toInteger();
        QVERIFY(port >= 1);

        QTcpSocket client;
        QByteArray received;
        connect(&client, &QTcpSocket::readyRead, &client, [&] { received += client.readAll(); });
        client.connectToHost(QHostAddress::LocalHost, quint16(port));
        // A CONNECT request to the echo server. The tunnel carries raw bytes only after the
        // proxy's reply header.
        client.write(QStringLiteral("CONNECT 127.0.0.1:%1 HTTP/1.1\r\nHost: 127.0.0.1:%1\r\n\r\n")
                         .arg(echo.server.serverPort())
                         .toLatin1());
        // Wait for the blank line that ends the reply header, check the 200 status, then clear the
        // buffer so the echo is compared on its own.
        QTRY_VERIFY_WITH_TIMEOUT(received.contains("\r\n\r\n"), 5000);
        QVERIFY2(received.startsWith("HTTP/1.1 200"), received.constData());
        received.clear();
        client.write("ping");
        QTRY_COMPARE_WITH_TIMEOUT(received, QByteArray("pong:ping"), 5000);

        // A target nobody listens on: 502, connection closed.
        quint16 closedPort;
        {
            // This server exists only to reserve a free port. The port is closed when the scope
            // ends, so nothing listens on it.
            QTcpServer s;
            s.listen(QHostAddress::LocalHost, 0);
            closedPort = s.serverPort();
        }
        QTcpSocket second;
        QByteArray answer;
        connect(&second, &QTcpSocket::readyRead, &second, [&] { answer += second.readAll(); });
        second.connectToHost(QHostAddress::LocalHost, quint16(port));
        // This request has no Host header and names the closed port.
        second.write(QStringLiteral("CONNECT 127.0.0.1:%1 HTTP/1.1\r\n\r\n").arg(closedPort).toLatin1());
        // The proxy answers 502 and then closes the connection.
        QTRY_VERIFY_WITH_TIMEOUT(answer.startsWith("HTTP/1.1 502"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QAbstractSocket::UnconnectedState, 5000);
    }

    void proxyRefusesWhatIsNotAProxyRequest_data()
    {
        QTest::addColumn<QByteArray>("request");
        // Refused requests: an origin-form request, an https URL in absolute form, a CONNECT
        // without a port, and text that is not HTTP at all.
        QTest::newRow("origin-form") << QByteArray("GET /x HTTP/1.1\r\nHost: a\r\n\r\n");
        QTest::newRow("https absolute-form") << QByteArray("GET https://a/x HTTP/1.1\r\n\r\n");
        QTest::newRow("CONNECT without port") << QByteArray("CONNECT 127.0.0.1 HTTP/1.1\r\n\r\n");
        QTest::newRow("garbage") << QByteArray("hello\r\n\r\n");
    }
    void proxyRefusesWhatIsNotAProxyRequest()
    {
        QFETCH(QByteArray, request);
        MiniHttpServer backend([](const auto&) { return MiniHttpServer::Response{}; });
        CoreProcess core;
        QCOMPARE(core.start(backend.url(), kFast), QString());
        LocalSocketChannel channel(core.vpnChannel());
        const qint64 port =
            awaitTask(channel.call(QStringLiteral("browserProxyStart"), startArgs())).toInteger();
        QTcpSocket client;
        QByteArray answer;
        connect(&client, &QTcpSocket::readyRead, &client, [&] { answer += client.readAll(); });
        client.connectToHost(QHostAddress::LocalHost, quint16(port));
        client.write(request);
        // Each of them gets a 400 answer.
        QTRY_VERIFY_WITH_TIMEOUT(answer.startsWith("HTTP/1.1 400"), 5000);
        // None of them reach the backend.
        QVERIFY(backend.requests.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCoreTunnel)
#include "tst_core_tunnel.moc"
