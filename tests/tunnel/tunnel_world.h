#pragma once

// The system-wide tunnel's world for one test, inside a NetnsPair: in the server namespace a VLESS
// server (zembrio-devvless on 10.233.0.1) and the test's targets (a web site on 10.233.1.1 and
// fd77:1::1 and a DNS server on 10.233.1.1:53, served by this process and recording who reached
// them); in the client namespace the tunnel helper (zembrio-tunneld, its socket in the test's folder)
// and the real core asking it, plus whatever commands the test runs there (curl, dig).
//
// Binaries come from the environment: ZEMBRIO_TUNNELD, ZEMBRIO_REAL_CORE, ZEMBRIO_DEVVLESS,
// ZEMBRIO_DEVKEYS and ZEMBRIO_DEV_KEYS (the build's dev keys: the VLESS CA both sides trust).

#include "netns_pair.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLocalSocket>
#include <QNetworkDatagram>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <QUuid>

#include <csignal>
#include <memory>
#include <sys/prctl.h>

// The targets in the server namespace. Every HTTP request and DNS query is recorded with the address
// it came from: through the tunnel that is the VLESS server's side, never the client's 10.233.0.2.
class TunnelTargets : public QObject {
public:
    struct Seen {
        QString peer;
        QByteArray what; // request line, or "dns"
    };
    QList<Seen> seen;

    explicit TunnelTargets(const QString& serverNamespace)
    {
        const NetnsPair::Enter inServer(serverNamespace);
        m_ok = inServer.ok() && m_web.listen(QHostAddress(NetnsPair::targetAddress), 0);
        m_ok = m_ok && m_web6.listen(QHostAddress(NetnsPair::targetAddress6), m_web.serverPort());
        m_ok = m_ok && m_dns.bind(QHostAddress(NetnsPair::targetAddress), 53);
        connect(&m_web, &QTcpServer::newConnection, this, [this] { accept(&m_web); });
        connect(&m_web6, &QTcpServer::newConnection, this, [this] { accept(&m_web6); });
        connect(&m_dns, &QUdpSocket::readyRead, this, &TunnelTargets::answerDns);
    }
    bool ok() const { return m_ok; }
    quint16 port() const { return m_web.serverPort(); }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://%1:%2%3").arg(NetnsPair::targetAddress).arg(port()).arg(path);
    }
    QStringList peersOf(const QByteArray& what) const
    {
        QStringList peers;
        for (const Seen& s : seen)
            if (s.what.contains(what))
                peers << s.peer;
        return peers;
    }

private:
    void accept(QTcpServer* server)
    {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            socket->setParent(this);
            auto head = std::make_shared<QByteArray>();
            auto upload = std::make_shared<qint64>(-1);
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head, upload] {
                if (*upload >= 0) {
                    // An upload's body: counted as it arrives, answered once whole.
                    *upload -= socket->readAll().size();
                    if (*upload <= 0)
                        reply(socket, "stored");
                    return;
                }
                head->append(socket->readAll());
                const qsizetype end = head->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray line = head->left(head->indexOf("\r\n"));
                seen.append({socket->peerAddress().toString(), line});
                const QList<QByteArray> words = line.split(' ');
                const QByteArray target = words.value(1);
                if (words.value(0) == "PUT") {
                    const qsizetype at = head->toLower().indexOf("content-length:");
                    *upload =
                        at < 0 ? 0
                               : head->mid(at + 15, head->indexOf('\r', at) - at - 15).trimmed().toLongLong();
                    const QByteArray body = head->mid(end + 4);
                    head->clear();
                    *upload -= body.size();
                    if (*upload <= 0)
                        reply(socket, "stored");
                    return;
                }
                if (target.startsWith("/bytes/")) {
                    reply(socket, QByteArray(target.mid(7).toLongLong(), 'z'));
                    return;
                }
                if (target.startsWith("/page/")) {
                    // A page for the browser: its title names the path.
                    reply(socket,
                          "<!DOCTYPE html><html><head><title>Page " + target +
                              "</title></head><body>through the tunnel</body></html>",
                          "text/html");
                    return;
                }
                reply(socket, "target reached: " + target);
            });
        }
    }
    static void reply(QTcpSocket* socket, const QByteArray& body, const QByteArray& type = "text/plain")
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    // Any question for an A record gets 10.233.1.1.
    void answerDns()
    {
        while (m_dns.hasPendingDatagrams()) {
            const QNetworkDatagram query = m_dns.receiveDatagram();
            const QByteArray q = query.data();
            seen.append({query.senderAddress().toString(), "dns"});
            if (q.size() < 12)
                continue;
            QByteArray answer = q;
            answer[2] = char(0x81);
            answer[3] = char(0x80);
            answer[6] = 0;
            answer[7] = 1; // one answer
            answer[8] = answer[9] = answer[10] = answer[11] = 0;
            // Only the question (the first one) is kept.
            qsizetype at = 12;
            while (at < q.size() && q[at] != 0)
                at += 1 + quint8(q[at]);
            answer.truncate(at + 5);
            answer += QByteArray::fromHex("c00c000100010000003c0004") + QByteArray::fromHex("0ae90101");
            m_dns.writeDatagram(answer, query.senderAddress(), query.senderPort());
        }
    }

    QTcpServer m_web;
    QTcpServer m_web6;
    QUdpSocket m_dns;
    bool m_ok = false;
};

class TunnelWorld {
public:
    static constexpr int allowedGroup = 47231; // a group no account of the machine is in

    static QString missing()
    {
        for (const char* name : {"ZEMBRIO_TUNNELD", "ZEMBRIO_REAL_CORE", "ZEMBRIO_DEVVLESS",
                                 "ZEMBRIO_DEVKEYS", "ZEMBRIO_DEV_KEYS"})
            if (qEnvironmentVariableIsEmpty(name))
                return QStringLiteral("%1 is not set").arg(QLatin1String(name));
        if (!QFile::exists(QStringLiteral("/usr/bin/v2ray")))
            return QStringLiteral("Debian's engine /usr/bin/v2ray is not installed (scripts/setup-deps)");
        return {};
    }

    TunnelWorld()
        : targets(net.server())
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("logs"));
        for (int i = 0; i < 4; ++i)
            m_identities << QUuid::createUuid().toString(QUuid::Id128);
        QFile ids(path(QStringLiteral("identities")));
        if (ids.open(QIODevice::WriteOnly))
            ids.write(m_identities.join(QLatin1Char('\n')).toLatin1());
    }
    ~TunnelWorld()
    {
        // The helper first: it takes its rules away as it stops.
        for (auto* process : {&m_core, &m_helper, &m_vless})
            stop(*process);
    }

    QString error() const
    {
        if (!net.error().isEmpty())
            return net.error();
        return targets.ok() ? QString()
                            : QStringLiteral("the targets could not listen in the server namespace");
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QStringList identities() const { return m_identities; }
    QString caFile() const
    {
        return qEnvironmentVariable("ZEMBRIO_DEV_KEYS") + QStringLiteral("/vless-ca/ca.crt");
    }
    QString helperSocket() const { return path(QStringLiteral("tunneld.sock")); }
    QString vpnChannel() const { return m_prefix + QStringLiteral("/vpn"); }
    quint16 vlessPort() const { return m_vlessPort; }
    qint64 helperPid() const { return m_helper.processId(); }
    QString accessLog() const { return readFile(path(QStringLiteral("logs/vless-access.log"))); }
    QString helperLog() const { return readFile(path(QStringLiteral("logs/tunneld.err"))); }
    QString coreLog() const { return readFile(path(QStringLiteral("logs/core.err"))); }
    QString diagnostics() const
    {
        return QStringLiteral("--- tunneld ---\n%1\n--- core ---\n%2\n--- vless ---\n%3\n--- access ---\n%4")
            .arg(helperLog().right(5000), coreLog().right(3000),
                 readFile(path(QStringLiteral("logs/vless.err"))).right(1500), accessLog().right(1500));
    }

    // The VLESS server on 10.233.0.1 (again on the same port when it ran before); empty on success.
    QString startServer(const QString& certDir = {})
    {
        stop(m_vless);
        QFile::remove(path(QStringLiteral("logs/vless.out")));
        QStringList args{QStringLiteral("--listen"),     NetnsPair::serverAddress,
                         QStringLiteral("--port"),       QString::number(m_vlessPort),
                         QStringLiteral("--identities"), path(QStringLiteral("identities")),
                         QStringLiteral("--access-log"), path(QStringLiteral("logs/vless-access.log"))};
        if (certDir.isEmpty())
            args << QStringLiteral("--keys") << qEnvironmentVariable("ZEMBRIO_DEV_KEYS");
        else
            args << QStringLiteral("--cert") << certDir + QStringLiteral("/server.crt")
                 << QStringLiteral("--key") << certDir + QStringLiteral("/server.key");
        QString error = launch(m_vless, QStringLiteral("vless"), net.server(),
                               qEnvironmentVariable("ZEMBRIO_DEVVLESS"), args);
        if (!error.isEmpty())
            return error;
        const QString line =
            waitForLine(m_vless, QStringLiteral("vless"), QStringLiteral("devvless listening on "), &error);
        m_vlessPort = quint16(line.section(QLatin1Char(':'), -1).trimmed().toUInt());
        return error;
    }
    void stopServer() { stop(m_vless); }

    // The helper in the client namespace; empty on success.
    QString startHelper(const QStringList& extra = {})
    {
        stop(m_helper);
        QFile::remove(path(QStringLiteral("logs/tunneld.out")));
        QString error =
            launch(m_helper, QStringLiteral("tunneld"), net.client(), qEnvironmentVariable("ZEMBRIO_TUNNELD"),
                   QStringList{QStringLiteral("--socket"), helperSocket(), QStringLiteral("--group"),
                               QString::number(allowedGroup), QStringLiteral("--runtime-dir"),
                               path(QStringLiteral("tunneld-run")), QStringLiteral("--server-ca"), caFile(),
                               QStringLiteral("--health-interval-ms"), QStringLiteral("1000")} +
                       extra);
        if (error.isEmpty())
            waitForLine(m_helper, QStringLiteral("tunneld"), QStringLiteral("tunneld listening on"), &error);
        return error;
    }
    // Kills the helper as a crash would: its rules stay behind.
    void killHelper()
    {
        m_helper.kill();
        m_helper.waitForFinished(5000);
    }

    // The real core in the client namespace, asking the helper; empty on success.
    QString startCore()
    {
        m_prefix = QStringLiteral("ztc.") + QUuid::createUuid().toString(QUuid::Id128);
        QString error =
            launch(m_core, QStringLiteral("core"), net.client(), qEnvironmentVariable("ZEMBRIO_REAL_CORE"),
                   {QStringLiteral("--channel-prefix"), m_prefix, QStringLiteral("--backend"),
                    // Its probe target: the probe reads the first bytes back, whatever the scheme.
                    QStringLiteral("https://%1:%2").arg(NetnsPair::targetAddress).arg(targets.port()),
                    QStringLiteral("--server-ca"), caFile(), QStringLiteral("--health-interval-ms"),
                    QStringLiteral("1000"), QStringLiteral("--tunnel-helper"), helperSocket()});
        if (error.isEmpty())
            waitForLine(m_core, QStringLiteral("core"), QStringLiteral("core listening on"), &error);
        return error;
    }

    // The server-group list naming this world's VLESS server.
    QString groups(const QString& name = QStringLiteral("vless.zembrio.test")) const
    {
        return QStringLiteral(R"([{"name":"t","servers":[{"server_addr":"%1:%2","tls_server_name":"%3",)"
                              R"("carriers":["http2","quic"]}]}])")
            .arg(NetnsPair::serverAddress)
            .arg(m_vlessPort)
            .arg(name);
    }

    // The engine the helper runs (its child), 0 when none.
    qint64 enginePid() const
    {
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(m_helper.processId()));
        if (!children.open(QIODevice::ReadOnly))
            return 0;
        return children.readAll().simplified().split(' ').value(0).toLongLong();
    }

    // Runs `program` in the client namespace while this process keeps serving the targets; its
    // standard output, and its exit code in *exitCode (-1: killed or timed out).
    QString inClient(const QString& program, const QStringList& args, int* exitCode = nullptr,
                     int timeoutMs = 30'000, qint64* elapsedMs = nullptr)
    {
        QProcess process;
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral("/usr/sbin/ip"), NetnsPair::execArgs(net.client(), program, args));
        const QDeadlineTimer deadline(timeoutMs);
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            process.waitForFinished(10);
        }
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        if (elapsedMs)
            *elapsedMs = clock.elapsed();
        if (exitCode)
            *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // One HTTP GET from the client namespace: the body, or empty with *exitCode set (curl's).
    QString fetch(const QString& url, int* exitCode = nullptr, qint64* elapsedMs = nullptr)
    {
        return inClient(QStringLiteral("curl"),
                        {QStringLiteral("-s"), QStringLiteral("-m"), QStringLiteral("8"), url}, exitCode,
                        20'000, elapsedMs);
    }
    // One DNS question from the client namespace to 10.233.1.1: the answer, empty when none came.
    QString lookup(const QString& name)
    {
        return inClient(QStringLiteral("dig"),
                        {QStringLiteral("+short"), QStringLiteral("+tries=1"), QStringLiteral("+time=2"),
                         QStringLiteral("@") + NetnsPair::targetAddress, name})
            .trimmed();
    }

    // One request line to the helper, as this process (root); the reply line.
    static QByteArray askHelper(const QString& socketPath, const QByteArray& bytes, int timeoutMs = 30'000)
    {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (!socket.waitForConnected(5000))
            return "no connection";
        socket.write(bytes);
        socket.flush();
        QByteArray reply;
        const QDeadlineTimer deadline(timeoutMs);
        while (!reply.contains('\n') && !deadline.hasExpired()) {
            if (!socket.waitForReadyRead(50) && socket.state() != QLocalSocket::ConnectedState &&
                socket.bytesAvailable() == 0)
                break;
            reply += socket.readAll();
        }
        return reply.trimmed();
    }
    QByteArray askHelper(const QByteArray& bytes, int timeoutMs = 30'000) const
    {
        return askHelper(helperSocket(), bytes, timeoutMs);
    }

    NetnsPair net;
    TunnelTargets targets;

private:
    static QString readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString launch(QProcess& process, const QString& name, const QString& ns, const QString& program,
                   const QStringList& args)
    {
        process.setWorkingDirectory(m_dir.path());
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(path(QStringLiteral("logs/%1.out").arg(name)));
        process.setStandardErrorFile(path(QStringLiteral("logs/%1.err").arg(name)), QIODevice::Append);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QDir(m_dir.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        process.setProcessEnvironment(env);
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // `ip netns exec` becomes the program: the process's id is the program's.
        process.start(QStringLiteral("/usr/sbin/ip"), NetnsPair::execArgs(ns, program, args));
        if (!process.waitForStarted(10'000))
            return QStringLiteral("%1 did not start: %2").arg(name, process.errorString());
        return {};
    }

    QString waitForLine(const QProcess& process, const QString& name, const QString& prefix,
                        QString* error) const
    {
        const QDeadlineTimer deadline(30'000);
        while (!deadline.hasExpired()) {
            for (const QString& line :
                 readFile(path(QStringLiteral("logs/%1.out").arg(name))).split(QLatin1Char('\n')))
                if (line.startsWith(prefix))
                    return line;
            if (process.state() == QProcess::NotRunning ||
                const_cast<QProcess&>(process).waitForFinished(20)) {
                *error = QStringLiteral("%1 ended before it was ready\n%2").arg(name, diagnostics());
                return {};
            }
        }
        *error = QStringLiteral("%1 was not ready in time\n%2").arg(name, diagnostics());
        return {};
    }

    static void stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10'000)) {
            process.kill();
            process.waitForFinished(5'000);
        }
    }

    QTemporaryDir m_dir;
    QProcess m_vless;
    QProcess m_helper;
    QProcess m_core;
    QString m_prefix;
    quint16 m_vlessPort = 0;
    QStringList m_identities;
};
