#pragma once

// Two network namespaces made for one test and removed after it, also when it fails: a client one and
// a server one joined by a veth pair (client 10.233.0.2 and fd77::2, server 10.233.0.1 and fd77::1;
// the server also holds 10.233.1.1 and fd77:1::1, where a test puts its targets, so that they are not
// the VLESS server's address). Nothing of the machine's own network is touched: the veth ends are
// made inside the namespaces, and every process started in them is ended by its id before they go.
//
// Names carry the test process's id ("ztun<pid>x<n>c"); a run that was killed leaves names whose
// process is gone, and the next pair removes them first.

#include <csignal>
#include <fcntl.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <sched.h>
#include <unistd.h>

class NetnsPair {
public:
    static inline const QString serverAddress = QStringLiteral("10.233.0.1");
    static inline const QString clientAddress = QStringLiteral("10.233.0.2");
    static inline const QString targetAddress = QStringLiteral("10.233.1.1");
    static inline const QString targetAddress6 = QStringLiteral("fd77:1::1");

    // Why namespaces cannot be made here (one line), or empty when they can.
    static QString unavailable()
    {
        if (::geteuid() != 0)
            return QStringLiteral("needs root to make network namespaces (CI runs as root)");
        for (const char* tool : {"/usr/sbin/ip", "/usr/sbin/nft", "/usr/sbin/tc"})
            if (!QFile::exists(QLatin1String(tool)))
                return QStringLiteral("%1 is missing (scripts/setup-deps)").arg(QLatin1String(tool));
        NetnsPair probe;
        if (!probe.error().isEmpty())
            return QStringLiteral("cannot make network namespaces: %1").arg(probe.error());
        return {};
    }

    // unavailable(), asked once. A suite skips itself with it in initTestCase (QSKIP) and its main
    // returns skipExitCode then, so CTest reports it as skipped rather than passed.
    static const QString& skipReason()
    {
        static const QString reason = unavailable();
        return reason;
    }
    static constexpr int skipExitCode = 77;

    NetnsPair()
    {
        removeLeftovers();
        static int counter = 0;
        const QString base = QStringLiteral("ztun%1x%2").arg(::getpid()).arg(++counter);
        m_client = base + QLatin1Char('c');
        m_server = base + QLatin1Char('s');
        const QList<QStringList> steps{
            {QStringLiteral("netns"), QStringLiteral("add"), m_server},
            {QStringLiteral("netns"), QStringLiteral("add"), m_client},
            {QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("zt-c0"), QStringLiteral("netns"),
             m_client, QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"),
             QStringLiteral("name"), QStringLiteral("zt-s0"), QStringLiteral("netns"), m_server},
            // No link-local address appearing a moment after the link comes up: the namespace stays still.
            in(m_server, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("zt-s0"),
                          QStringLiteral("addrgenmode"), QStringLiteral("none")}),
            in(m_client, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("zt-c0"),
                          QStringLiteral("addrgenmode"), QStringLiteral("none")}),
            in(m_server,
               {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}),
            in(m_server,
               {QStringLiteral("addr"), QStringLiteral("add"), serverAddress + QStringLiteral("/24"),
                QStringLiteral("dev"), QStringLiteral("zt-s0")}),
            in(m_server, {QStringLiteral("-6"), QStringLiteral("addr"), QStringLiteral("add"),
                          QStringLiteral("fd77::1/64"), QStringLiteral("dev"), QStringLiteral("zt-s0"),
                          QStringLiteral("nodad")}),
            in(m_server,
               {QStringLiteral("addr"), QStringLiteral("add"), targetAddress + QStringLiteral("/32"),
                QStringLiteral("dev"), QStringLiteral("lo")}),
            in(m_server,
               {QStringLiteral("-6"), QStringLiteral("addr"), QStringLiteral("add"),
                targetAddress6 + QStringLiteral("/128"), QStringLiteral("dev"), QStringLiteral("lo")}),
            in(m_server, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("zt-s0"),
                          QStringLiteral("up")}),
            in(m_client,
               {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}),
            in(m_client,
               {QStringLiteral("addr"), QStringLiteral("add"), clientAddress + QStringLiteral("/24"),
                QStringLiteral("dev"), QStringLiteral("zt-c0")}),
            in(m_client, {QStringLiteral("-6"), QStringLiteral("addr"), QStringLiteral("add"),
                          QStringLiteral("fd77::2/64"), QStringLiteral("dev"), QStringLiteral("zt-c0"),
                          QStringLiteral("nodad")}),
            in(m_client, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("zt-c0"),
                          QStringLiteral("up")}),
            in(m_client, {QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"),
                          QStringLiteral("via"), serverAddress}),
            in(m_client, {QStringLiteral("-6"), QStringLiteral("route"), QStringLiteral("add"),
                          QStringLiteral("default"), QStringLiteral("via"), QStringLiteral("fd77::1")}),
        };
        for (const QStringList& step : steps) {
            const QString problem = ip(step);
            if (!problem.isEmpty()) {
                m_error = problem;
                return;
            }
        }
    }

    ~NetnsPair()
    {
        for (const QString& name : {m_client, m_server})
            remove(name);
    }
    NetnsPair(const NetnsPair&) = delete;
    NetnsPair& operator=(const NetnsPair&) = delete;

    QString error() const { return m_error; }
    QString client() const { return m_client; }
    QString server() const { return m_server; }

    // `program` with `args`, run inside namespace `name` (for QProcess: program "ip", these arguments).
    static QStringList execArgs(const QString& name, const QString& program, const QStringList& args)
    {
        return QStringList{QStringLiteral("netns"), QStringLiteral("exec"), name, program} + args;
    }

    // Runs a command inside `name` to its end; its standard output (and error, when asked).
    static QString run(const QString& name, const QString& program, const QStringList& args,
                       int* exitCode = nullptr, int timeoutMs = 30'000)
    {
        QProcess process;
        process.start(QStringLiteral("/usr/sbin/ip"), execArgs(name, program, args));
        process.waitForFinished(timeoutMs);
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        if (exitCode)
            *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The client namespace's network as the tunnel may change it: rules, routes, firewall, shaping,
    // links. Equal texts before and after: nothing left behind.
    QString clientSnapshot() const
    {
        QString out;
        for (const QStringList& command :
             {QStringList{QStringLiteral("/usr/sbin/nft"), QStringLiteral("list"), QStringLiteral("ruleset")},
              QStringList{QStringLiteral("/usr/sbin/ip"), QStringLiteral("rule")},
              QStringList{QStringLiteral("/usr/sbin/ip"), QStringLiteral("-6"), QStringLiteral("rule")},
              QStringList{QStringLiteral("/usr/sbin/ip"), QStringLiteral("route"), QStringLiteral("show"),
                          QStringLiteral("table"), QStringLiteral("all")},
              QStringList{QStringLiteral("/usr/sbin/ip"), QStringLiteral("-6"), QStringLiteral("route"),
                          QStringLiteral("show"), QStringLiteral("table"), QStringLiteral("all")},
              QStringList{QStringLiteral("/usr/sbin/tc"), QStringLiteral("qdisc"), QStringLiteral("show")},
              QStringList{QStringLiteral("/usr/sbin/tc"), QStringLiteral("filter"), QStringLiteral("show"),
                          QStringLiteral("dev"), QStringLiteral("zt-c0"), QStringLiteral("ingress")},
              QStringList{QStringLiteral("/usr/sbin/ip"), QStringLiteral("-brief"),
                          QStringLiteral("link")}}) {
            out += QStringLiteral("# %1\n").arg(command.join(QLatin1Char(' ')));
            out += run(m_client, command.first(), command.mid(1));
        }
        return out;
    }

    // While it lives, this thread's new sockets belong to namespace `name` (a test's own servers).
    class Enter {
    public:
        explicit Enter(const QString& name)
        {
            m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
            const int target = ::open(QFile::encodeName(QStringLiteral("/run/netns/") + name).constData(),
                                      O_RDONLY | O_CLOEXEC);
            m_ok = m_home >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
            if (target >= 0)
                ::close(target);
        }
        ~Enter()
        {
            if (m_ok)
                ::setns(m_home, CLONE_NEWNET);
            if (m_home >= 0)
                ::close(m_home);
        }
        bool ok() const { return m_ok; }

    private:
        int m_home = -1;
        bool m_ok = false;
    };

private:
    static QStringList in(const QString& name, const QStringList& args)
    {
        return QStringList{QStringLiteral("-n"), name} + args;
    }

    static QString ip(const QStringList& args)
    {
        QProcess process;
        process.start(QStringLiteral("/usr/sbin/ip"), args);
        if (!process.waitForFinished(10'000) || process.exitCode() != 0)
            return QStringLiteral("ip %1: %2")
                .arg(args.join(QLatin1Char(' ')),
                     QString::fromUtf8(process.readAllStandardError()).trimmed());
        return {};
    }

    // Ends every process still inside `name` (all of them started by this test), then the name.
    static void remove(const QString& name)
    {
        if (name.isEmpty() || !QFile::exists(QStringLiteral("/run/netns/") + name))
            return;
        const QDeadlineTimer deadline(5000);
        for (int signal : {SIGTERM, SIGKILL}) {
            QProcess pids;
            pids.start(QStringLiteral("/usr/sbin/ip"),
                       {QStringLiteral("netns"), QStringLiteral("pids"), name});
            pids.waitForFinished(5000);
            const QByteArray listed = pids.readAllStandardOutput().simplified();
            if (listed.isEmpty())
                break;
            for (const QByteArray& pid : listed.split(' '))
                ::kill(pid_t(pid.toLongLong()), signal);
            while (signal == SIGTERM && !deadline.hasExpired()) {
                QProcess again;
                again.start(QStringLiteral("/usr/sbin/ip"),
                            {QStringLiteral("netns"), QStringLiteral("pids"), name});
                again.waitForFinished(5000);
                if (again.readAllStandardOutput().simplified().isEmpty())
                    break;
                ::usleep(50'000);
            }
        }
        ip({QStringLiteral("netns"), QStringLiteral("del"), name});
    }

    // Names of this kind whose test process is gone: a run that was killed.
    static void removeLeftovers()
    {
        static const QRegularExpression ours(QStringLiteral("^ztun(\\d+)x\\d+[cs]$"));
        for (const QString& name : QDir(QStringLiteral("/run/netns")).entryList(QDir::Files | QDir::System)) {
            const QRegularExpressionMatch match = ours.match(name);
            if (!match.hasMatch())
                continue;
            const qint64 pid = match.captured(1).toLongLong();
            if (pid != ::getpid() && !QFile::exists(QStringLiteral("/proc/%1").arg(pid)))
                remove(name);
        }
    }

    QString m_client;
    QString m_server;
    QString m_error;
};

// A loopback port of one namespace that leads to the same port on the loopback of this thread's
// namespace: lets a server namespace reach a stand-in that listens on the client's 127.0.0.1 (the
// backend, which the core's plain-http rule keeps on loopback), without any route between them.
class LoopbackBridge : public QObject {
public:
    LoopbackBridge(const QString& listenNamespace, quint16 port)
        : m_port(port)
    {
        const NetnsPair::Enter there(listenNamespace);
        m_ok = there.ok() && m_server.listen(QHostAddress::LocalHost, port);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* in = m_server.nextPendingConnection()) {
                // Made here, so in this thread's namespace.
                auto* out = new QTcpSocket(in);
                in->setParent(this);
                connect(in, &QTcpSocket::readyRead, out, [in, out] { out->write(in->readAll()); });
                connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
                connect(out, &QTcpSocket::connected, out, [in, out] { out->write(in->readAll()); });
                connect(in, &QTcpSocket::disconnected, in, [in, out] {
                    out->disconnectFromHost();
                    in->deleteLater();
                });
                connect(out, &QTcpSocket::disconnected, in, [in] { in->disconnectFromHost(); });
                out->connectToHost(QHostAddress::LocalHost, m_port);
            }
        });
    }
    bool ok() const { return m_ok; }

private:
    quint16 m_port;
    QTcpServer m_server;
    bool m_ok = false;
};
