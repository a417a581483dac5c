// The system-wide tunnel end to end, inside network namespaces made for each test: the real core asks
// the real helper, which runs Debian's engine and installs its rules in the client namespace, and a
// real VLESS server carries the traffic to targets in the server namespace. What it shows: TCP and DNS
// from the client namespace reach the targets only through the tunnel on both carriers, switching
// off leaves the namespace exactly as it was, a dead engine fails closed and comes back, the speed
// limit holds, a failed start leaves nothing behind, a helper that starts after a crash removes what
// was left, and callers outside the group or with malformed requests are refused without effect.
//
// Without the rights to make namespaces the whole suite is skipped with one line (QSKIP, exit code 77).

#include "../realcore/test_channel.h"
#include "tunnel_world.h"

#include <QCborMap>
#include <QTest>

namespace {
const QString kHttp2 = QStringLiteral("http2");
const QString kQuic = QStringLiteral("quic");

using Outcome = TestChannel::Reply;

Outcome call(TestChannel& channel, const QString& method, const QCborMap& args = {}, int timeoutMs = 60'000)
{
    Outcome out = channel.call(method, args, timeoutMs);
    if (!out.answered)
        out.errorCode = QStringLiteral("no answer");
    return out;
}

QCborMap credential(const QString& id, const QString& groups, const QString& carrier, int limitKbps = 0)
{
    return QCborMap{{QStringLiteral("uuidHex"), id},
                    {QStringLiteral("serverGroups"), groups},
                    {QStringLiteral("speedLimitKbps"), limitKbps},
                    {QStringLiteral("authToken"), QCborValue(QCborValue::Null)},
                    {QStringLiteral("vlessCarrier"), carrier}};
}

QString stateOf(TestChannel& channel)
{
    return call(channel, QStringLiteral("status")).value.toString();
}
} // namespace

class TestTunnelNetns : public QObject {
    Q_OBJECT

    std::unique_ptr<TunnelWorld> world;
    QString before; // the client namespace as it was before the tunnel

    // A world with the VLESS server, the helper and the core running.
    QString startAll()
    {
        world = std::make_unique<TunnelWorld>();
        QString error = world->error();
        if (error.isEmpty())
            error = world->startServer();
        if (error.isEmpty())
            error = world->startHelper();
        if (error.isEmpty())
            error = world->startCore();
        if (error.isEmpty())
            before = world->net.clientSnapshot();
        return error;
    }

    // The lines in which the client namespace differs from how it was; empty when it does not.
    QString changedSince(const QString& then) const
    {
        const QStringList was = then.split(QLatin1Char('\n'));
        const QStringList now = world->net.clientSnapshot().split(QLatin1Char('\n'));
        QStringList diff;
        for (const QString& line : now)
            if (!was.contains(line))
                diff << QStringLiteral("+ ") + line;
        for (const QString& line : was)
            if (!now.contains(line))
                diff << QStringLiteral("- ") + line;
        return diff.join(QLatin1Char('\n'));
    }

    QString toggleOn(TestChannel& channel, const QString& carrier, int limitKbps = 0)
    {
        const Outcome on = call(channel, QStringLiteral("toggle"),
                                credential(world->identities()[0], world->groups(), carrier, limitKbps));
        return on.errorCode.isEmpty() ? on.value.toString()
                                      : on.errorCode + QStringLiteral(": ") + on.errorMessage;
    }

    // Everything the client namespace sent reached the targets from the VLESS server's side.
    bool onlyThroughTunnel() const
    {
        for (const TunnelTargets::Seen& seen : world->targets.seen)
            if (seen.peer == NetnsPair::clientAddress || seen.peer.startsWith(QLatin1String("fd77::2")))
                return false;
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString& why = NetnsPair::skipReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
        if (const QString missing = TunnelWorld::missing(); !missing.isEmpty())
            QFAIL(qPrintable(QStringLiteral("cannot run the tunnel: %1").arg(missing)));
    }

    void cleanup()
    {
        if (QTest::currentTestFailed() && world)
            qWarning("%s", qPrintable(world->diagnostics()));
        world.reset();
    }

    void connectedCarriesTcpAndDns_data()
    {
        QTest::addColumn<QString>("carrier");
        QTest::newRow("HTTP/2 over TLS") << kHttp2;
        QTest::newRow("QUIC") << kQuic;
    }

    // On: the namespace's TCP and DNS go through VLESS and nowhere else, IPv6 is blocked, the figures
    // count the tunnel's bytes. Off: the namespace is exactly as before, and traffic goes direct again.
    void connectedCarriesTcpAndDns()
    {
        QFETCH(QString, carrier);
        QString error = startAll();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        TestChannel channel(world->vpnChannel());
        // Direct first, to know what a packet that went around the tunnel would look like.
        QCOMPARE(world->fetch(world->targets.url(QStringLiteral("/direct"))),
                 QStringLiteral("target reached: /direct"));
        QCOMPARE(world->targets.peersOf("/direct"), QStringList{NetnsPair::clientAddress});
        world->targets.seen.clear();

        QCOMPARE(toggleOn(channel, carrier), QStringLiteral("connected"));
        QCOMPARE(stateOf(channel), QStringLiteral("connected"));
        QVERIFY(world->net.clientSnapshot() != before);

        QCOMPARE(world->fetch(world->targets.url(QStringLiteral("/through"))),
                 QStringLiteral("target reached: /through"));
        QCOMPARE(world->lookup(QStringLiteral("example.zembrio.test")), NetnsPair::targetAddress);
        QVERIFY2(world->accessLog().contains(QStringLiteral("accepted tcp:%1:%2")
                                                 .arg(NetnsPair::targetAddress)
                                                 .arg(world->targets.port())),
                 qPrintable(world->accessLog()));
        QVERIFY2(
            world->accessLog().contains(QStringLiteral("accepted udp:%1:53").arg(NetnsPair::targetAddress)),
            qPrintable(world->accessLog()));
        QVERIFY(!world->targets.peersOf("/through").isEmpty());
        QVERIFY(!world->targets.peersOf("dns").isEmpty());
        // IPv6 is not tunnelled: it is blocked, at once.
        int exitCode = 0;
        qint64 elapsed = 0;
        world->fetch(
            QStringLiteral("http://[%1]:%2/six").arg(NetnsPair::targetAddress6).arg(world->targets.port()),
            &exitCode, &elapsed);
        QVERIFY(exitCode != 0);
        QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
        QVERIFY(world->targets.peersOf("/six").isEmpty());
        QVERIFY2(onlyThroughTunnel(), qPrintable(world->targets.peersOf("").join(QLatin1Char(','))));

        // The figures count what went through the tunnel.
        constexpr qint64 size = 600 * 1024;
        QCOMPARE(world->fetch(world->targets.url(QStringLiteral("/bytes/%1").arg(size))).size(), size);
        QTRY_VERIFY_WITH_TIMEOUT(call(channel, QStringLiteral("metrics"))
                                         .value.toMap()
                                         .value(QStringLiteral("totalDownloadBytes"))
                                         .toInteger() >= size * 9 / 10,
                                 10'000);
        const QCborMap figures = call(channel, QStringLiteral("metrics")).value.toMap();
        QVERIFY(figures.value(QStringLiteral("downloadAvgBytesPerSecond10s")).toInteger() > 0);
        QVERIFY(figures.value(QStringLiteral("latestLatencyMs")).toInteger() > 0);
        QCOMPARE(figures.value(QStringLiteral("totalBytes")).toInteger(),
                 figures.value(QStringLiteral("totalUploadBytes")).toInteger() +
                     figures.value(QStringLiteral("totalDownloadBytes")).toInteger());
        QCOMPARE(call(channel, QStringLiteral("currentServerGroupIndex")).value.toInteger(-1), 0);

        const Outcome off = call(channel, QStringLiteral("toggle"),
                                 QCborMap{{QStringLiteral("uuidHex"), QCborValue(QCborValue::Null)}});
        QCOMPARE(off.value.toString(), QStringLiteral("disconnected"));
        QVERIFY2(changedSince(before).isEmpty(), qPrintable(changedSince(before)));
        world->targets.seen.clear();
        QCOMPARE(world->fetch(world->targets.url(QStringLiteral("/after"))),
                 QStringLiteral("target reached: /after"));
        QCOMPARE(world->targets.peersOf("/after"), QStringList{NetnsPair::clientAddress});
        // The credential never reached a log.
        for (const QString& id : world->identities())
            QVERIFY(!world->helperLog().contains(id, Qt::CaseInsensitive) &&
                    !world->coreLog().contains(id, Qt::CaseInsensitive));
    }

    // The engine dies while the server is away too: every request fails at once and nothing goes
    // around the tunnel; the client hears the tunnel is not carrying; once the server is back the
    // helper's engine carries again without the user doing anything.
    void deadEngineFailsClosed()
    {
        QString error = startAll();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        TestChannel channel(world->vpnChannel());
        QCOMPARE(toggleOn(channel, kHttp2), QStringLiteral("connected"));
        const qint64 waiting = channel.send(QStringLiteral("statusUpdate"),
                                            {{QStringLiteral("known"), QStringLiteral("connected")}});
        QCOMPARE(stateOf(channel), QStringLiteral("connected"));

        world->stopServer();
        const qint64 engine = world->enginePid();
        QVERIFY(engine > 0);
        ::kill(pid_t(engine), SIGKILL);
        const Outcome pushed = channel.wait(waiting, 10'000);
        QVERIFY2(pushed.answered, qPrintable(world->diagnostics()));
        QCOMPARE(pushed.value.toString(), QStringLiteral("connecting"));
        QCOMPARE(world->askHelper("status\n").left(19), QByteArray("ok state=blocked up"));

        world->targets.seen.clear();
        int exitCode = 0;
        qint64 elapsed = 0;
        world->fetch(world->targets.url(QStringLiteral("/while-dead")), &exitCode, &elapsed);
        QVERIFY(exitCode != 0);
        QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
        const QString answer = world->lookup(QStringLiteral("dead.zembrio.test"));
        QVERIFY2(!answer.split(QLatin1Char('\n')).contains(NetnsPair::targetAddress),
                 qPrintable(answer + QLatin1Char(' ') + world->askHelper("status\n") + QLatin1Char(' ') +
                            world->targets.peersOf("").join(QLatin1Char(','))));
        QVERIFY(world->targets.seen.isEmpty());
        QVERIFY(world->net.clientSnapshot() != before); // the rules stayed

        error = world->startServer(); // on the same port
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(channel), QStringLiteral("connected"), 20'000);
        QCOMPARE(world->fetch(world->targets.url(QStringLiteral("/back"))),
                 QStringLiteral("target reached: /back"));
        QVERIFY(onlyThroughTunnel());
        QVERIFY(world->helperLog().contains(QStringLiteral("tunnel blocked")));
    }

    // A 2000 kbit/s credential: both directions measured at the receiving end over about two seconds
    // each, within 10 % of the limit (what goes on the wire includes TLS and framing, what is measured
    // is payload).
    void speedLimitHolds()
    {
        QString error = startAll();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        TestChannel channel(world->vpnChannel());
        constexpr int limitKbps = 2000;
        QCOMPARE(toggleOn(channel, kHttp2, limitKbps), QStringLiteral("connected"));

        constexpr qint64 size = 640 * 1024;
        const QString down = world->inClient(
            QStringLiteral("curl"),
            {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
             QStringLiteral("%{speed_download}"), QStringLiteral("-m"), QStringLiteral("30"),
             world->targets.url(QStringLiteral("/bytes/%1").arg(size))});
        QFile upload(world->path(QStringLiteral("upload.bin")));
        QVERIFY(upload.open(QIODevice::WriteOnly));
        upload.write(QByteArray(size, 'u'));
        upload.close();
        // Both rates are read by curl, over the whole transfer: an upload is over once the target has
        // answered, so every byte has passed the limit by then. The target's own reads come in bursts
        // (this thread also waits on curl), which makes them no clock for a rate. No "Expect:" wait: the
        // target never says "100 Continue", and curl's second of waiting for it would count.
        const QStringList uploadArgs{QStringLiteral("-s"),
                                     QStringLiteral("-m"),
                                     QStringLiteral("30"),
                                     QStringLiteral("-w"),
                                     QStringLiteral("\\n%{speed_upload}"),
                                     QStringLiteral("-H"),
                                     QStringLiteral("Expect:"),
                                     QStringLiteral("-T"),
                                     upload.fileName(),
                                     world->targets.url(QStringLiteral("/upload"))};
        const QStringList stored =
            world->inClient(QStringLiteral("curl"), uploadArgs).split(QLatin1Char('\n'));
        QCOMPARE(stored.value(0), QStringLiteral("stored"));
        const double downKbps = down.toDouble() * 8 / 1000;
        const double upKbps = stored.value(1).toDouble() * 8 / 1000;
        qInfo("speed limit %d kbit/s: measured %.0f kbit/s down, %.0f kbit/s up", limitKbps, downKbps,
              upKbps);
        QVERIFY2(downKbps >= limitKbps * 0.9 && downKbps <= limitKbps * 1.1,
                 qPrintable(QString::number(downKbps)));
        QVERIFY2(upKbps >= limitKbps * 0.9 && upKbps <= limitKbps * 1.1, qPrintable(QString::number(upKbps)));

        QCOMPARE(call(channel, QStringLiteral("toggle"), {}).value.toString(),
                 QStringLiteral("disconnected"));
        QVERIFY2(changedSince(before).isEmpty(), qPrintable(changedSince(before)));
    }

    void failedStartLeavesNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("code");
        QTest::newRow("unknown identity") << "identity"
                                          << "credential_refused";
        QTest::newRow("another server name") << "name"
                                             << "tls_error";
        QTest::newRow("no server listening") << "down"
                                             << "server_unreachable";
    }

    // A start that cannot carry gives its code, and the namespace stays exactly as it was.
    void failedStartLeavesNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, code);
        QString error = startAll();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        TestChannel channel(world->vpnChannel());
        QString id = world->identities()[0];
        QString groups = world->groups();
        if (fault == QLatin1String("identity"))
            id = QUuid::createUuid().toString(QUuid::Id128);
        else if (fault == QLatin1String("name"))
            groups = world->groups(QStringLiteral("other.zembrio.test"));
        else
            world->stopServer();
        const Outcome on = call(channel, QStringLiteral("toggle"), credential(id, groups, kHttp2));
        QCOMPARE(on.errorCode, code);
        QCOMPARE(stateOf(channel), QStringLiteral("disconnected"));
        QVERIFY2(changedSince(before).isEmpty(), qPrintable(changedSince(before)));
        QVERIFY(world->targets.peersOf("/").isEmpty() || onlyThroughTunnel());
    }

    // The helper killed while up leaves its rules; the next one removes them before anything else.
    void restartedHelperRemovesLeftovers()
    {
        QString error = startAll();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        TestChannel channel(world->vpnChannel());
        QCOMPARE(toggleOn(channel, kQuic, 4000), QStringLiteral("connected"));
        world->killHelper();
        QVERIFY(world->net.clientSnapshot() != before);
        error = world->startHelper();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(changedSince(before).isEmpty(), qPrintable(changedSince(before)));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(channel), QStringLiteral("disconnected"), 10'000);
    }

    // Callers outside the group: a user without access to the socket, and one let through a socket
    // made world-writable by hand (the helper checks the connection's credentials itself). A member
    // of the group is served.
    void callerOutsideGroupIsRefused()
    {
        world = std::make_unique<TunnelWorld>();
        QVERIFY2(world->error().isEmpty(), qPrintable(world->error()));
        QString error = world->startHelper();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(QFile::setPermissions(world->path(QStringLiteral(".")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                          QFile::ExeGroup));
        auto askAs = [&](const QStringList& identity) {
            QProcess process;
            process.start(QStringLiteral("setpriv"),
                          identity + QStringList{QCoreApplication::applicationFilePath(),
                                                 QStringLiteral("--ask-helper"), world->helperSocket(),
                                                 QStringLiteral("status")});
            process.waitForFinished(20'000);
            return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        };
        const QStringList nobody{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                 QStringLiteral("--clear-groups")};
        QCOMPARE(askAs(nobody), QStringLiteral("no connection"));
        QFile::setPermissions(world->helperSocket(), QFileDevice::Permissions(0x6666));
        const QString refused = askAs(nobody);
        QVERIFY2(refused.startsWith(QLatin1String("error not_allowed")), qPrintable(refused));
        QVERIFY(world->helperLog().contains(
            QStringLiteral("refused a caller outside the allowed group (uid 65534)")));
        QFile::setPermissions(world->helperSocket(), QFileDevice::Permissions(0x6660));
        const QStringList member{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                 QStringLiteral("--groups=%1").arg(TunnelWorld::allowedGroup)};
        QVERIFY(askAs(member).startsWith(QLatin1String("ok state=down")));
    }

    void malformedRequestIsRefused_data()
    {
        QTest::addColumn<QByteArray>("request");
        const QByteArray up = "up server=10.233.0.1 port=443 name=vless.zembrio.test carrier=http2 "
                              "id=0123456789abcdef0123456789abcdef probe=10.233.1.1:80";
        QTest::newRow("unknown verb") << QByteArray("reload\n");
        QTest::newRow("a name, not an address")
            << QByteArray(up).replace("10.233.0.1", "vless.example") + '\n';
        QTest::newRow("an address with a path")
            << QByteArray(up).replace("10.233.0.1 ", "10.233.0.1/../x ") + '\n';
        QTest::newRow("carrier not offered") << QByteArray(up).replace("http2", "tcp") + '\n';
        QTest::newRow("short identity") << QByteArray(up).replace("0123456789abcdef0123", "0123") + '\n';
        QTest::newRow("limit out of range") << up + " limit=99999999999\n";
        QTest::newRow("a config file") << up + " config=/etc/passwd\n";
        QTest::newRow("a field twice") << up + " port=444\n";
        QTest::newRow("shell in a name") << QByteArray(up).replace("vless.zembrio.test", "a;reboot") + '\n';
        QTest::newRow("control character") << QByteArray(up).replace("name=", "name=\x01") + '\n';
        QTest::newRow("over-long line") << QByteArray(600, 'x') + '\n';
        QTest::newRow("no end of line") << QByteArray("status");
    }

    // Refused with invalid_request, and nothing changed.
    void malformedRequestIsRefused()
    {
        QFETCH(QByteArray, request);
        world = std::make_unique<TunnelWorld>();
        QVERIFY2(world->error().isEmpty(), qPrintable(world->error()));
        const QString error = world->startHelper();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        before = world->net.clientSnapshot();
        const QByteArray reply = world->askHelper(request, 10'000);
        QVERIFY2(reply.startsWith("error invalid_request"), reply.constData());
        QCOMPARE(world->askHelper("status\n"),
                 QByteArray("ok state=down up=0 down=0 latency=0 probes=0 limit=0"));
        QVERIFY2(changedSince(before).isEmpty(), qPrintable(changedSince(before)));
    }
};

int main(int argc, char** argv)
{
    // As another user, for callerOutsideGroupIsRefused: one request line, the reply on standard output.
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--ask-helper") == 0) {
        // The helper may answer a refused caller and close before our request is written.
        ::signal(SIGPIPE, SIG_IGN);
        const QByteArray reply =
            TunnelWorld::askHelper(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]) + '\n', 10'000);
        std::printf("%s\n", reply.constData());
        return 0;
    }
    TestTunnelNetns test;
    const int failed = QTest::qExec(&test, argc, argv);
    return NetnsPair::skipReason().isEmpty() ? failed : NetnsPair::skipExitCode;
}

#include "tst_tunnel_netns.moc"
