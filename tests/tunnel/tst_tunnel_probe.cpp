// The check that a tunnel carries, against a stand-in for the engine's HTTP socket: what each answer
// of the engine means, and a probe that goes with its owner while it runs.

#include "tunnel_probe.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTest>
#include <QUuid>

namespace {
// The engine's socket: reads the CONNECT, then writes `reply` and, if asked, closes the stream.
class FakeEngineSocket : public QObject {
public:
    FakeEngineSocket(const QByteArray& reply, bool close)
    {
        m_server.listen(QStringLiteral("zembrio-probe-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
        connect(&m_server, &QLocalServer::newConnection, this, [this, reply, close] {
            QLocalSocket* peer = m_server.nextPendingConnection();
            ++accepted;
            connect(peer, &QLocalSocket::readyRead, this,
                    [peer, pending = reply, close, head = QByteArray()]() mutable {
                        head += peer->readAll();
                        if (!head.contains("\r\n\r\n") || pending.isNull())
                            return;
                        peer->write(pending);
                        peer->flush();
                        if (close)
                            peer->disconnectFromServer();
                        pending = QByteArray(); // the HEAD that follows gets nothing more
                    });
        });
    }
    QString name() const { return m_server.fullServerName(); }
    int accepted = 0;

private:
    QLocalServer m_server;
};

struct Outcome {
    int calls = 0;
    bool ok = false;
};
} // namespace

class TestTunnelProbe : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("close");
        QTest::addColumn<bool>("ok");
        QTest::newRow("the target's bytes behind the tunnel")
            << QByteArray("HTTP/1.1 200 Connection established\r\n\r\nHTTP/1.0 400") << false << true;
        // The engine confirms at once and closes an empty stream when the server fails.
        QTest::newRow("an empty stream after the confirmation")
            << QByteArray("HTTP/1.1 200 Connection established\r\n\r\n") << true << false;
        QTest::newRow("the engine refuses")
            << QByteArray("HTTP/1.1 503 Service Unavailable\r\n\r\n") << false << false;
        QTest::newRow("nothing at all") << QByteArray() << false << false;
    }

    void answers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, close);
        QFETCH(bool, ok);
        FakeEngineSocket engine(reply, close);
        Outcome outcome;
        QObject owner;
        TunnelProbe::run(engine.name(), {QStringLiteral("api.zembrio.test"), 443}, 500, &owner,
                         [&outcome](bool probeOk, qint64) {
                             ++outcome.calls;
                             outcome.ok = probeOk;
                         });
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, 5'000);
        QCOMPARE(outcome.ok, ok);
        // Answered once: the probe is gone, so neither its time-out nor the stream answers again.
        QTRY_VERIFY(!owner.findChild<TunnelProbe*>());
        QCOMPARE(outcome.calls, 1);
    }

    // The owner (an engine session) goes while its probe waits on a connected socket: the probe goes
    // with it, quietly, and never answers.
    void goesWithItsOwner()
    {
        FakeEngineSocket engine(QByteArray(), false);
        Outcome outcome;
        auto* owner = new QObject;
        TunnelProbe::run(engine.name(), {QStringLiteral("api.zembrio.test"), 443}, 60'000, owner,
                         [&outcome](bool, qint64) { ++outcome.calls; });
        QTRY_COMPARE(engine.accepted, 1);
        const QPointer<TunnelProbe> probe = owner->findChild<TunnelProbe*>();
        QVERIFY(probe);
        delete owner;
        QVERIFY(!probe);
        QCoreApplication::processEvents();
        QCOMPARE(outcome.calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestTunnelProbe)
#include "tst_tunnel_probe.moc"
