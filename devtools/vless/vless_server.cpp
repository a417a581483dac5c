/*
 * Runs an external VLESS engine as a child process, feeds it a JSON configuration on standard
 * input, and then keeps it in step with a backend database. start picks the port, sets up the
 * optional SQLite connection and calls launch, which writes config() to the engine and waits until
 * it accepts TCP connections. When a backend database is given, a 300 ms timer calls
 * checkRevocations. That method reads the credentials table, records identities seen in it, marks
 * as revoked those whose rows are no longer unexpired, and relaunches the engine with a config
 * that leaves them out. m_issued and m_revoked only grow, so a revoked identity stays excluded for
 * the rest of the process.
 */
#include "vless_server.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>
#include <QUdpSocket>
#include <QUuid>

#include <csignal>
#include <sys/prctl.h>

namespace {
// The email tag that ties the backend client to its routing rules; user identities get user-N@dev
// instead, so the two never collide.
const QString kBackendEmail = QStringLiteral("backend");

void logLine(const QString& line)
{
    QTextStream(stderr) << "[devvless] " << line << Qt::endl;
}

// Turns 32 hex digits into the 8-4-4-4-12 dashed form used for the engine's client ids; the length
// is not checked here.
QString dashed(const QString& hex)
{
    return hex.left(8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) +
           QLatin1Char('-') + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20);
}

// Splits the PEM into an array of trimmed lines, the form used here for the config's certificate
// and key fields.
QJsonArray pemLines(const QByteArray& pem)
{
    QJsonArray lines;
    for (const QByteArray& line : pem.trimmed().split('\n'))
        lines.append(QString::fromLatin1(line.trimmed()));
    return lines;
}

// A port free for TCP and UDP alike on `address`, so the h2 and QUIC inbounds can share it.
quint16 freePort(const QHostAddress& address)
{
    // Asks the OS for a free TCP port, then tries to bind UDP to the same number, for up to 50
    // tries. Both sockets close on return, so the port is likely, not certain, to be still free
    // when the engine binds it.
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer tcp;
        // A failed TCP listen means the address itself is unusable, so it gives up at once instead
        // of retrying.
        if (!tcp.listen(address, 0))
            return 0;
        QUdpSocket udp;
        if (udp.bind(address, tcp.serverPort()))
            return tcp.serverPort();
    }
    return 0;
}
} // namespace

VlessServer::VlessServer(const Options& options, QObject* parent)
    : QObject(parent)
    , m_options(options)
{
    // The engine logs to its standard output: its lines go to ours, beside our own.
    m_engine.setProcessChannelMode(QProcess::ForwardedChannels);
    // Asks the kernel to send the engine SIGTERM if this process dies, so a crashed or killed
    // server does not leave the engine holding the port.
    m_engine.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // The timer is wired here, but only start runs it, and only when a backend database is set.
    m_watch.setInterval(300);
    connect(&m_watch, &QTimer::timeout, this, &VlessServer::checkRevocations);
}

VlessServer::~VlessServer()
{
    // The engine is stopped before the database connection is closed and removed by name.
    stopEngine();
    if (!m_dbConnection.isEmpty()) {
        QSqlDatabase::database(m_dbConnection).close();
        QSqlDatabase::removeDatabase(m_dbConnection);
    }
}

QByteArray VlessServer::config() const
{
    QJsonArray clients;
    // Revoked identities are skipped, but i still counts them, so user-N stays tied to an
    // identity's place in the list across restarts.
    for (int i = 0; i < m_options.identities.size(); ++i) {
        const QString& id = m_options.identities.at(i);
        if (!m_revoked.contains(id))
            clients.append(QJsonObject{{QStringLiteral("id"), dashed(id)},
                                       {QStringLiteral("email"), QStringLiteral("user-%1@dev").arg(i)}});
    }
    if (!m_options.backendIdentity.isEmpty())
        clients.append(QJsonObject{{QStringLiteral("id"), dashed(m_options.backendIdentity)},
                                   {QStringLiteral("email"), kBackendEmail}});
    const QJsonObject tls{
        {QStringLiteral("certificates"),
         QJsonArray{QJsonObject{{QStringLiteral("certificate"), pemLines(m_options.certPem)},
                                {QStringLiteral("key"), pemLines(m_options.keyPem)}}}}};
    const QJsonObject settings{{QStringLiteral("clients"), clients},
                               {QStringLiteral("decryption"), QStringLiteral("none")}};
    // Both inbounds share one port number (h2 over TCP, QUIC over UDP) and carry the same client
    // list and TLS certificate.
    auto inbound = [&](const QString& tag, const QJsonObject& stream) {
        return QJsonObject{
            {QStringLiteral("tag"), tag},           {QStringLiteral("listen"), m_options.address},
            {QStringLiteral("port"), int(m_port)},  {QStringLiteral("protocol"), QStringLiteral("vless")},
            {QStringLiteral("settings"), settings}, {QStringLiteral("streamSettings"), stream}};
    };
    const QJsonObject h2{{QStringLiteral("network"), QStringLiteral("http")},
                         {QStringLiteral("security"), QStringLiteral("tls")},
                         {QStringLiteral("tlsSettings"), tls},
                         {QStringLiteral("httpSettings"),
                          QJsonObject{{QStringLiteral("path"), m_options.h2Path},
                                      {QStringLiteral("host"), QJsonArray{m_options.serverName}}}}};
    const QJsonObject quic{{QStringLiteral("network"), QStringLiteral("quic")},
                           {QStringLiteral("security"), QStringLiteral("tls")},
                           {QStringLiteral("tlsSettings"), tls},
                           {QStringLiteral("quicSettings"),
                            QJsonObject{{QStringLiteral("security"), QStringLiteral("none")},
                                        {QStringLiteral("key"), QString()},
                                        {QStringLiteral("header"),
                                         QJsonObject{{QStringLiteral("type"), QStringLiteral("none")}}}}}};
    QJsonArray rules;
    if (!m_options.backendIdentity.isEmpty()) {
        // The backend identity is in every client's list: it reaches the backend and nothing else.
        const QString host = m_options.backendAddress.section(QLatin1Char(':'), 0, -2);
        const QString port = m_options.backendAddress.section(QLatin1Char(':'), -1);
        rules.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("field")},
                                 {QStringLiteral("user"), QJsonArray{kBackendEmail}},
                                 {QStringLiteral("ip"), QJsonArray{host}},
                                 {QStringLiteral("port"), port},
                                 {QStringLiteral("outboundTag"), QStringLiteral("direct")}});
        // Rules are tried in order: the first sends backend traffic for that one address out
        // directly, and this one sends the rest of the backend's traffic to the blackhole.
        rules.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("field")},
                                 {QStringLiteral("user"), QJsonArray{kBackendEmail}},
                                 {QStringLiteral("outboundTag"), QStringLiteral("blocked")}});
    }
    const QJsonObject config{
        {QStringLiteral("log"), QJsonObject{{QStringLiteral("loglevel"), QStringLiteral("warning")},
                                            {QStringLiteral("access"), m_options.accessLog}}},
        {QStringLiteral("inbounds"),
         QJsonArray{inbound(QStringLiteral("h2"), h2), inbound(QStringLiteral("quic"), quic)}},
        {QStringLiteral("outbounds"),
         QJsonArray{QJsonObject{{QStringLiteral("tag"), QStringLiteral("direct")},
                                {QStringLiteral("protocol"), QStringLiteral("freedom")}},
                    QJsonObject{{QStringLiteral("tag"), QStringLiteral("blocked")},
                                {QStringLiteral("protocol"), QStringLiteral("blackhole")}}}},
        {QStringLiteral("routing"), QJsonObject{{QStringLiteral("rules"), rules}}},
    };
    return QJsonDocument(config).toJson(QJsonDocument::Compact);
}

QString VlessServer::start()
{
    const QHostAddress address(m_options.address);
    if (address.isNull())
        return QStringLiteral("--listen must be an IP address");
    // A port given in the options is used as is, without a check; 0 asks freePort for one.
    m_port = m_options.port ? m_options.port : freePort(address);
    if (m_port == 0)
        return QStringLiteral("no free port on %1").arg(m_options.address);
    if (!m_options.backendDb.isEmpty()) {
        // The unique connection name keeps several servers in one process from sharing a
        // QSqlDatabase connection.
        m_dbConnection = QStringLiteral("revocations-") + QUuid::createUuid().toString(QUuid::Id128);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_dbConnection);
        db.setDatabaseName(m_options.backendDb);
        // Read-only by use, not by flag: a read-only connection cannot join the backend's WAL journal.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        // The connection is not opened here; QSqlDatabase::database in checkRevocations opens it
        // on the first tick.
        m_watch.start();
    }
    return launch();
}

QString VlessServer::launch()
{
    // stdin: makes the engine read its configuration from standard input, which is written and
    // closed below.
    m_engine.start(m_options.engine, {QStringLiteral("-config"), QStringLiteral("stdin:")});
    if (!m_engine.waitForStarted(5000))
        return QStringLiteral("the engine %1 did not start: %2")
            .arg(m_options.engine, m_engine.errorString());
    m_engine.write(config());
    m_engine.waitForBytesWritten(5000); // no event loop runs while we wait below
    // Closing the write channel gives the engine end-of-file, so it knows the configuration is
    // complete.
    m_engine.closeWriteChannel();
    QDeadlineTimer deadline(10'000);
    // Polls for up to 10 s. Each round checks that the engine still runs, tries a 100 ms TCP
    // connect, and sleeps 20 ms. Only the TCP h2 inbound is probed.
    while (!deadline.hasExpired()) {
        if (m_engine.state() != QProcess::Running)
            return QStringLiteral("the engine ended (status %1)").arg(m_engine.exitCode());
        QTcpSocket probe;
        probe.connectToHost(QHostAddress(m_options.address), m_port);
        if (probe.waitForConnected(100))
            return {};
        QThread::msleep(20);
    }
    return QStringLiteral("the engine did not listen in time");
}

void VlessServer::stopEngine()
{
    if (m_engine.state() == QProcess::NotRunning)
        return;
    // Sends SIGTERM first, and SIGKILL only if the engine has not exited within 3 s.
    m_engine.terminate();
    if (!m_engine.waitForFinished(3000)) {
        m_engine.kill();
        m_engine.waitForFinished(3000);
    }
}

void VlessServer::checkRevocations()
{
    // QSqlDatabase::database opens the connection if it is closed, so each tick retries an open
    // that failed before.
    QSqlDatabase db = QSqlDatabase::database(m_dbConnection);
    QSqlQuery query(db);
    if (!db.isOpen() || !query.exec(QStringLiteral("SELECT uuid_hex, expires_at FROM vpn_credentials"))) {
        // The backend may not have made it yet, or holds it a moment: said once, tried again.
        const QString problem = db.isOpen() ? query.lastError().text() : db.lastError().text();
        // Logs only when the problem text changes, so the retry every 300 ms does not flood
        // stderr.
        if (problem != m_lastDbProblem)
            logLine(QStringLiteral("cannot read the backend's credentials yet: %1").arg(problem));
        m_lastDbProblem = problem;
        return;
    }
    m_lastDbProblem.clear();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QSet<QString> live;
    while (query.next()) {
        const QString id = query.value(0).toString().toLower();
        // Rows for identities outside this server's pool are ignored.
        if (!m_options.identities.contains(id))
            continue;
        if (!m_issued.contains(id)) {
            // Its place in the pool, never the identity: a line tests can wait for.
            logLine(QStringLiteral("identity %1 issued").arg(m_options.identities.indexOf(id)));
            m_issued.insert(id);
        }
        // expires_at is compared with now in seconds; a row expiring exactly now already counts as
        // not live.
        if (query.value(1).toLongLong() > now)
            live.insert(id);
    }
    bool changed = false;
    // An identity is revoked once it has been seen in the table and is no longer live, either
    // because its row expired or because the row is gone. An identity never seen in the table is
    // left alone.
    for (const QString& id : std::as_const(m_issued)) {
        if (!live.contains(id) && !m_revoked.contains(id)) {
            m_revoked.insert(id);
            changed = true;
        }
    }
    if (!changed)
        return;
    logLine(
        QStringLiteral("%1 identities revoked; restarting the engine without them").arg(m_revoked.size()));
    // The engine is stopped and relaunched on the same m_port with a config built from the updated
    // m_revoked; launch blocks this thread again while it waits for the port.
    stopEngine();
    if (const QString error = launch(); !error.isEmpty())
        logLine(QStringLiteral("restart failed: %1").arg(error));
    else
        logLine(QStringLiteral("engine restarted"));
}
