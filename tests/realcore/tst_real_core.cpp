// The real native core against a real VLESS server (both Debian's engine): the browser proxy and the
// backend exchange carried over VLESS on both carriers, the failures each with its code, the
// same-user check of the proxy, an engine killed mid-session brought back, and a start of the
// system-wide tunnel without a usable helper. (The tunnel itself, with its helper, runs in network
// namespaces: tests/tunnel.)

#include "core_harness.h"
#include "test_channel.h"
#include "vless_world.h"

#include <QCborMap>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtEndian>
#include <QTest>

#include <unistd.h>

namespace {
const QString kHttp2 = QStringLiteral("http2");
const QString kQuic = QStringLiteral("quic");
constexpr qsizetype kBigBody = 3 * 1024 * 1024;

using Outcome = TestChannel::Reply;

Outcome call(TestChannel& channel, const QString& method, const QCborMap& args = {}, int timeoutMs = 40'000)
{
    Outcome out = channel.call(method, args, timeoutMs);
    if (!out.answered)
        out.errorCode = QStringLiteral("no answer");
    return out;
}

struct Fetched {
    int status = 0;
    QByteArray body;
};

// A GET through the proxy on 127.0.0.1:`proxyPort` (none when 0).
Fetched fetch(const QString& url, quint16 proxyPort)
{
    QNetworkAccessManager network;
    network.setProxy(proxyPort
                         ? QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxyPort)
                         : QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(20'000);
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    Fetched out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return out;
}

int envelopeStatus(const QCborValue& value)
{
    const QByteArray bytes = value.toByteArray();
    return bytes.size() < 2 ? -1 : qFromBigEndian<quint16>(bytes.constData());
}
} // namespace

class TestRealCore : public QObject {
    Q_OBJECT

    std::unique_ptr<MiniHttpServer> web;

    static QCborMap credentialArgs(const QString& id, const QString& groups, const QString& carrier)
    {
        return QCborMap{{QStringLiteral("uuidHex"), id},
                        {QStringLiteral("serverGroups"), groups},
                        {QStringLiteral("speedLimitKbps"), 0},
                        {QStringLiteral("authToken"), QCborValue(QCborValue::Null)},
                        {QStringLiteral("vlessCarrier"), carrier}};
    }

    QString webAddress() const { return QStringLiteral("127.0.0.1:%1").arg(web->port()); }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString missing = VlessWorld::missing(); !missing.isEmpty())
            QFAIL(qPrintable(QStringLiteral("cannot run the real core: %1").arg(missing)));
        web = std::make_unique<MiniHttpServer>([](const MiniHttpServer::Request& r) {
            if (r.target.endsWith("/big"))
                return MiniHttpServer::Response{200, QByteArray(kBigBody, 'x')};
            if (r.target.endsWith("/api/v1/health"))
                return MiniHttpServer::Response{200, R"({"ok":true})"};
            return MiniHttpServer::Response{200, "hello from the web"};
        });
    }

    void init() { web->requests.clear(); }

    void browserAndBackendCarryOverVless_data()
    {
        QTest::addColumn<QString>("carrier");
        QTest::newRow("HTTP/2 over TLS") << kHttp2;
        QTest::newRow("QUIC") << kQuic;
    }

    void browserAndBackendCarryOverVless()
    {
        QFETCH(QString, carrier);
        VlessWorld world;
        QString error = world.startServer({{}, webAddress(), {}});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        error = world.startCore(web->url());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        TestChannel channel(world.vpnChannel());
        const QString groups = world.groups();

        // The browser's proxy: its pages leave through the VLESS server with the user's identity.
        const Outcome proxy = call(channel, QStringLiteral("browserProxyStart"),
                                   credentialArgs(world.identities()[0], groups, carrier));
        QVERIFY2(proxy.errorCode.isEmpty(),
                 qPrintable(proxy.errorCode + ": " + proxy.errorMessage + "\n" + world.diagnostics()));
        const quint16 port = quint16(proxy.value.toInteger());
        QVERIFY(port > 0);
        const Fetched page = fetch(web->url() + QStringLiteral("/page"), port);
        QCOMPARE(page.status, 200);
        QCOMPARE(page.body, QByteArray("hello from the web"));
        QTRY_VERIFY2(world.accessLog().contains(QStringLiteral("accepted tcp:%1").arg(webAddress())) &&
                         world.accessLog().contains(QStringLiteral("email: user-0@dev")),
                     qPrintable(world.accessLog()));
        // Asked again with the same credential: the same port, no new engine.
        QCOMPARE(call(channel, QStringLiteral("browserProxyStart"),
                      credentialArgs(world.identities()[0], groups, carrier))
                     .value.toInteger(),
                 qint64(port));

        // A backend exchange through the group, with the group's backend identity.
        const QCborMap record{{QStringLiteral("method"), QStringLiteral("GET")},
                              {QStringLiteral("path"), QStringLiteral("/api/v1/health")},
                              {QStringLiteral("body"), QByteArray()},
                              {QStringLiteral("serverGroups"), groups},
                              {QStringLiteral("vlessCarrier"), carrier}};
        const Outcome routed = call(channel, QStringLiteral("httpRequest"), record);
        QVERIFY2(routed.errorCode.isEmpty(), qPrintable(routed.errorCode));
        QCOMPARE(envelopeStatus(routed.value), 200);
        QCOMPARE(routed.value.toByteArray().mid(2), QByteArray(R"({"ok":true})"));
        QTRY_VERIFY2(world.accessLog().contains(QStringLiteral("email: backend")),
                     qPrintable(world.accessLog()));
        // "[]" goes straight to the backend: the VLESS server sees nothing of it.
        const qsizetype seen = world.accessLog().size();
        QCborMap direct = record;
        direct.insert(QStringLiteral("serverGroups"), QStringLiteral("[]"));
        QCOMPARE(envelopeStatus(call(channel, QStringLiteral("httpRequest"), direct).value), 200);
        QCOMPARE(world.accessLog().size(), seen);
        // A list whose only server does not answer: a transport failure, null.
        QCborMap nowhere = record;
        nowhere.insert(QStringLiteral("serverGroups"), world.groups({QStringLiteral("127.0.0.1:9")}));
        QVERIFY(call(channel, QStringLiteral("httpRequest"), nowhere).value.isNull());

        // The system-wide tunnel is the helper's (tests/tunnel): with none configured, a start says so
        // and nothing changes.
        const Outcome toggled =
            call(channel, QStringLiteral("toggle"), credentialArgs(world.identities()[1], groups, carrier));
        QCOMPARE(toggled.errorCode, QStringLiteral("tunnel_service_missing"));
        QCOMPARE(call(channel, QStringLiteral("status")).value.toString(), QStringLiteral("disconnected"));
        QCOMPARE(call(channel, QStringLiteral("metrics"))
                     .value.toMap()
                     .value(QStringLiteral("totalBytes"))
                     .toInteger(-1),
                 0);
        QVERIFY(call(channel, QStringLiteral("currentServerGroupIndex")).value.isNull());
        call(channel, QStringLiteral("browserProxyStop"));
        // The engine's log went into ours without a credential in it.
        for (const QString& id : world.identities())
            QVERIFY(!world.coreLog().contains(id, Qt::CaseInsensitive));
    }

    // Each way a start can fail gives its code, for the tunnel and the browser proxy alike, and
    // nothing reaches the target.
    void failuresCarryTheirCode_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("carrier");
        QTest::addColumn<QString>("code");
        QTest::newRow("certificate of another CA, h2") << "own-ca" << kHttp2 << "tls_error";
        QTest::newRow("certificate of another CA, QUIC") << "own-ca" << kQuic << "tls_error";
        QTest::newRow("expired certificate") << "expired" << kHttp2 << "tls_error";
        QTest::newRow("another server name") << "wrong-name" << kHttp2 << "tls_error";
        QTest::newRow("revoked identity, h2") << "revoked" << kHttp2 << "credential_refused";
        QTest::newRow("revoked identity, QUIC") << "revoked" << kQuic << "credential_refused";
        QTest::newRow("no server listening") << "unreachable" << kHttp2 << "server_unreachable";
    }

    void failuresCarryTheirCode()
    {
        QFETCH(QString, fault);
        QFETCH(QString, carrier);
        QFETCH(QString, code);
        VlessWorld world;
        VlessWorld::ServerOptions server{{}, webAddress(), {}};
        QString error;
        if (fault == QLatin1String("own-ca") || fault == QLatin1String("expired")) {
            server.certDir = world.path(QStringLiteral("cert"));
            error = world.issueCert(server.certDir, VlessWorld::serverName,
                                    fault == QLatin1String("expired") ? -1 : 30,
                                    fault == QLatin1String("own-ca"));
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
        QSqlDatabase db;
        if (fault == QLatin1String("revoked")) {
            // The backend's table of issued credentials, as the VLESS server watches it.
            server.backendDb = world.path(QStringLiteral("backend.db"));
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QTest::currentDataTag());
            db.setDatabaseName(server.backendDb);
            QVERIFY(db.open());
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE vpn_credentials (uuid_hex TEXT, account_id "
                                              "INTEGER, device_id TEXT, expires_at INTEGER)"));
        }
        error = world.startServer(server);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        error = world.startCore(web->url());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        if (fault == QLatin1String("revoked")) {
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("INSERT INTO vpn_credentials VALUES (?, 1, 'device', ?)"));
            insert.addBindValue(world.identities()[0]);
            insert.addBindValue(QDateTime::currentSecsSinceEpoch() - 60); // issued, and expired since
            QVERIFY(insert.exec());
            QTRY_VERIFY_WITH_TIMEOUT(world.vlessLog().contains(QStringLiteral("engine restarted")), 15'000);
            db.close();
        }
        QString groups = world.groups();
        if (fault == QLatin1String("wrong-name"))
            groups = world.groups({QString()}, QStringLiteral("other.zembrio.test"));
        else if (fault == QLatin1String("unreachable"))
            groups = world.groups({QStringLiteral("127.0.0.1:9")});

        TestChannel channel(world.vpnChannel());
        const QString id = world.identities()[0];
        const Outcome proxy =
            call(channel, QStringLiteral("browserProxyStart"), credentialArgs(id, groups, carrier));
        QVERIFY2(
            proxy.errorCode == code,
            qPrintable(
                QStringLiteral("%1 (%2)\n%3").arg(proxy.errorCode, proxy.errorMessage, world.diagnostics())));
        QVERIFY(!proxy.errorMessage.isEmpty());
        QVERIFY2(web->requests.isEmpty(), "a failed start must not reach the target");
        if (fault == QLatin1String("revoked")) {
            // Only that identity: another one of the pool still carries.
            QVERIFY(call(channel, QStringLiteral("browserProxyStart"),
                         credentialArgs(world.identities()[1], groups, carrier))
                        .value.toInteger() > 0);
        }
    }

    // A start when the tunnel helper is not there, will not serve this user or answers nonsense: each
    // has its code, which the client turns into its message; never a quiet "disconnected".
    void toggleWithoutUsableHelper_data()
    {
        QTest::addColumn<QByteArray>("answer"); // what a stand-in helper says; "-": none listens
        QTest::addColumn<QString>("code");
        QTest::newRow("no helper") << QByteArray("-") << "tunnel_service_missing";
        QTest::newRow("caller outside the group")
            << QByteArray("error not_allowed only members may use it\n") << "tunnel_service_refused";
        QTest::newRow("an answer of another kind")
            << QByteArray("HTTP/1.1 400 Bad Request\r\n\r\n") << "tunnel_service_failed";
        QTest::newRow("closed without an answer") << QByteArray() << "tunnel_service_failed";
    }

    void toggleWithoutUsableHelper()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, code);
        VlessWorld world;
        const QString socket = world.path(QStringLiteral("helper.sock"));
        QLocalServer helper;
        QByteArrayList asked;
        if (answer != "-") {
            QVERIFY(helper.listen(socket));
            connect(&helper, &QLocalServer::newConnection, this, [&] {
                QLocalSocket* s = helper.nextPendingConnection();
                connect(s, &QLocalSocket::readyRead, s, [&, s] {
                    asked << s->readAll();
                    s->write(answer);
                    s->disconnectFromServer();
                });
            });
        }
        const QString error = world.startCore(web->url(), {QStringLiteral("--tunnel-helper"), socket});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        TestChannel channel(world.vpnChannel());
        const Outcome toggled = call(channel, QStringLiteral("toggle"),
                                     credentialArgs(world.identities()[0], world.groups(), kHttp2));
        QCOMPARE(toggled.errorCode, code);
        QVERIFY(!toggled.errorMessage.isEmpty());
        QCOMPARE(call(channel, QStringLiteral("status")).value.toString(), QStringLiteral("disconnected"));
        // It asked for the state first, and never sent the credential to what is not the helper.
        for (const QByteArray& line : asked)
            QVERIFY2(!line.contains(world.identities()[0].toLatin1()), line.constData());
    }

    // The proxy has no login of its own: only this user's programs may use its port.
    void anotherUserIsRefused()
    {
        if (::getuid() != 0)
            QSKIP("needs root to run a client as another user (nobody)");
        VlessWorld world;
        QString error = world.startServer({{}, webAddress(), {}});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        error = world.startCore(web->url());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        TestChannel channel(world.vpnChannel());
        const quint16 port = quint16(call(channel, QStringLiteral("browserProxyStart"),
                                          credentialArgs(world.identities()[0], world.groups(), kHttp2))
                                         .value.toInteger());
        QVERIFY(port > 0);
        auto curl = [&](bool asNobody) {
            QStringList args{QStringLiteral("-s"),
                             QStringLiteral("-o"),
                             QStringLiteral("/dev/null"),
                             QStringLiteral("-w"),
                             QStringLiteral("%{http_code}"),
                             QStringLiteral("-m"),
                             QStringLiteral("20"),
                             QStringLiteral("-x"),
                             QStringLiteral("http://127.0.0.1:%1").arg(port),
                             web->url() + QStringLiteral("/who")};
            QProcess process;
            if (asNobody)
                process.start(QStringLiteral("setpriv"),
                              QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                          QStringLiteral("--clear-groups"), QStringLiteral("curl")} +
                                  args);
            else
                process.start(QStringLiteral("curl"), args);
            // The event loop keeps running for the test's web server meanwhile.
            const QDeadlineTimer deadline(30'000);
            while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                process.waitForFinished(20);
            }
            return QString::fromUtf8(process.readAllStandardOutput());
        };
        auto asked = [&] {
            return std::count_if(web->requests.begin(), web->requests.end(),
                                 [](const MiniHttpServer::Request& r) { return r.target.endsWith("/who"); });
        };
        QCOMPARE(curl(true), QStringLiteral("000"));
        QCOMPARE(asked(), 0);
        QVERIFY2(world.coreLog().contains(QStringLiteral("from uid 65534")), qPrintable(world.coreLog()));
        QCOMPARE(curl(false), QStringLiteral("200"));
        QCOMPARE(asked(), 1);
    }

    // The browser's engine killed: the core brings it back behind the same proxy port. (The tunnel's
    // engine is the helper's: tests/tunnel.)
    void killedEngineIsRestarted()
    {
        VlessWorld world;
        QString error = world.startServer({{}, webAddress(), {}});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        error = world.startCore(web->url());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        TestChannel channel(world.vpnChannel());
        const QString groups = world.groups();
        const qint64 port = call(channel, QStringLiteral("browserProxyStart"),
                                 credentialArgs(world.identities()[1], groups, kHttp2))
                                .value.toInteger();
        QVERIFY(port > 0);
        const QList<qint64> engines = world.enginePids();
        QCOMPARE(engines.size(), 1);
        ::kill(pid_t(engines.first()), SIGKILL);
        // Within half a second when the core notices the exit; a loaded machine under the sanitizers
        // once took 15 s (the next health probe), so the wait allows for that too.
        QTRY_VERIFY_WITH_TIMEOUT(!world.enginePids().isEmpty() && world.enginePids() != engines, 30'000);
        // The web view keeps its proxy: same port, and it carries again.
        QTRY_COMPARE_WITH_TIMEOUT(fetch(web->url() + QStringLiteral("/again"), quint16(port)).status, 200,
                                  15'000);
        QCOMPARE(call(channel, QStringLiteral("browserProxyStart"),
                      credentialArgs(world.identities()[1], groups, kHttp2))
                     .value.toInteger(),
                 port);
    }

    // Nothing happens: the wait ends after the core's time-out with the same state.
    void statusUpdateEndsAfterItsTimeOut()
    {
        VlessWorld world;
        QString error =
            world.startCore(web->url(), {QStringLiteral("--status-wait-ms"), QStringLiteral("300")});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        TestChannel channel(world.vpnChannel());
        QCOMPARE(call(channel, QStringLiteral("statusUpdate"),
                      {{QStringLiteral("known"), QStringLiteral("disconnected")}})
                     .value.toString(),
                 QStringLiteral("disconnected"));
        // A Linux desktop has no push provider.
        TestChannel push(world.pushChannel());
        for (const char* method : {"notificationPermissionStatus", "requestNotificationPermission",
                                   "requestPushToken", "disablePushNotifications"})
            QCOMPARE(call(push, QLatin1String(method)).errorCode, QStringLiteral("unsupported"));
        QCOMPARE(call(channel, QStringLiteral("noSuchMethod")).errorCode, QStringLiteral("unknown_method"));
    }
};

QTEST_GUILESS_MAIN(TestRealCore)
#include "tst_real_core.moc"
