// LocalSocketChannel against the real zembrio-core process: framing, overlap, failures, reconnects,
// and the httpRequest transport.
#include "core_harness.h"

#include "platform/local_socket_channel.h"
#include "platform/native_wire.h"
#include "support/qcoro_test.h"

#include <QCborArray>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QtEndian>
#include <QTest>

namespace {
using Kind = NativeChannelError::Kind;

// Gives back the error of a call expected to fail. If the call succeeds, qFatal aborts the whole
// run and prints the value it got.
NativeChannelError failureOf(QCoro::Task<QCborValue>&& task, int timeoutMs = 10'000)
{
    try {
        const QCborValue v = awaitTask(std::move(task), timeoutMs);
        qFatal("expected the call to fail, got %s", qPrintable(v.toDiagnosticNotation()));
    } catch (const NativeChannelError& e) {
        return e;
    }
}

// A minimal httpRequest record with an empty body. groups is JSON text, and "[]" means no server
// group list.
QCborMap httpRecord(const QString& method, const QString& path, const QString& groups = QStringLiteral("[]"))
{
    return QCborMap{{QStringLiteral("method"), method},
                    {QStringLiteral("path"), path},
                    {QStringLiteral("body"), QByteArray()},
                    {QStringLiteral("serverGroups"), groups},
                    {QStringLiteral("vlessCarrier"), QStringLiteral("http2")}};
}

// A reply is a byte string whose first two bytes are the big-endian status and whose rest is the
// body, so bytes 0x01 0x94 give 404. A null or non-byte value reads as empty, which gives -1.
int statusOf(const QCborValue& envelope)
{
    const QByteArray b = envelope.toByteArray();
    return b.size() < 2 ? -1 : qFromBigEndian<quint16>(b.constData());
}

QByteArray bodyOf(const QCborValue& envelope)
{
    return envelope.toByteArray().mid(2);
}

// The slow path answers after 400 ms and the missing path with 404. Any other request echoes
// method, target and body separated by spaces, so an empty body leaves a trailing space.
MiniHttpServer::Response echoPath(const MiniHttpServer::Request& r)
{
    if (r.target.startsWith("/api/v1/slow"))
        return {200, "slow", 400};
    if (r.target.startsWith("/api/v1/missing"))
        return {404, R"({"error":"not_found"})"};
    return {200, r.method + ' ' + r.target + ' ' + r.body};
}
} // namespace

class TestCoreChannel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Skips every test in the suite when no core binary is given.
        if (CoreProcess::binary().isEmpty())
            QSKIP("ZEMBRIO_CORE not set");
    }

    void noCoreListeningIsMissingImplementation()
    {
        // A random prefix with no core behind it, so nothing listens on that name.
        LocalSocketChannel channel(QStringLiteral("zt.absent.") + QUuid::createUuid().toString(QUuid::Id128) +
                                   QStringLiteral("/vpn"));
        QElapsedTimer t;
        t.start();
        QCOMPARE(failureOf(channel.call(QStringLiteral("status"))).kind, Kind::MissingImplementation);
        QVERIFY2(t.elapsed() < 3000, "must not wait for a core that is not there");
        // and it keeps saying so (no stuck "connecting" state)
        QCOMPARE(failureOf(channel.call(QStringLiteral("status"))).kind, Kind::MissingImplementation);
    }

    // Replies come back in the backend's order, not the call order; each reaches its own caller.
    void overlappingCallsMatchRepliesById()
    {
        MiniHttpServer backend(echoPath);
        CoreProcess core;
        QCOMPARE(core.start(backend.url()), QString());
        LocalSocketChannel channel(core.vpnChannel());

        QStringList finished;
        QCborValue slowResult, fastResult, status;
        auto slowCall = [&]() -> QCoro::Task<> {
            slowResult =
                co_await channel.call(QStringLiteral("httpRequest"),
                                      httpRecord(QStringLiteral("GET"), QStringLiteral("/api/v1/slow")));
            finished << QStringLiteral("slow");
        };
        auto fastCall = [&]() -> QCoro::Task<> {
            fastResult =
                co_await channel.call(QStringLiteral("httpRequest"),
                                      httpRecord(QStringLiteral("GET"), QStringLiteral("/api/v1/fast?q=1")));
            finished << QStringLiteral("fast");
        };
        auto statusCall = [&]() -> QCoro::Task<> {
            status = co_await channel.call(QStringLiteral("status"));
            finished << QStringLiteral("status");
        };
        // All three calls are started before any is awaited, so they are in flight together; the
        // awaits in sequence only collect the results.
        auto all = [&]() -> QCoro::Task<bool> {
            auto a = slowCall();
            auto b = fastCall();
            auto c = statusCall();
            co_await a;
            co_await b;
            co_await c;
            co_return true;
        };
        QVERIFY(awaitTask(all()));
        // The slow call was started first, but its 400 ms backend delay makes it finish last.
        QCOMPARE(finished.last(), QStringLiteral("slow"));
        QCOMPARE(bodyOf(slowResult), QByteArray("slow"));
        QCOMPARE(bodyOf(fastResult), QByteArray("GET /api/v1/fast?q=1 "));
        QCOMPARE(status.toString(), QStringLiteral("disconnected"));
    }

    void platformErrorCarriesCodeAndMessage()
    {
        MiniHttpServer backend(echoPath);
        CoreProcess core;
        // The fault spec names the method, then error, the code and the message, separated by
        // colons; the checks below show how the core splits it.
        QCOMPARE(core.start(backend.url(), {QStringLiteral("--fault"),
                                            QStringLiteral("toggle=error:mac_app_not_installed:install it")}),
                 QString());
        LocalSocketChannel channel(core.vpnChannel());
        const auto e = failureOf(channel.call(QStringLiteral("toggle"), QCborMap{}));
        QCOMPARE(e.kind, Kind::Platform);
        QCOMPARE(e.code, QStringLiteral("mac_app_not_installed"));
        QCOMPARE(e.message, QStringLiteral("install it"));
        QCOMPARE(e.toString(), QStringLiteral("PlatformException(mac_app_not_installed, install it)"));
    }

    // Faults set at run time through `_control`: null, hang (time-out), drop (then reconnect), clear.
    void controlledFaults()
    {
        MiniHttpServer backend(echoPath);
        CoreProcess core;
        QCOMPARE(core.start(backend.url()), QString());
        // A 300 ms call time-out, so the hang fault fails quickly.
        LocalSocketChannel channel(core.vpnChannel(), /*callTimeoutMs=*/300);
        auto control = [&](const QString& method, const QString& fault) {
            return awaitTask(
                channel.call(QStringLiteral("_control"),
                             QCborMap{{QStringLiteral("method"), method}, {QStringLiteral("fault"), fault}}));
        };

        QVERIFY(control(QStringLiteral("status"), QStringLiteral("null")).toBool());
        // The null fault makes the call succeed with a null value rather than fail.
        QVERIFY(awaitTask(channel.call(QStringLiteral("status"))).isNull());

        QVERIFY(control(QStringLiteral("status"), QStringLiteral("hang")).toBool());
        QCOMPARE(failureOf(channel.call(QStringLiteral("status"))).kind, Kind::Timeout);
        // a time-out drops the connection; the next call is answered over a new one
        QVERIFY(!channel.isConnected());
        // The metrics reply is a map, which shows that the new connection works.
        QVERIFY(awaitTask(channel.call(QStringLiteral("metrics"))).isMap());

        QVERIFY(control(QStringLiteral("status"), QStringLiteral("drop")).toBool());
        // The drop fault closes the connection with the call in flight, which surfaces as
        // Disconnected.
        QCOMPARE(failureOf(channel.call(QStringLiteral("status"))).kind, Kind::Disconnected);
        QVERIFY(!channel.isConnected());
        // the next call reconnects
        QVERIFY(control(QStringLiteral("status"), QStringLiteral("clear")).toBool());
        // After clear, status gets its normal answer again over a fresh connection.
        QCOMPARE(awaitTask(channel.call(QStringLiteral("status"))).toString(),
                 QStringLiteral("disconnected"));
        // No call is left waiting after time-outs, drops and reconnects.
        QCOMPARE(channel.pendingCount(), 0);
    }

    // Killing the core fails every call in flight; a new core on the same name is found by the next call.
    void coreKilledMidCallThenRestarted()
    {
        MiniHttpServer backend(echoPath);
        // An explicit prefix, so a restarted core can be given the same name.
        const QString prefix = QStringLiteral("zt.") + QUuid::createUuid().toString(QUuid::Id128);
        auto core = std::make_unique<CoreProcess>(prefix);
        // With status hanging from the start, both calls below stay pending until the core dies.
        QCOMPARE(core->start(backend.url(), {QStringLiteral("--fault"), QStringLiteral("status=hang")}),
                 QString());
        LocalSocketChannel channel(core->vpnChannel());

        std::optional<Kind> first, second;
        auto hung = [&](std::optional<Kind>* out) -> QCoro::Task<> {
            try {
                co_await channel.call(QStringLiteral("status"));
            } catch (const NativeChannelError& e) {
                *out = e.kind;
            }
        };
        // Both calls start here and suspend inside call. The tasks are held in a and b so they
        // stay alive until the kill resumes them.
        auto a = hung(&first);
        auto b = hung(&second);
        QTRY_COMPARE_WITH_TIMEOUT(channel.pendingCount(), 2, 5000);
        // Kills the process directly, without waiting; the core->kill() below then only waits for
        // it to finish.
        core->process().kill();
        QTRY_VERIFY_WITH_TIMEOUT(first.has_value() && second.has_value(), 5000);
        QCOMPARE(*first, Kind::Disconnected);
        QCOMPARE(*second, Kind::Disconnected);
        core->kill();

        // With no process behind the name the failure is MissingImplementation, not Disconnected.
        QCOMPARE(failureOf(channel.call(QStringLiteral("status"))).kind, Kind::MissingImplementation);
        core = std::make_unique<CoreProcess>(prefix); // the dead core's socket file is taken over
        QCOMPARE(core->start(backend.url()), QString());
        QCOMPARE(awaitTask(channel.call(QStringLiteral("status"))).toString(),
                 QStringLiteral("disconnected"));
    }

    void malformedFrameClosesOnlyThatConnection_data()
    {
        QTest::addColumn<QByteArray>("garbage");
        // Wraps a body in a four-byte big-endian length prefix, so a three-byte body is preceded
        // by a length of 3.
        auto frame = [](const QByteArray& body) {
            QByteArray f(4, Qt::Uninitialized);
            qToBigEndian<quint32>(quint32(body.size()), f.data());
            return f + body;
        };
        // Only the four-byte length header is sent, with no body, so the core must close on the
        // length alone rather than wait for the bytes.
        QTest::newRow("length over 16 MiB") << QByteArray("\x01\x00\x00\x01", 4);
        QTest::newRow("not CBOR") << frame("\xff\xfe\xfd");
        // This row and the two below are valid CBOR of the wrong shape.
        QTest::newRow("not a map") << frame(QCborArray{1, 2, 3}.toCborValue().toCbor());
        QTest::newRow("no id") << frame(
            QCborMap{{QStringLiteral("method"), QStringLiteral("status")}}.toCborValue().toCbor());
        QTest::newRow("no method") << frame(QCborMap{{QStringLiteral("id"), 1}}.toCborValue().toCbor());
    }
    void malformedFrameClosesOnlyThatConnection()
    {
        QFETCH(QByteArray, garbage);
        MiniHttpServer backend(echoPath);
        CoreProcess core;
        QCOMPARE(core.start(backend.url()), QString());
        LocalSocketChannel channel(core.vpnChannel());
        // The first call sets up the well-behaved connection before the raw client sends garbage.
        QCOMPARE(awaitTask(channel.call(QStringLiteral("status"))).toString(),
                 QStringLiteral("disconnected"));

        QLocalSocket raw;
        // A second client on the same socket name, speaking no protocol.
        raw.connectToServer(NativeWire::socketNameFor(core.vpnChannel()));
        QVERIFY(raw.waitForConnected(3000));
        raw.write(garbage);
        QTRY_COMPARE_WITH_TIMEOUT(raw.state(), QLocalSocket::UnconnectedState, 5000);

        // The well-behaved client keeps its connection and its answers.
        QVERIFY(channel.isConnected());
        QCOMPARE(awaitTask(channel.call(QStringLiteral("status"))).toString(),
                 QStringLiteral("disconnected"));
        QVERIFY(channel.isConnected());
        // The core process survives the bad frame.
        QCOMPARE(core.process().state(), QProcess::Running);
    }

    void httpRequestForwardsAndWrapsStatus()
    {
        MiniHttpServer backend(echoPath);
        CoreProcess core;
        QCOMPARE(core.start(backend.url()), QString());
        LocalSocketChannel channel(core.vpnChannel());

        QCborMap record = httpRecord(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"));
        record.insert(QStringLiteral("body"), QByteArray(R"({"a":1})"));
        // The header names are mixed case. The backend stores them in lower case, which is why
        // they are looked up in lower case below.
        record.insert(QStringLiteral("headers"),
                      QCborMap{{QStringLiteral("Authorization"), QStringLiteral("Bearer t")},
                               {QStringLiteral("Content-Type"), QStringLiteral("application/json")}});
        const QCborValue ok = awaitTask(channel.call(QStringLiteral("httpRequest"), record));
        QCOMPARE(statusOf(ok), 200);
        QCOMPARE(bodyOf(ok), QByteArray(R"(POST /api/v1/auth/login {"a":1})"));
        const auto& seen = backend.requests.last();
        QCOMPARE(seen.headers.value("authorization"), QByteArray("Bearer t"));
        QCOMPARE(seen.headers.value("content-type"), QByteArray("application/json"));

        // Any status is a reply; only a missing reply is null.
        const QCborValue notFound =
            awaitTask(channel.call(QStringLiteral("httpRequest"),
                                   httpRecord(QStringLiteral("GET"), QStringLiteral("/api/v1/missing"))));
        // A 404 is still a non-null reply that carries its status and body.
        QCOMPARE(statusOf(notFound), 404);
        QCOMPARE(bodyOf(notFound), QByteArray(R"({"error":"not_found"})"));
    }

    // The per-group reachability probe: a list whose every group is marked unreachable gets no reply.
    void httpRequestServerGroupOverride_data()
    {
        // groups is JSON text, and a group with dev_unreachable true counts as unreachable. An
        // unanswered call yields null, and the backend receives nothing.
        QTest::addColumn<QString>("groups");
        QTest::addColumn<bool>("answered");
        QTest::newRow("no list") << QStringLiteral("[]") << true;
        QTest::newRow("one reachable group") << QStringLiteral(R"([{"name":"a"}])") << true;
        QTest::newRow("one unreachable group")
            << QStringLiteral(R"([{"name":"a","dev_unreachable":true}])") << false;
        QTest::newRow("all unreachable")
            << QStringLiteral(R"([{"dev_unreachable":true},{"dev_unreachable":true}])") << false;
        QTest::newRow("one of two reachable")
            << QStringLiteral(R"([{"dev_unreachable":true},{"name":"b"}])") << true;
        QTest::newRow("flag false") << QStringLiteral(R"([{"dev_unreachable":false}])") << true;
        // Text that is not JSON does not block the request.
        QTest::newRow("not JSON") << QStringLiteral("garbage") << true;
    }
    void httpRequestServerGroupOverride()
    {
        QFETCH(QString, groups);
        QFETCH(bool, answered);
        MiniHttpServer backend(echoPath);
        CoreProcess core;
        QCOMPARE(core.start(backend.url()), QString());
        LocalSocketChannel channel(core.vpnChannel());
        const QCborValue result = awaitTask(
            channel.call(QStringLiteral("httpRequest"),
                         httpRecord(QStringLiteral("GET"), QStringLiteral("/api/v1/probe"), groups)));
        // Answered rows also reach the backend exactly once; unanswered rows never reach it.
        QCOMPARE(!result.isNull(), answered);
        QCOMPARE(backend.requests.size(), answered ? 1 : 0);
        if (answered)
            QCOMPARE(statusOf(result), 200);
    }

    void httpRequestToUnreachableBackendIsNull()
    {
        quint16 closedPort;
        {
            // The server is closed at the end of this block, leaving a port with nothing listening
            // on it.
            QTcpServer s;
            s.listen(QHostAddress::LocalHost, 0);
            closedPort = s.serverPort();
        }
        CoreProcess core;
        QCOMPARE(core.start(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)), QString());
        LocalSocketChannel channel(core.vpnChannel());
        // An unreachable backend gives a null result, not an error.
        QVERIFY(awaitTask(channel.call(QStringLiteral("httpRequest"),
                                       httpRecord(QStringLiteral("GET"), QStringLiteral("/api/v1/x"))))
                    .isNull());
    }

    // The client names only a path; it cannot steer the core to another host or smuggle headers.
    void httpRequestRejectsUnsafeRecords_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("headerValue");
        QTest::newRow("absolute URL") << QStringLiteral("http://evil.example/api") << QString();
        QTest::newRow("scheme-relative") << QStringLiteral("//evil.example/api") << QString();
        QTest::newRow("userinfo trick") << QStringLiteral("@evil.example/api") << QString();
        QTest::newRow("line break in path") << QStringLiteral("/api/v1/x\r\nX-Evil: 1") << QString();
        QTest::newRow("line break in header")
            << QStringLiteral("/api/v1/x") << QStringLiteral("a\r\nX-Evil: 1");
    }
    void httpRequestRejectsUnsafeRecords()
    {
        QFETCH(QString, path);
        QFETCH(QString, headerValue);
        MiniHttpServer backend(echoPath);
        CoreProcess core;
        QCOMPARE(core.start(backend.url()), QString());
        LocalSocketChannel channel(core.vpnChannel());
        QCborMap record = httpRecord(QStringLiteral("GET"), path);
        // A header is added only when a value is given, so the first four rows test the path
        // alone.
        if (!headerValue.isEmpty())
            record.insert(QStringLiteral("headers"), QCborMap{{QStringLiteral("X-A"), headerValue}});
        const auto e = failureOf(channel.call(QStringLiteral("httpRequest"), record));
        // The record is rejected with invalid_request, and the backend never receives a request.
        QCOMPARE(e.kind, Kind::Platform);
        QCOMPARE(e.code, QStringLiteral("invalid_request"));
        QVERIFY(backend.requests.isEmpty());
    }

    void coreRefusesPlainHttpToARemoteBackend()
    {
        CoreProcess core;
        // start() fails because the core exits before its ready line, here with exit code 2, when
        // the backend is plain HTTP to a remote host.
        QVERIFY(!core.start(QStringLiteral("http://example.com")).isEmpty());
        QCOMPARE(core.process().exitCode(), 2);
    }

    void sigtermStopsCleanlyAndFreesTheName()
    {
        MiniHttpServer backend(echoPath);
        const QString prefix = QStringLiteral("zt.") + QUuid::createUuid().toString(QUuid::Id128);
        {
            CoreProcess core(prefix);
            QCOMPARE(core.start(backend.url()), QString());
            // A second core on the same name is refused while the first one lives.
            CoreProcess twin(prefix);
            // A second core on the name of a live one does not get ready.
            QVERIFY(!twin.start(backend.url()).isEmpty());
            // SIGTERM must give a normal exit with code 0.
            QCOMPARE(core.terminate(), 0);
        }
        LocalSocketChannel channel(prefix + QStringLiteral("/vpn"));
        // After the clean stop nothing serves the name, so the call fails as
        // MissingImplementation.
        QCOMPARE(failureOf(channel.call(QStringLiteral("status"))).kind, Kind::MissingImplementation);
        CoreProcess again(prefix);
        QCOMPARE(again.start(backend.url()), QString());
        // A new core on the same prefix gets ready and is reached by the same channel, which shows
        // the name was freed.
        QCOMPARE(awaitTask(channel.call(QStringLiteral("status"))).toString(),
                 QStringLiteral("disconnected"));
    }
};

QTEST_GUILESS_MAIN(TestCoreChannel)
#include "tst_core_channel.moc"
