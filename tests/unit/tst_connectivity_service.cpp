/*
 * Tests ConnectivityService's two reachability probes against a FakeNativeChannel and real local
 * sockets. The backend probe sends requests through the core, one server-group text at a time, and
 * the tests rebuild the order of groups it tried from the calls the fake recorded. The direct-web
 * probe never uses the core; it fetches the URL held in the current BuildSettings. Each direct-web
 * test therefore installs its own settings, and init puts the compiled ones back before the next
 * test. Local servers listen on port 0, so the system picks a free port.
 */
#include "base/build_settings.h"
#include "services/app_state.h"
#include "services/connectivity_service.h"
#include "support/fake_native_channel.h"
#include "support/qcoro_test.h"

#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {
const QString probePath = QStringLiteral("/api/v1/health");

// Finds a port that nothing listens on by binding a temporary server to port 0. The server is
// destroyed on return, which closes it, so a connection to the returned port is refused unless
// another process takes it in the meantime.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
} // namespace

class TestConnectivityService : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeNativeChannel> core;

    // Builds a service whose group list is the fixed list given here, captured by value. An empty
    // directGet is passed through unchanged, so the service falls back to whatever its own default
    // is.
    ConnectivityService serviceWith(const QStringList& groups, ConnectivityService::DirectGet directGet = {})
    {
        return ConnectivityService(
            HTTPClient(core, 1), [groups] { return groups; }, probePath, std::move(directGet));
    }

    // Reads back the serverGroups argument of every httpRequest call in call order, duplicates
    // included. That is how the retry pattern is seen.
    QStringList probedGroups() const
    {
        QStringList groups;
        for (const auto& call : core->callsOf(QStringLiteral("httpRequest")))
            groups << call.args.toMap().value(QStringLiteral("serverGroups")).toString();
        return groups;
    }

private Q_SLOTS:
    // Each test starts with a fresh fake core that has no recorded calls or handlers. The compiled
    // build settings are restored because the direct-web tests overwrite the probe URL globally.
    void init()
    {
        AppState::instance().reset();
        core = std::make_shared<FakeNativeChannel>();
        BuildSettings::setCurrent(BuildSettings::compiled());
    }

    // Each group answers as its behaviour says: "fail" (no reply: missing core), "short" (a reply too
    // short to read, which still proves something answered) or an HTTP status.
    void backendReachable_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("behaviour");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QStringList>("probed");

        // An empty list makes no request at all and reports unreachable.
        QTest::newRow("no texts at all") << QStringList{} << QStringList{} << false << QStringList{};
        QTest::newRow("empty list probes once with []")
            << QStringList{"[]"} << QStringList{"200"} << true << QStringList{"[]"};
        // Each failing group is asked twice before the probe moves on: [a] twice, [b] twice, then
        // [c] once. Because 503 is a reply, it counts as reachable and ends the search.
        QTest::newRow("only the last of three answers, with 503")
            << QStringList{"[a]", "[b]", "[c]"} << QStringList{"fail", "fail", "503"} << true
            << QStringList{"[a]", "[a]", "[b]", "[b]", "[c]"};
        // The first reply of any status, here 401, stops the probe, so the groups after it are
        // never sent.
        QTest::newRow("first answers, others never tried")
            << QStringList{"[a]", "[b]", "[c]"} << QStringList{"401", "fail", "fail"} << true
            << QStringList{"[a]"};
        QTest::newRow("every group fails, each twice")
            << QStringList{"[a]", "[b]"} << QStringList{"fail", "fail"} << false
            << QStringList{"[a]", "[a]", "[b]", "[b]"};
        // A one-byte reply cannot be read as an envelope, but it still ends the search with a
        // reachable result, so [b] is never asked.
        QTest::newRow("unreadable reply counts as reachable")
            << QStringList{"[a]", "[b]"} << QStringList{"short", "fail"} << true << QStringList{"[a]"};
    }
    void backendReachable()
    {
        QFETCH(QStringList, groups);
        QFETCH(QStringList, behaviour);
        QFETCH(bool, reachable);
        QFETCH(QStringList, probed);

        // The handler finds the behaviour for a call from the position of its serverGroups text in
        // groups. A group text missing from the list would make indexOf return -1, so every row's
        // probed groups must also appear in its groups.
        core->setHandler([groups, behaviour](QString, QCborValue args) -> QCoro::Task<QCborValue> {
            const QCborMap record = args.toMap();
            const QString what =
                behaviour.at(groups.indexOf(record.value(QStringLiteral("serverGroups")).toString()));
            // Throwing from the coroutine turns the call into a core error. That is the "no reply"
            // case, and it triggers the retry.
            if (what == QLatin1String("fail"))
                throw NativeChannelError(NativeChannelError::Kind::MissingImplementation);
            if (what == QLatin1String("short"))
                co_return QCborValue(QByteArray(1, '\x01'));
            co_return QCborValue(envelope(what.toInt()));
        });
        auto service = serviceWith(groups);
        QCOMPARE(awaitTask(service.isBackendReachable()), reachable);
        QCOMPARE(probedGroups(), probed);
        // Beyond the group order, every request must be a GET to the health path.
        for (const auto& call : core->callsOf(QStringLiteral("httpRequest"))) {
            QCOMPARE(call.args.toMap().value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
            QCOMPARE(call.args.toMap().value(QStringLiteral("path")).toString(), probePath);
        }
    }

    void directWebAnyStatusIsReachable()
    {
        QHttpServer web;
        // Answers every request with 503. Any HTTP reply, even an error status, must count as
        // reachable.
        web.route("/",
                  [] { return QHttpServerResponse(QHttpServerResponder::StatusCode::ServiceUnavailable); });
        const quint16 port = web.listen(QHostAddress::LocalHost, 0);
        // listen returns 0 when it fails to bind, so this check separates a broken setup from a
        // probe failure.
        QVERIFY(port != 0);
        BuildSettings settings = BuildSettings::compiled();
        settings.directWebProbeUrl = QStringLiteral("http://127.0.0.1:%1/").arg(port);
        BuildSettings::setCurrent(settings);

        auto service = serviceWith({});
        QVERIFY(awaitTask(service.isDirectWebReachable()));
        QCOMPARE(core->calls().size(), 0); // never through the core
    }

    void directWebRefusedIsUnreachable()
    {
        BuildSettings settings = BuildSettings::compiled();
        // A refused connection gets no HTTP status at all, so the probe reports unreachable.
        settings.directWebProbeUrl = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
        BuildSettings::setCurrent(settings);
        auto service = serviceWith({});
        QVERIFY(!awaitTask(service.isDirectWebReachable()));
    }

    void directWebSilentServerHitsTheLimit()
    {
        // Accepts the connection and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket*> held;
        // The accepted sockets are kept so the connections stay open without an answer. They are
        // children of the server and are freed with it.
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (auto* s = silent.nextPendingConnection())
                held << s;
        });
        BuildSettings settings = BuildSettings::compiled();
        settings.directWebProbeUrl = QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort());
        BuildSettings::setCurrent(settings);

        // Passes 200 to the default direct getter. The elapsed-time bounds below check that the
        // probe gives up near that limit, with slack for timer granularity, rather than waiting on
        // the silent peer for seconds.
        auto service = serviceWith({}, ConnectivityService::defaultDirectGet(200));
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!awaitTask(service.isDirectWebReachable()));
        QVERIFY(elapsed.elapsed() >= 150);
        QVERIFY(elapsed.elapsed() < 5000);
    }
};

// No GUI objects are used, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TestConnectivityService)
#include "tst_connectivity_service.moc"
