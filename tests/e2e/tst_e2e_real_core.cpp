// The real app on the real native core and a real VLESS server (Debian's engine on both sides): the
// backend calls and the browser's pages go through the VLESS server on both carriers, a start the
// server refuses shows why on the home screen, and an engine killed under a running tunnel comes back
// with the change pushed to the app.

#include "e2e_flows.h"
#include "vless_world.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>

using namespace e2e;

namespace {
const QString connectedTitle = QStringLiteral("CONNECTION SECURED");
const QString disconnectedTitle = QStringLiteral("SECURE YOUR CONNECTION");

// A web site on loopback: every path answers a page titled "Page {path}".
class Site : public QObject {
public:
    Site()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    const QByteArray head = s->readAll();
                    const QByteArray path = head.split(' ').value(1);
                    const QByteArray body = "<!DOCTYPE html><html><head><title>Page " + path +
                                            "</title></head><body>through the tunnel</body></html>";
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
            }
        });
        server.listen(QHostAddress::LocalHost, 0);
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    QTcpServer server;
};
} // namespace

class TestE2eRealCore : public QObject {
    Q_OBJECT

    VlessWorld* world = nullptr; // the stack's
    std::unique_ptr<E2eStack> stack;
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
    // The engines the core runs: the core is the process serving this stack's channels.
    QList<qint64> enginePids()
    {
        QList<qint64> pids;
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (!cmdline.open(QIODevice::ReadOnly) ||
                !cmdline.readAll().contains(stack->channelPrefix().toUtf8()))
                continue;
            QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
            if (children.open(QIODevice::ReadOnly))
                for (const QByteArray& child : children.readAll().simplified().split(' '))
                    if (!child.isEmpty())
                        pids << child.toLongLong();
        }
        return pids;
    }
    bool connectFromHome()
    {
        return statusBecomes(disconnectedTitle) && ok(app().click(QStringLiteral("home_connect_button"))) &&
               statusBecomes(connectedTitle);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString missing = VlessWorld::missing(); !missing.isEmpty())
            QFAIL(qPrintable(QStringLiteral("cannot run the real core: %1").arg(missing)));
    }

    void init()
    {
        stack = std::make_unique<E2eStack>();
        E2eStack::Options options;
        options.appEnv.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        const QString error = stack->start(options);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        world = stack->vless();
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
            qWarning("pages: %s\n%s\n--- the core ---\n%s", qPrintable(app().pages().join(QLatin1Char(','))),
                     qPrintable(stack->diagnostics()), qPrintable(coreLog));
        }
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

        Site site;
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
        QVERIFY(ok(app().type(QStringLiteral("browserAddressField"), site.url(QStringLiteral("/through")))));
        QVERIFY(ok(app().click(QStringLiteral("browserGoButton"))));
        QVERIFY(titleBecomes(QStringLiteral("Page /through")));
        QVERIFY2(world->accessLog().contains(
                     QStringLiteral("accepted tcp:127.0.0.1:%1").arg(site.server.serverPort())),
                 qPrintable(world->accessLog()));
        QVERIFY(QFile(stack->folder() + QStringLiteral("/logs/core.err")).open(QIODevice::ReadOnly));
        QVERIFY(world->coreLog().isEmpty()); // the stack's core is not the world's
        QFile coreLog(stack->folder() + QStringLiteral("/logs/core.err"));
        QVERIFY(coreLog.open(QIODevice::ReadOnly));
        QVERIFY(coreLog.readAll().contains("carrier " + carrier.toLatin1()));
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
            const QString restarted = world->startServer({certs, backendAddress(), {}, world->vlessPort()});
            QVERIFY2(restarted.isEmpty(), qPrintable(restarted));
        }
        const qsizetype seen = world->accessLog().size();
        QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
        QVERIFY2(noticeShown(notice), qPrintable(app().texts().join(QLatin1Char('|'))));
        QVERIFY(statusBecomes(disconnectedTitle));
        // Nothing went anywhere through the refused server.
        QCOMPARE(world->accessLog().mid(seen).count(QStringLiteral("accepted")), 0);
    }

    // The engine killed under the running tunnel: the core restarts it and pushes each change; the app,
    // waiting for them instead of polling, shows connected again.
    void killedEngineComesBackPushed()
    {
        QVERIFY(connectFromHome());
        const QList<qint64> engines = enginePids();
        QVERIFY(!engines.isEmpty());
        for (qint64 pid : engines)
            ::kill(pid_t(pid), SIGKILL);
        QVERIFY(InspectorClient::waitFor([&] {
            return appLog().contains(
                QStringLiteral("[status] the core reports VpnConnectionState.connecting"));
        }));
        QVERIFY(statusBecomes(connectedTitle));
        const QString log = appLog();
        QVERIFY(log.contains(QStringLiteral("[status] the core reports VpnConnectionState.connected")));
        QVERIFY2(!log.contains(QStringLiteral("not offered by the core: polling")), qPrintable(log));
    }
};

QTEST_MAIN(TestE2eRealCore)
#include "tst_e2e_real_core.moc"
