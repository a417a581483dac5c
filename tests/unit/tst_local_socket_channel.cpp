// LocalSocketChannel against a scripted in-test server: what the real core never does on purpose
// (replies out of order, unknown ids, garbage) and the channel's own lifetime rules.
#include "platform/local_socket_channel.h"
#include "platform/native_wire.h"
#include "support/qcoro_test.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace {
using Kind = NativeChannelError::Kind;

// Collects requests per connection; the test decides when and what to answer.
class ScriptedCore : public QObject {
public:
    // Removes any leftover server under the same socket name before listening, so a stale socket
    // from an earlier run cannot stop listen. Each accepted socket is parented to the core, so it
    // is destroyed with it.
    explicit ScriptedCore(const QString& channelName)
    {
        QLocalServer::removeServer(NativeWire::socketNameFor(channelName));
        server.listen(NativeWire::socketNameFor(channelName));
        connect(&server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* s = server.nextPendingConnection()) {
                s->setParent(this);
                connections.append(s);
                // Each connection gets its own decoder, shared into the readyRead handler, so a
                // frame split across reads builds up per connection.
                auto decoder = std::make_shared<NativeWire::FrameDecoder>();
                connect(s, &QLocalSocket::readyRead, this, [this, s, decoder] {
                    decoder->append(s->readAll());
                    QCborMap m;
                    // Drains every complete frame received so far, not just one. With autoAnswer
                    // set, each reply carries the method name as its result, and the tests compare
                    // against that name.
                    while (decoder->next(&m) == NativeWire::FrameDecoder::Status::Message) {
                        requests.append(*NativeWire::parseRequest(m));
                        if (autoAnswer)
                            s->write(NativeWire::encodeFrame(
                                NativeWire::resultMessage(requests.last().id, requests.last().method)));
                    }
                });
            }
        });
    }
    // Writes to the newest connection, so after the channel reconnects the scripted bytes go to
    // the live socket.
    void send(const QByteArray& bytes) { connections.last()->write(bytes); }

    QLocalServer server;
    QList<QLocalSocket*> connections;
    QList<NativeWire::Request> requests;
    bool autoAnswer = false;
};

QString uniqueChannel()
{
    // A fresh id for each channel keeps tests and leftover sockets from sharing a server name.
    return QStringLiteral("zt.unit.") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral("/vpn");
}
} // namespace

class TestLocalSocketChannel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstCallsShareOneConnectionAndRepliesMatchById()
    {
        const QString name = uniqueChannel();
        ScriptedCore core(name);
        LocalSocketChannel channel(name);

        QMap<QString, QString> results;
        // Each call coroutine is kept alive by its Task (a, b, c), and the requests go out without
        // being awaited here. QTRY then runs the event loop until they arrive.
        auto call = [&](QString method) -> QCoro::Task<> {
            results[method] = (co_await channel.call(method)).toString();
        };
        auto a = call(QStringLiteral("a"));
        auto b = call(QStringLiteral("b"));
        auto c = call(QStringLiteral("c"));
        QTRY_COMPARE_WITH_TIMEOUT(core.requests.size(), 3, 5000);
        // All three calls were started before any connection existed, yet only one connection was
        // made, so they wait on a single connect.
        QCOMPARE(core.connections.size(), 1);
        for (const auto& r : core.requests)
            QVERIFY(r.args.isNull()); // no argument travels as null

        // Id 999 matches no request. The channel must ignore it without failing the real calls or
        // dropping the connection, which the last check confirms.
        core.send(NativeWire::encodeFrame(NativeWire::resultMessage(999, QStringLiteral("stray"))));
        // Replies go out in reverse order. Each call still receives its own method plus "!", so
        // replies are matched by id, not by order.
        for (qsizetype i = core.requests.size() - 1; i >= 0; --i) // answer in reverse order
            core.send(NativeWire::encodeFrame(NativeWire::resultMessage(
                core.requests[i].id, core.requests[i].method + QStringLiteral("!"))));
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 3, 5000);
        QCOMPARE(results.value(QStringLiteral("a")), QStringLiteral("a!"));
        QCOMPARE(results.value(QStringLiteral("b")), QStringLiteral("b!"));
        QCOMPARE(results.value(QStringLiteral("c")), QStringLiteral("c!"));
        QVERIFY(channel.isConnected());
    }

    // No core answers: the launcher starts one and the call goes through once it listens; one that
    // cannot start a core leaves the call a missing implementation.
    void aCoreIsStartedWhenNoneAnswers()
    {
        const QString name = uniqueChannel();
        LocalSocketChannel channel(name);
        std::unique_ptr<ScriptedCore> core;
        int launches = 0;
        // The launcher only reports success. The server appears 300 ms later, so the first call
        // must still succeed after the launch while nothing is listening yet.
        channel.setCoreLauncher([&] {
            ++launches;
            // As a real core: listening a moment after it was started.
            QTimer::singleShot(300, [&] {
                core = std::make_unique<ScriptedCore>(name);
                core->autoAnswer = true;
            });
            return true;
        });
        QCOMPARE(awaitTask(channel.call(QStringLiteral("status"))).toString(), QStringLiteral("status"));
        QCOMPARE(launches, 1);
        QCOMPARE(awaitTask(channel.call(QStringLiteral("metrics"))).toString(), QStringLiteral("metrics"));
        // The second call finds the core already listening, so the launcher is not run again.
        QCOMPARE(launches, 1);

        LocalSocketChannel nowhere(uniqueChannel());
        int attempts = 0;
        // A launcher that returns false makes the call fail with MissingImplementation after a
        // single attempt.
        nowhere.setCoreLauncher([&] {
            ++attempts;
            return false;
        });
        std::optional<Kind> failure;
        try {
            awaitTask(nowhere.call(QStringLiteral("status")));
        } catch (const NativeChannelError& e) {
            failure = e.kind;
        }
        QCOMPARE(failure, std::optional<Kind>(Kind::MissingImplementation));
        QCOMPARE(attempts, 1);
    }

    void garbageFromTheCoreFailsCallsInFlightAndTheNextCallReconnects()
    {
        const QString name = uniqueChannel();
        ScriptedCore core(name);
        LocalSocketChannel channel(name);
        std::optional<Kind> failure;
        auto call = [&]() -> QCoro::Task<> {
            try {
                co_await channel.call(QStringLiteral("status"));
            } catch (const NativeChannelError& e) {
                failure = e.kind;
            }
        };
        auto t = call();
        QTRY_COMPARE_WITH_TIMEOUT(core.requests.size(), 1, 5000);
        // Bytes that do not form a valid frame. The channel treats this as a broken connection:
        // the in-flight call fails as Disconnected and the channel drops the socket.
        core.send(QByteArray("\x00\x00\x00\x02\xff\xff", 6));
        QTRY_VERIFY_WITH_TIMEOUT(failure.has_value(), 5000);
        QCOMPARE(*failure, Kind::Disconnected);
        QVERIFY(!channel.isConnected());

        core.autoAnswer = true;
        QCOMPARE(awaitTask(channel.call(QStringLiteral("status"))).toString(), QStringLiteral("status"));
        // A second server-side connection shows the next call opened a new socket rather than
        // reusing the broken one.
        QCOMPARE(core.connections.size(), 2);
    }

    // A wedged core: answers under the wrong id, or begins a frame and never finishes it. The call
    // fails within its time-out (or the much shorter stall time-out) and the next call gets a
    // fresh connection instead of waiting behind the stuck one.
    void wedgedCoreDropsTheConnectionAndTheNextCallReconnects_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("callTimeoutMs");
        QTest::addColumn<int>("failure"); // a Kind
        // A well-formed reply for id 1. The two partial-frame rows are cut from it.
        const QByteArray full = NativeWire::encodeFrame(NativeWire::resultMessage(1, QStringLiteral("up")));
        // The reply names an id nobody asked for, so the real call stays unanswered until its 300
        // ms call time-out ends it as Timeout.
        QTest::newRow("reply under another id")
            << NativeWire::encodeFrame(NativeWire::resultMessage(999, 1)) << 300 << int(Kind::Timeout);
        QTest::newRow("no reply at all") << QByteArray() << 300 << int(Kind::Timeout);
        // With a 60 s call time-out, only the 200 ms stall time-out can end these rows in time. A
        // frame left unfinished fails as Disconnected, not Timeout.
        QTest::newRow("frame stops half-way")
            << full.left(full.size() - 2) << 60'000 << int(Kind::Disconnected);
        QTest::newRow("header only") << full.left(3) << 60'000 << int(Kind::Disconnected);
    }
    void wedgedCoreDropsTheConnectionAndTheNextCallReconnects()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, callTimeoutMs);
        QFETCH(int, failure);
        const QString name = uniqueChannel();
        ScriptedCore core(name);
        // The arguments are the name, then the call time-out, connect time-out and stall time-out
        // in milliseconds.
        LocalSocketChannel channel(name, callTimeoutMs, LocalSocketChannel::defaultConnectTimeoutMs,
                                   /*stallTimeoutMs=*/200);
        std::optional<Kind> first;
        auto call = [&](std::optional<Kind>& outcome) -> QCoro::Task<> {
            try {
                co_await channel.call(QStringLiteral("status"));
            } catch (const NativeChannelError& e) {
                outcome = e.kind;
            }
        };
        auto a = call(first);
        QTRY_COMPARE_WITH_TIMEOUT(core.requests.size(), 1, 5000);
        if (!answer.isEmpty())
            core.send(answer);
        QTRY_VERIFY_WITH_TIMEOUT(first.has_value(), 5000);
        QCOMPARE(int(*first), failure);
        QVERIFY(!channel.isConnected());
        // The failed call must also leave no entry in the channel's pending set.
        QCOMPARE(channel.pendingCount(), 0);

        // The core behaves again: the next call is answered over a new connection.
        core.autoAnswer = true;
        QCOMPARE(awaitTask(channel.call(QStringLiteral("metrics"))).toString(), QStringLiteral("metrics"));
        QCOMPARE(core.connections.size(), 2);
    }

    // Calls waiting behind a timed-out one fail at once rather than waiting out their own time.
    void callsBehindATimedOutOneFailAsDisconnected()
    {
        const QString name = uniqueChannel();
        ScriptedCore core(name);
        // Only the call time-out is shortened. The connect and stall time-outs keep their
        // defaults.
        LocalSocketChannel channel(name, /*callTimeoutMs=*/300);
        std::optional<Kind> first;
        std::optional<Kind> later;
        auto call = [&](std::optional<Kind>& outcome) -> QCoro::Task<> {
            try {
                co_await channel.call(QStringLiteral("status"));
            } catch (const NativeChannelError& e) {
                outcome = e.kind;
            }
        };
        auto a = call(first);
        QTRY_COMPARE_WITH_TIMEOUT(core.requests.size(), 1, 5000);
        // The second call starts only after the first request has reached the core, so it waits
        // behind the first on the same connection.
        auto b = call(later);
        QTRY_VERIFY_WITH_TIMEOUT(first.has_value() && later.has_value(), 5000);
        QCOMPARE(*first, Kind::Timeout);
        QCOMPARE(*later, Kind::Disconnected);
    }

    void destroyingTheChannelFailsPendingCallsLater()
    {
        const QString name = uniqueChannel();
        ScriptedCore core(name);
        auto channel = std::make_unique<LocalSocketChannel>(name);
        std::optional<Kind> failure;
        auto call = [&]() -> QCoro::Task<> {
            try {
                co_await channel->call(QStringLiteral("status"));
            } catch (const NativeChannelError& e) {
                failure = e.kind;
            }
        };
        auto t = call();
        QTRY_COMPARE_WITH_TIMEOUT(core.requests.size(), 1, 5000);
        // Destroys the channel while the first request is still unanswered.
        channel.reset();
        QVERIFY(!failure); // not from inside the destructor
        QTRY_VERIFY_WITH_TIMEOUT(failure.has_value(), 5000);
        QCOMPARE(*failure, Kind::Disconnected);
    }

    void argumentMustBeAMapOrNothing()
    {
        LocalSocketChannel channel(uniqueChannel());
        try {
            // A plain integer is neither a map nor null. The NativeChannelError handler comes
            // first, so only an error of another ZembrioError type counts as a pass.
            awaitTask(channel.call(QStringLiteral("status"), QCborValue(5)));
            QFAIL("expected a failure");
        } catch (const NativeChannelError&) {
            QFAIL("an encoding fault is not a channel failure");
        } catch (const ZembrioError&) {
        }
    }
};

QTEST_GUILESS_MAIN(TestLocalSocketChannel)
#include "tst_local_socket_channel.moc"
