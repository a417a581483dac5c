// The AI server's gateway (zembrio-devai, port 18800) and the client's gateway call: only the dev AI CA
// is trusted and the host must match, the bearer credential decides, installations and the model
// level are recorded where the backend stand-in reads them, and a gateway that never answers times out.

#include "backend_store.h"
#include "devai_harness.h"
#include "platform/direct_http.h"
#include "services/droplet_client.h"
#include "support/qcoro_test.h"

#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>

namespace {
const QString token = QStringLiteral("0123456789abcdef0123456789abcdef");

// An HTTPS server of this test on `address`, with a certificate of the dev AI CA for it: it answers
// every request with `reply` and keeps the heads of the requests it saw.
class TlsHttpServer : public QObject {
public:
    // Issues a certificate for `address` into `certDir`, then listens; returns empty text on
    // success, or the error of the step that failed first.
    QString start(const QString& address, const QString& certDir)
    {
        QSslConfiguration tls;
        if (const QString e = DevAi::serverTls(address, certDir, &tls); !e.isEmpty())
            return e;
        server.setSslConfiguration(tls);
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // Drains every connection queued so far, since one signal may stand for several; the
            // loop ends when the cast yields null.
            while (auto* s = qobject_cast<QSslSocket*>(server.nextPendingConnection())) {
                // Each connection gets its own buffer, shared with its handler, so a request head
                // split across several reads is gathered before it is judged.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(s, &QSslSocket::readyRead, s, [this, s, buffer] {
                    buffer->append(s->readAll());
                    // A request counts as whole at the first blank line: only its head is kept,
                    // any body is ignored, and the reply goes out before the connection closes.
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    heads << buffer->left(end);
                    buffer->clear();
                    s->write(reply);
                    s->disconnectFromHost();
                });
            }
        });
        // Port 0 lets the system pick a free port, which url() reads back through serverPort().
        return server.listen(QHostAddress(address), 0) ? QString() : server.errorString();
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("https://%1:%2%3")
            .arg(server.serverAddress().toString())
            .arg(server.serverPort())
            .arg(path);
    }

    QSslServer server;
    QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    QList<QByteArray> heads;
};

// The install body: the skill id, and a target made by prefixing it with "hub:", so "pdf" gives
// "hub:pdf".
JsonMembers installBody(const QString& id)
{
    return {{QStringLiteral("skill_id"), id},
            {QStringLiteral("install_target"), QStringLiteral("hub:") + id}};
}
} // namespace

class TestAiGateway : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString dbPath() const { return dir.filePath(QStringLiteral("backend.db")); }

    // The backend's database with one account whose server is at `address`.
    void seed(const QString& address)
    {
        BackendStore store;
        QString error;
        QVERIFY2(store.open(dbPath(), &error), qPrintable(error));
        // Clearing the table first lets the fixed id 1 be inserted without a duplicate key.
        store.exec(QStringLiteral("DELETE FROM accounts"));
        store.exec(QStringLiteral("INSERT INTO accounts (id, uuid, email, password_hash, created_at) "
                                  "VALUES (1, 'u-1', 'a@example.com', 'x', 0)"));
        // The address and the credential are bound to the two placeholders in that order; every
        // other column holds a fixed value.
        store.exec(
            QStringLiteral("INSERT INTO ai_servers (account_id, created_at, ready_at, public_ipv4, "
                           "gateway_admin_token, irc_port, irc_channel) VALUES (1, 0, 0, ?, ?, 6697, '#c')"),
            {address, token});
    }

    // Opens a fresh connection on each call; returns an empty map when the database cannot be
    // opened or the query finds no row.
    QVariantMap row(const QString& sql)
    {
        BackendStore store;
        QString error;
        if (!store.open(dbPath(), &error))
            return {};
        return store.one(sql).value_or(QVariantMap());
    }

    QString url(const DevAi& ai, const char* path) const
    {
        return QStringLiteral("https://%1:18800%2").arg(ai.address, QLatin1String(path));
    }

private Q_SLOTS:
    // Every client here trusts only this CA, so without it no test could complete a handshake.
    void initTestCase() { QVERIFY2(!DevAi::trust().isEmpty(), "the dev AI CA is missing"); }
    void init()
    {
        // Removing the database along with its SQLite WAL and shared-memory files gives each test
        // an empty backend, with no rows carried over from the test before.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(dbPath() + QLatin1String(suffix));
    }

    // Installation recorded as installing with its outcome; the credential is checked; the level applied.
    void recordsForTheBackend()
    {
        DevAi ai;
        // The 1500 ms install delay keeps an installation pending long enough to be seen as
        // installing, and --failing-skill makes "bad" settle with the error "Source gone".
        QVERIFY2(ai.start({QStringLiteral("--no-agent"), QStringLiteral("--backend-db"), dbPath(),
                           QStringLiteral("--install-delay-ms"), QStringLiteral("1500"),
                           QStringLiteral("--failing-skill"), QStringLiteral("bad=Source gone")})
                     .isEmpty(),
                 qPrintable(ai.errors()));
        seed(ai.address);
        const DropletClient client(DevAi::trust(), 10'000);

        // Taken before the request, so settle_at_ms ≥ before + 1500 shows the delay counts from
        // the request: if before is 1000, settle_at_ms must be at least 2500.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(
            awaitTask(client.post(url(ai, "/skills/install"), token, installBody(QStringLiteral("pdf")))),
            200);
        // Read right after the 200: the status still says installing, while the outcome it will
        // settle to is already stored.
        QVariantMap pdf = row(QStringLiteral("SELECT * FROM ai_skills WHERE skill_id = 'pdf'"));
        QCOMPARE(pdf.value(QStringLiteral("status")).toString(), QStringLiteral("installing"));
        QCOMPARE(pdf.value(QStringLiteral("outcome")).toString(), QStringLiteral("installed"));
        QVERIFY(pdf.value(QStringLiteral("settle_at_ms")).toLongLong() >= before + 1500);

        QCOMPARE(
            awaitTask(client.post(url(ai, "/skills/install"), token, installBody(QStringLiteral("bad")))),
            200);
        QVariantMap bad = row(QStringLiteral("SELECT * FROM ai_skills WHERE skill_id = 'bad'"));
        QCOMPARE(bad.value(QStringLiteral("outcome")).toString(), QStringLiteral("error"));
        QCOMPARE(bad.value(QStringLiteral("outcome_error")).toString(), QStringLiteral("Source gone"));

        QCOMPARE(awaitTask(client.post(url(ai, "/model-level"), token,
                                       {{QStringLiteral("level"), QStringLiteral("advanced")}})),
                 200);
        QCOMPARE(row(QStringLiteral("SELECT applied_model_level FROM ai_servers"))
                     .value(QStringLiteral("applied_model_level")),
                 QVariant(QStringLiteral("advanced")));

        // Refusals: another credential, none of ours, bad bodies, unknown paths.
        QCOMPARE(awaitTask(client.post(url(ai, "/skills/install"), QStringLiteral("nope"),
                                       installBody(QStringLiteral("x")))),
                 401);
        QCOMPARE(awaitTask(client.post(url(ai, "/model-level"), QString(),
                                       {{QStringLiteral("level"), QStringLiteral("lite")}})),
                 401);
        QCOMPARE(awaitTask(client.post(url(ai, "/model-level"), token,
                                       {{QStringLiteral("level"), QStringLiteral("ultra")}})),
                 400);
        QCOMPARE(awaitTask(client.post(url(ai, "/skills/install"), token,
                                       {{QStringLiteral("skill_id"), QString()}})),
                 400);
        QCOMPARE(awaitTask(client.post(url(ai, "/other"), token, {})), 404);
        // Selecting 1 AS x returns a map with key x only when a row exists, so a missing key shows
        // that the refused install left no row.
        QVERIFY(!row(QStringLiteral("SELECT 1 AS x FROM ai_skills WHERE skill_id = 'x'"))
                     .contains(QStringLiteral("x")));
        // Searches only the last 2000 characters that errors() returns.
        QVERIFY2(!ai.errors().contains(token), "the credential reached the log");
    }

    // The client refuses a certificate of another CA, or for another address; no reply is a failure.
    void refusedHandshakes_data()
    {
        QTest::addColumn<QStringList>("devaiArgs");
        QTest::addColumn<bool>("foreignCa");
        QTest::newRow("another CA") << QStringList{} << true;
        QTest::newRow("another address")
            << QStringList{QStringLiteral("--cert-ip"), QStringLiteral("127.0.0.254")} << false;
    }
    void refusedHandshakes()
    {
        QFETCH(QStringList, devaiArgs);
        QFETCH(bool, foreignCa);
        QTemporaryDir other;
        if (foreignCa) {
            const QStringList caArgs = DevAi::otherCaArgs(other.path());
            QVERIFY(!caArgs.isEmpty());
            devaiArgs << caArgs;
        }
        DevAi ai;
        QVERIFY2(
            ai.start(devaiArgs << QStringLiteral("--no-agent") << QStringLiteral("--backend-db") << dbPath())
                .isEmpty(),
            qPrintable(ai.errors()));
        seed(ai.address);
        const DropletClient client(DevAi::trust(), 10'000);
        QVERIFY_THROWS_EXCEPTION(HttpsError, awaitTask(client.post(url(ai, "/skills/install"), token,
                                                                   installBody(QStringLiteral("a")))));
        // No row in ai_skills shows that the refused handshake kept the request from reaching the
        // gateway.
        QVERIFY(row(QStringLiteral("SELECT * FROM ai_skills")).isEmpty());
    }

    // A gateway that redirects elsewhere, to a host with a certificate of the same CA: the redirect is
    // the answer, and the bearer credential never reaches the other host.
    void redirectIsNotFollowed()
    {
        // Each server gets its own certificate folder, because each certificate is issued for a
        // different address.
        QTemporaryDir firstCert, otherCert;
        TlsHttpServer gateway, elsewhere;
        QCOMPARE(elsewhere.start(QStringLiteral("127.0.0.2"), otherCert.path()), QString());
        QCOMPARE(gateway.start(QStringLiteral("127.0.0.1"), firstCert.path()), QString());
        gateway.reply = "HTTP/1.1 307 Temporary Redirect\r\nLocation: " +
                        elsewhere.url(QStringLiteral("/skills/install")).toLatin1() +
                        "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        const DropletClient client(DevAi::trust(), 10'000);
        // The 307 comes back as the call's result instead of being followed.
        QCOMPARE(awaitTask(client.post(gateway.url(QStringLiteral("/skills/install")), token,
                                       installBody(QStringLiteral("a")))),
                 307);
        QCOMPARE(gateway.heads.size(), 1);
        // Header names are case-insensitive, so the head is lower-cased before the search.
        QVERIFY(gateway.heads.first().toLower().contains("authorization: bearer " + token.toLatin1()));
        // A request would have reached it by now: the client ends only after following or refusing.
        QCOMPARE(elsewhere.heads.size(), 0);
    }

    void silentGatewayTimesOut()
    {
        DevAi ai;
        QVERIFY2(ai.start({QStringLiteral("--no-agent"), QStringLiteral("--backend-db"), dbPath(),
                           QStringLiteral("--gateway-delay-ms"), QStringLiteral("5000")})
                     .isEmpty(),
                 qPrintable(ai.errors()));
        seed(ai.address);
        // A 300 ms timeout against a gateway held back for 5000 ms ensures the call fails on the
        // timeout, long before any answer could arrive.
        const DropletClient client(DevAi::trust(), 300);
        QVERIFY_THROWS_EXCEPTION(HttpsError, awaitTask(client.post(url(ai, "/skills/install"), token,
                                                                   installBody(QStringLiteral("a")))));
    }
};

// No windows are needed, only an event loop for the sockets, the processes and the awaited tasks.
QTEST_GUILESS_MAIN(TestAiGateway)
#include "tst_ai_gateway.moc"
