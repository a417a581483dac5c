#pragma once

// A loopback world for the real core: a VLESS server (zembrio-devvless: Debian's engine in server
// mode, TLS from a CA of the build's dev keys or of the test's own) and the real zembrio-core, each a
// process of its own in a temporary folder, and the server-group lists that point at them.
//
// Binaries come from the environment: ZEMBRIO_REAL_CORE, ZEMBRIO_DEVVLESS, ZEMBRIO_DEVKEYS (the key
// tool) and ZEMBRIO_DEV_KEYS (the build's dev-keys folder, whose VLESS CA the core trusts).

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

class VlessWorld {
public:
    static inline const QString serverName = QStringLiteral("vless.zembrio.test");

    // Makes the pool of user identities (written to identitiesFile(), for the backend stand-in too)
    // and the backend identity.
    VlessWorld()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("logs"));
        for (int i = 0; i < 8; ++i)
            m_identities << QUuid::createUuid().toString(QUuid::Id128);
        m_backendIdentity = QUuid::createUuid().toString(QUuid::Id128);
        QFile ids(identitiesFile());
        if (ids.open(QIODevice::WriteOnly))
            ids.write(m_identities.join(QLatin1Char('\n')).toLatin1());
    }
    ~VlessWorld()
    {
        stop(m_core);
        stop(m_vless);
    }

    // What is missing to run at all; empty when everything is there.
    static QString missing()
    {
        for (const char* name :
             {"ZEMBRIO_REAL_CORE", "ZEMBRIO_DEVVLESS", "ZEMBRIO_DEVKEYS", "ZEMBRIO_DEV_KEYS"})
            if (qEnvironmentVariableIsEmpty(name))
                return QStringLiteral("%1 is not set").arg(QLatin1String(name));
        if (!QFileInfo(QStringLiteral("/usr/bin/v2ray")).isExecutable())
            return QStringLiteral("Debian's engine /usr/bin/v2ray is not installed (scripts/setup-deps)");
        return {};
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The pool of user identities the server accepts (32 hex digits each).
    QStringList identities() const { return m_identities; }
    QString backendIdentity() const { return m_backendIdentity; }
    QString identitiesFile() const { return path(QStringLiteral("identities")); }

    // Runs the key tool; empty text on success.
    QString devkeys(const QStringList& args) const
    {
        QProcess tool;
        tool.start(qEnvironmentVariable("ZEMBRIO_DEVKEYS"), args);
        if (!tool.waitForFinished(30'000) || tool.exitCode() != 0)
            return QStringLiteral("zembrio-devkeys %1 failed: %2")
                .arg(args.join(QLatin1Char(' ')), QString::fromUtf8(tool.readAllStandardError()));
        return {};
    }

    // A certificate for `name` in folder `out` (server.crt, server.key): from the build's dev CA, or
    // from a CA of the test's own (which the core does not trust) when `ownCa`.
    QString issueCert(const QString& out, const QString& name, int days, bool ownCa)
    {
        QString ca = QDir(qEnvironmentVariable("ZEMBRIO_DEV_KEYS")).filePath(QStringLiteral("vless-ca"));
        if (ownCa) {
            ca = path(QStringLiteral("own-ca"));
            if (const QString error = devkeys({QStringLiteral("server-ca"), QStringLiteral("--out"), ca});
                !error.isEmpty())
                return error;
        }
        return devkeys({QStringLiteral("issue-server-cert"), QStringLiteral("--ca"), ca,
                        QStringLiteral("--name"), name, QStringLiteral("--days"), QString::number(days),
                        QStringLiteral("--out"), out});
    }

    struct ServerOptions {
        QString certDir;        // empty: a certificate from the dev CA for serverName
        QString backendAddress; // "127.0.0.1:port" the backend identity may reach
        QString backendDb;      // watched for revocations; empty: none
        quint16 port = 0;       // 0: a free one
        QString netns{};        // a network namespace to run it in (its own address then: `listen`)
        QString listen{};       // the address it listens on; empty: loopback
    };

    // Starts the VLESS server; empty text on success.
    QString startServer(const ServerOptions& options)
    {
        stop(m_vless);
        QFile::remove(path(QStringLiteral("logs/vless.out")));
        const QString ids = identitiesFile();
        QStringList args{QStringLiteral("--port"),
                         QString::number(options.port),
                         QStringLiteral("--identities"),
                         ids,
                         QStringLiteral("--access-log"),
                         accessLogPath(),
                         QStringLiteral("--backend-identity"),
                         m_backendIdentity,
                         QStringLiteral("--backend-address"),
                         options.backendAddress};
        if (options.certDir.isEmpty())
            args << QStringLiteral("--keys") << qEnvironmentVariable("ZEMBRIO_DEV_KEYS");
        else
            args << QStringLiteral("--cert") << QDir(options.certDir).filePath(QStringLiteral("server.crt"))
                 << QStringLiteral("--key") << QDir(options.certDir).filePath(QStringLiteral("server.key"));
        if (!options.backendDb.isEmpty())
            args << QStringLiteral("--backend-db") << options.backendDb;
        if (!options.listen.isEmpty())
            args << QStringLiteral("--listen") << options.listen;
        QString program = qEnvironmentVariable("ZEMBRIO_DEVVLESS");
        if (!options.netns.isEmpty()) {
            args =
                QStringList{QStringLiteral("netns"), QStringLiteral("exec"), options.netns, program} + args;
            program = QStringLiteral("/usr/sbin/ip");
        }
        QString error = launch(m_vless, QStringLiteral("vless"), program, args);
        if (!error.isEmpty())
            return error;
        const QString line =
            waitForLine(QStringLiteral("vless"), QStringLiteral("devvless listening on "), &error);
        m_vlessAddress = line.mid(QStringLiteral("devvless listening on ").size()).trimmed();
        return error;
    }

    // Starts the core with `backendUrl` as its backend (and probe target); empty text on success.
    QString startCore(const QString& backendUrl, const QStringList& extraArgs = {})
    {
        m_prefix = QStringLiteral("zrc.") + QUuid::createUuid().toString(QUuid::Id128);
        const QString ca =
            QDir(qEnvironmentVariable("ZEMBRIO_DEV_KEYS")).filePath(QStringLiteral("vless-ca/ca.crt"));
        QString error =
            launch(m_core, QStringLiteral("core"), qEnvironmentVariable("ZEMBRIO_REAL_CORE"),
                   QStringList{QStringLiteral("--channel-prefix"), m_prefix, QStringLiteral("--backend"),
                               backendUrl, QStringLiteral("--server-ca"), ca,
                               QStringLiteral("--health-interval-ms"), QStringLiteral("1000")} +
                       extraArgs);
        if (error.isEmpty())
            waitForLine(QStringLiteral("core"), QStringLiteral("core listening on"), &error);
        return error;
    }

    void stopServer() { stop(m_vless); }

    QString vpnChannel() const { return m_prefix + QStringLiteral("/vpn"); }
    QString pushChannel() const { return m_prefix + QStringLiteral("/push"); }
    QString vlessAddress() const { return m_vlessAddress; }
    quint16 vlessPort() const { return quint16(m_vlessAddress.section(QLatin1Char(':'), -1).toUInt()); }
    qint64 corePid() const { return m_core.processId(); }
    QString accessLogPath() const { return path(QStringLiteral("logs/vless-access.log")); }
    QString accessLog() const { return readFile(accessLogPath()); }
    QString coreLog() const { return readFile(path(QStringLiteral("logs/core.err"))); }
    QString vlessLog() const { return readFile(path(QStringLiteral("logs/vless.err"))); }
    QString diagnostics() const
    {
        return QStringLiteral("--- core ---\n%1\n--- vless ---\n%2\n--- access ---\n%3")
            .arg(coreLog().right(4000), vlessLog().right(2000), accessLog().right(2000));
    }

    // The list the client would pass: one group per entry of `servers` ("address:port" or empty for
    // this world's server), each server with `name` as its TLS name and `carriers`.
    QString groups(const QStringList& servers = {QString()}, const QString& name = serverName,
                   const QStringList& carriers = {QStringLiteral("http2"), QStringLiteral("quic")}) const
    {
        QJsonArray list;
        for (const QString& server : servers) {
            list.append(
                QJsonObject{{QStringLiteral("name"), QStringLiteral("test")},
                            {QStringLiteral("backend_uuid"), m_backendIdentity},
                            {QStringLiteral("servers"),
                             QJsonArray{QJsonObject{
                                 {QStringLiteral("server_addr"), server.isEmpty() ? m_vlessAddress : server},
                                 {QStringLiteral("tls_server_name"), name},
                                 {QStringLiteral("carriers"), QJsonArray::fromStringList(carriers)}}}}});
        }
        return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    }

    // The engines the core runs, by process id (its children).
    QList<qint64> enginePids() const
    {
        QList<qint64> pids;
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(corePid()));
        if (children.open(QIODevice::ReadOnly))
            for (const QByteArray& pid : children.readAll().simplified().split(' '))
                if (!pid.isEmpty())
                    pids << pid.toLongLong();
        return pids;
    }

private:
    static QString readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString launch(QProcess& process, const QString& name, const QString& program, const QStringList& args)
    {
        process.setWorkingDirectory(m_dir.path());
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(path(QStringLiteral("logs/%1.out").arg(name)));
        process.setStandardErrorFile(path(QStringLiteral("logs/%1.err").arg(name)));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QDir(m_dir.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        process.setProcessEnvironment(env);
#ifdef Q_OS_LINUX
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
        process.start(program, args);
        if (!process.waitForStarted(10'000))
            return QStringLiteral("%1 did not start: %2").arg(name, process.errorString());
        return {};
    }

    QString waitForLine(const QString& name, const QString& prefix, QString* error) const
    {
        const QProcess& process = name == QLatin1String("core") ? m_core : m_vless;
        QDeadlineTimer deadline(30'000);
        while (!deadline.hasExpired()) {
            for (const QString& line :
                 readFile(path(QStringLiteral("logs/%1.out").arg(name))).split(QLatin1Char('\n')))
                if (line.startsWith(prefix))
                    return line;
            if (process.state() == QProcess::NotRunning) {
                *error = QStringLiteral("%1 ended before it was ready\n%2").arg(name, diagnostics());
                return {};
            }
            QThread::msleep(20);
        }
        *error = QStringLiteral("%1 was not ready in time\n%2").arg(name, diagnostics());
        return {};
    }

    static void stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5'000)) {
            process.kill();
            process.waitForFinished(5'000);
        }
    }

    QTemporaryDir m_dir;
    QProcess m_vless;
    QProcess m_core;
    QString m_vlessAddress;
    QString m_prefix;
    QStringList m_identities;
    QString m_backendIdentity;
};
