// The real app on the real native core, its tunnel helper and a real VLESS server (Debian's engine on
// both sides), inside network namespaces the test makes and removes: the app, the core, the helper and
// the backend stand-in in a client namespace, the VLESS server and the test's targets (a web site, a
// DNS server) in a server namespace. Switching the VPN on in the app sends the client namespace's TCP
// and DNS through VLESS on both carriers, and switching it off leaves the namespace as it was; the
// backend calls and the browser's pages go through the VLESS server; a start the server refuses shows
// why on the home screen; a dead engine fails closed, the app shows it and the tunnel comes back, or
// the user switches it off. Without the rights to make namespaces it skips with one line (QSKIP) and
// exits 77.

#include "e2e_flows.h"
#include "netns_pair.h"
#include "tunnel_world.h"
#include "vless_world.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <csignal>
#include <QElapsedTimer>
#include <sys/prctl.h>

using namespace e2e;

namespace {
const QString connectedTitle = QStringLiteral("CONNECTION SECURED");
const QString disconnectedTitle = QStringLiteral("SECURE YOUR CONNECTION");
const QString connectingTitle = QStringLiteral("CONNECTING...");

} // namespace

class TestE2eRealCore : public QObject {
    Q_OBJECT

    VlessWorld* world = nullptr; // the stack's
    std::unique_ptr<E2eStack> stack;
    std::unique_ptr<TunnelTargets> targets; // in the stack's server namespace
    QString before;                         // the client namespace before the VPN was switched on
    std::unique_ptr<BackendClient> backend;
    QString email;
    const QString password = QStringLiteral("vless-Password-1");

    InspectorClient& app() { return stack->inspector(); }
    QString status() { return textOf(app(), QStringLiteral("home_status_label")); }
    bool statusBecomes(const QString& title, int deadlineMs = 30'000)
    {
        const bool reached = InspectorClient::waitFor([&] { return status() == title; }, deadlineMs);
        if (!reached)
            qWarning("status: %s", qPrintable(status()));
        return reached;
    }
    QString backendAddress() const { return QUrl(stack->backendUrl()).authority(); }
    QString appLog()
    {
        QStringList lines;
        for (const QJsonValue& line : app()
                                          .request({{QStringLiteral("cmd"), QStringLiteral("log")}})
                                          .value(QStringLiteral("lines"))
                                          .toArray())
            lines << line.toString();
        return lines.join(QLatin1Char('\n'));
    }
    bool noticeShown(const QString& text)
    {
        return InspectorClient::waitFor([&] { return app().texts().contains(text); }, 30'000);
    }
    // The tunnel's engine: the helper's child.
    qint64 tunnelEngine() const
    {
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(stack->helperPid()));
        return children.open(QIODevice::ReadOnly)
                   ? children.readAll().simplified().split(' ').value(0).toLongLong()
                   : 0;
    }
    // A command in the client namespace (this thread's); its standard output and exit code.
    QString run(const QString& program, const QStringList& args, int* exitCode = nullptr,
                qint64* elapsedMs = nullptr)
    {
        QProcess process;
        QElapsedTimer clock;
        clock.start();
        process.start(program, args);
        const QDeadlineTimer deadline(30'000);
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            process.waitForFinished(10);
        }
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        if (exitCode)
            *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        if (elapsedMs)
            *elapsedMs = clock.elapsed();
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    QString fetch(const QString& path, int* exitCode = nullptr, qint64* elapsedMs = nullptr)
    {
        return run(QStringLiteral("curl"),
                   {QStringLiteral("-s"), QStringLiteral("-m"), QStringLiteral("8"), targets->url(path)},
                   exitCode, elapsedMs);
    }
    QString lookup(const QString& name)
    {
        return run(QStringLiteral("dig"),
                   {QStringLiteral("+short"), QStringLiteral("+tries=1"), QStringLiteral("+time=2"),
                    QStringLiteral("@") + NetnsPair::targetAddress, name})
            .trimmed();
    }
    bool reachedOnlyThroughTunnel() const
    {
        for (const TunnelTargets::Seen& seen : targets->seen)
            if (seen.peer == NetnsPair::clientAddress)
                return false;
        return true;
    }
    QString changedSince(const QString& then) const
    {
        const QStringList was = then.split(QLatin1Char('\n'));
        const QStringList now = stack->netns()->clientSnapshot().split(QLatin1Char('\n'));
        QStringList diff;
        for (const QString& line : now)
            if (!was.contains(line))
                diff << QStringLiteral("+ ") + line;
        for (const QString& line : was)
            if (!now.contains(line))
                diff << QStringLiteral("- ") + line;
        return diff.join(QLatin1Char('\n'));
    }
    bool connectFromHome()
    {
        return statusBecomes(disconnectedTitle) && ok(app().click(QStringLiteral("home_connect_button"))) &&
               statusBecomes(connectedTitle);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString& why = NetnsPair::skipReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
        if (const QString missing = VlessWorld::missing(); !missing.isEmpty())
            QFAIL(qPrintable(QStringLiteral("cannot run the real core: %1").arg(missing)));
    }

    void init()
    {
        stack = std::make_unique<E2eStack>();
        E2eStack::Options options;
        options.appEnv.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        options.vlessInServerNamespace = true;
        const QString error = stack->start(options);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(stack->netns(), "the stack made no network namespaces");
        world = stack->vless();
        targets = std::make_unique<TunnelTargets>(stack->netns()->server());
        QVERIFY(targets->ok());
        before = stack->netns()->clientSnapshot();
        backend = std::make_unique<BackendClient>(stack->backendUrl());
        email = uniqueEmail("vless");
        QVERIFY2(!signUpAndReachHome(app(), *backend, email, password).isEmpty(),
                 qPrintable(stack->diagnostics()));
    }

    void cleanup()
    {
        if (QTest::currentTestFailed() && stack) {
            QFile core(stack->folder() + QStringLiteral("/logs/core.err"));
            const QString coreLog =
                core.open(QIODevice::ReadOnly) ? QString::fromUtf8(core.readAll().right(12'000)) : QString();
            qWarning("%s\n--- the core ---\n%s\n--- the helper ---\n%s", qPrintable(failureReport(*stack)),
                     qPrintable(coreLog), qPrintable(stack->helperLog()));
        }
        targets.reset();
        backend.reset();
        world = nullptr;
        stack.reset();
    }

    void backendAndPagesGoThroughVless_data()
    {
        QTest::addColumn<QString>("carrier");
        QTest::newRow("HTTP/2 over TLS") << QStringLiteral("http2");
        QTest::newRow("QUIC") << QStringLiteral("quic");
    }

    void backendAndPagesGoThroughVless()
    {
        QFETCH(QString, carrier);
        if (carrier == QLatin1String("quic")) {
            // The account's carrier, read at the next start.
            const auto shaped =
                backend->call("POST", QStringLiteral("/dev/account"),
                              {{QStringLiteral("email"), email}, {QStringLiteral("vless_carrier"), carrier}});
            QCOMPARE(shaped.status, 200);
            stack->stopApp();
            const QString error = stack->startApp();
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(onlyPage(app(), QStringLiteral("VpnHomePage"), startDeadlineMs));
        }
        // Signing in went through the VLESS server with the group's backend identity.
        QVERIFY2(world->accessLog().contains(QStringLiteral("accepted tcp:%1").arg(backendAddress())) &&
                     world->accessLog().contains(QStringLiteral("email: backend")),
                 qPrintable(world->accessLog()));

        QVERIFY(connectFromHome());
        QVERIFY(InspectorClient::waitFor(
            [&] { return world->accessLog().contains(QStringLiteral("email: user-")); }));

        // The whole client namespace now leaves through VLESS: a command's TCP and its DNS.
        QCOMPARE(fetch(QStringLiteral("/curl")), QStringLiteral("target reached: /curl"));
        QCOMPARE(lookup(QStringLiteral("app.zembrio.test")), NetnsPair::targetAddress);
        QVERIFY2(
            world->accessLog().contains(QStringLiteral("accepted udp:%1:53").arg(NetnsPair::targetAddress)),
            qPrintable(world->accessLog()));
        QVERIFY(!targets->peersOf("/curl").isEmpty() && !targets->peersOf("dns").isEmpty());

        QVERIFY(InspectorClient::waitFor([&] {
            return app().find(QStringLiteral("homeBrowserButton")).value(QStringLiteral("enabled")).toBool();
        }));
        QVERIFY(ok(app().click(QStringLiteral("homeBrowserButton"))));
        QVERIFY(topPageIs(app(), QStringLiteral("BrowserPage"), 30'000));
        auto titleBecomes = [&](const QString& title) {
            return InspectorClient::waitFor(
                [&] {
                    return app()
                               .request({{QStringLiteral("cmd"), QStringLiteral("property")},
                                         {QStringLiteral("name"), QStringLiteral("browserWebView_1")},
                                         {QStringLiteral("property"), QStringLiteral("title")}})
                               .value(QStringLiteral("value"))
                               .toString() == title;
                },
                30'000);
        };
        QVERIFY(titleBecomes(QStringLiteral("Zembrio"))); // the start page, from the backend
        QVERIFY(ok(app().type(QStringLiteral("browserAddressField"),
                              targets->url(QStringLiteral("/page/through")))));
        QVERIFY(ok(app().click(QStringLiteral("browserGoButton"))));
        QVERIFY(titleBecomes(QStringLiteral("Page /page/through")));
        QVERIFY2(world->accessLog().contains(
                     QStringLiteral("accepted tcp:%1:%2").arg(NetnsPair::targetAddress).arg(targets->port())),
                 qPrintable(world->accessLog()));
        QVERIFY2(reachedOnlyThroughTunnel(), qPrintable(targets->peersOf("").join(QLatin1Char(','))));
        QFile coreLog(stack->folder() + QStringLiteral("/logs/core.err"));
        QVERIFY(coreLog.open(QIODevice::ReadOnly));
        QVERIFY(coreLog.readAll().contains("carrier " + carrier.toLatin1()));

        // Off in the app: the namespace is as it was, and a command goes direct again.
        QVERIFY(ok(app().click(QStringLiteral("browserCloseButton"))));
        QVERIFY(topPageIs(app(), QStringLiteral("VpnHomePage")));
        QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
        QVERIFY(statusBecomes(disconnectedTitle));
        QTRY_VERIFY2_WITH_TIMEOUT(changedSince(before).isEmpty(), qPrintable(changedSince(before)), 10'000);
        targets->seen.clear();
        QCOMPARE(fetch(QStringLiteral("/direct")), QStringLiteral("target reached: /direct"));
        QCOMPARE(targets->peersOf("/direct"), QStringList{NetnsPair::clientAddress});
    }

    // A start the server refuses: the tunnel stays down and the home screen says why. The first
    // connect caches the credential, so the second one needs no backend call (which would fail first
    // through the same broken server).
    void refusedStartShowsWhy_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("notice");
        const QString tls = QStringLiteral(
            "The server's identity could not be verified, so nothing was sent. Please try again later.");
        QTest::newRow("certificate of another CA") << "own-ca" << tls;
        QTest::newRow("expired certificate") << "expired" << tls;
        QTest::newRow("certificate for another name") << "other-name" << tls;
        QTest::newRow("revoked credential")
            << "revoked" << QStringLiteral("The server did not accept your access. Please try again.");
    }

    void refusedStartShowsWhy()
    {
        QFETCH(QString, fault);
        QFETCH(QString, notice);
        QVERIFY(connectFromHome());
        QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
        QVERIFY(statusBecomes(disconnectedTitle));

        if (fault == QLatin1String("revoked")) {
            // The backend takes the credential back (once the VLESS server has seen it handed out);
            // the server drops it.
            QTRY_VERIFY_WITH_TIMEOUT(world->vlessLog().contains(QStringLiteral("identity 0 issued")), 15'000);
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("revoke"));
            db.setDatabaseName(stack->folder() + QStringLiteral("/backend/backend.db"));
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("DELETE FROM vpn_credentials")));
            db.close();
            QTRY_VERIFY_WITH_TIMEOUT(world->vlessLog().contains(QStringLiteral("engine restarted")), 15'000);
        } else {
            // The same server, restarted on the same port with a certificate the core must refuse.
            const QString certs = world->path(QStringLiteral("bad-cert"));
            const QString error = world->issueCert(
                certs,
                fault == QLatin1String("other-name") ? QStringLiteral("other.zembrio.test")
                                                     : VlessWorld::serverName,
                fault == QLatin1String("expired") ? -1 : 30, fault == QLatin1String("own-ca"));
            QVERIFY2(error.isEmpty(), qPrintable(error));
            const QString restarted = world->startServer({certs,
                                                          backendAddress(),
                                                          {},
                                                          world->vlessPort(),
                                                          stack->netns()->server(),
                                                          NetnsPair::serverAddress});
            QVERIFY2(restarted.isEmpty(), qPrintable(restarted));
        }
        const qsizetype seen = world->accessLog().size();
        QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
        QVERIFY2(noticeShown(notice), qPrintable(app().texts().join(QLatin1Char('|'))));
        QVERIFY(statusBecomes(disconnectedTitle));
        // Nothing went anywhere through the refused server.
        QCOMPARE(world->accessLog().mid(seen).count(QStringLiteral("accepted")), 0);
    }

    // The tunnel's engine dies while the VLESS server is away: the machine's traffic is held back (a
    // request fails at once, nothing reaches the targets), the app shows the tunnel coming back,
    // pushed by the core, and once the server is back it is connected again by itself. The next time,
    // the user switches the held-back tunnel off: the namespace is as it was.
    void deadEngineFailsClosed()
    {
        QVERIFY(connectFromHome());
        const VlessWorld::ServerOptions server{
            {}, backendAddress(), {}, world->vlessPort(), stack->netns()->server(), NetnsPair::serverAddress};
        for (const bool switchOff : {false, true}) {
            world->stopServer();
            const qint64 engine = tunnelEngine();
            QVERIFY(engine > 0);
            ::kill(pid_t(engine), SIGKILL);
            QVERIFY(statusBecomes(connectingTitle));
            QVERIFY(
                appLog().contains(QStringLiteral("[status] the core reports VpnConnectionState.connecting")));
            targets->seen.clear();
            int exitCode = 0;
            qint64 elapsed = 0;
            fetch(QStringLiteral("/held"), &exitCode, &elapsed);
            QVERIFY(exitCode != 0);
            QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
            QVERIFY(targets->seen.isEmpty());
            if (switchOff) {
                QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
                QVERIFY(statusBecomes(disconnectedTitle));
                QTRY_VERIFY2_WITH_TIMEOUT(changedSince(before).isEmpty(), qPrintable(changedSince(before)),
                                          10'000);
                break;
            }
            const QString error = world->startServer(server);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(statusBecomes(connectedTitle));
            QCOMPARE(fetch(QStringLiteral("/back")), QStringLiteral("target reached: /back"));
        }
        QVERIFY2(!appLog().contains(QStringLiteral("not offered by the core: polling")),
                 qPrintable(appLog()));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestE2eRealCore test;
    const int failed = QTest::qExec(&test, argc, argv);
    return NetnsPair::skipReason().isEmpty() ? failed : NetnsPair::skipExitCode;
}

#include "tst_e2e_real_core.moc"
