// The client's own HTTPS requests read a bounded body: a server that sends more than a reply could
// need fails the request instead of filling memory.

#include "platform/direct_http.h"
#include "support/qcoro_test.h"

#include <QHttpServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

class TestDirectHttp : public QObject {
    Q_OBJECT

    QHttpServer server;
    quint16 port = 0;
    QByteArray body;

    QUrl url(const char* path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
    }

private Q_SLOTS:
    void initTestCase()
    {
        server.route(QStringLiteral("/body"),
                     [this] { return QHttpServerResponse("application/json", body); });
        port = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
    }

    void bodyIsCapped_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("small") << qint64(20) << true;
        QTest::newRow("at the cap") << DirectHttp::maxBodyBytes << true;
        QTest::newRow("one byte over") << DirectHttp::maxBodyBytes + 1 << false;
        QTest::newRow("far over") << 8 * DirectHttp::maxBodyBytes << false;
    }
    void bodyIsCapped()
    {
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        body = QByteArray(size, 'x');
        for (const bool viaPost : {false, true}) {
            auto request = viaPost ? DirectHttp::post(url("/body"), "{}", {}, 10'000)
                                   : DirectHttp::get(url("/body"), 10'000);
            if (accepted) {
                const DirectHttpResponse reply = awaitTask(std::move(request));
                QCOMPARE(reply.statusCode, 200);
                QCOMPARE(reply.body.size(), size);
            } else {
                QVERIFY_THROWS_EXCEPTION(HttpsError, awaitTask(std::move(request)));
            }
        }
    }

    // No length announced, the body streamed until the connection closes: cut off all the same.
    void unannouncedBodyIsCapped()
    {
        QTcpServer raw;
        QVERIFY(raw.listen(QHostAddress::LocalHost, 0));
        connect(&raw, &QTcpServer::newConnection, this, [&raw] {
            QTcpSocket* s = raw.nextPendingConnection();
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
            s->write(QByteArray(3 * DirectHttp::maxBodyBytes, 'y'));
            s->disconnectFromHost();
        });
        QVERIFY_THROWS_EXCEPTION(
            HttpsError, awaitTask(DirectHttp::get(
                            QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(raw.serverPort())), 10'000)));
    }
};

QTEST_GUILESS_MAIN(TestDirectHttp)
#include "tst_direct_http.moc"
