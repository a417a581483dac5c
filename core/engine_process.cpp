/*
 * Runs one engine child process and decides when it is usable or has failed. start() writes the
 * configuration to the child's standard input and starts a poll. On each tick, checkReady() passes
 * only after the engine's started line, a connectable HTTP socket, sole ownership of the API port
 * (and of the tunnel port, if any) read from /proc, and the required capabilities; it then emits
 * ready() once. onOutput() splits the merged output into lines, records classified failures with
 * their time, and copies warnings, errors and failures to the core log. Every failure goes through
 * fail(), which kills the child and emits exited() at most once per object.
 */
#include "engine_process.h"

#include "core_log.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

#include <csignal>
#include <QSet>
#include <sys/prctl.h>

namespace {
// Readiness poll interval, wait after each of SIGTERM and SIGKILL, number of failures kept, and
// the largest unfinished line held before it is dropped.
constexpr int kReadyPollMs = 20;
constexpr int kStopGraceMs = 3000;
constexpr qsizetype kKeptFailures = 32;
constexpr qsizetype kMaxLineBytes = 64 * 1024;
} // namespace

// Ranking used by failureSince and by the session: credential_refused 3, tls_error 2, any other
// non-empty code 1, and no failure 0.
int EngineFailure::weight() const
{
    if (code == credentialRefused)
        return 3;
    if (code == tlsError)
        return 2;
    return code.isEmpty() ? 0 : 1;
}

EngineFailure classifyEngineLine(const QString& line)
{
    // Certificate chain, name or validity: Go's TLS stack says "x509: ..." (over h2 and QUIC alike).
    if (line.contains(QLatin1String("x509:")) || line.contains(QLatin1String("tls: ")))
        return {EngineFailure::tlsError, QStringLiteral("the server's certificate was not accepted")};
    // A server that does not know the identity closes the stream before its response header.
    if (line.contains(QLatin1String("failed to read response version")))
        return {EngineFailure::credentialRefused, QStringLiteral("the server refused the credential")};
    // TLS is tested first, so a line containing both "x509:" and "connection refused" counts as
    // tls_error. All transport symptoms share the code server_unreachable, and a line matching
    // nothing gives an empty failure.
    if (line.contains(QLatin1String("connection refused")) ||
        line.contains(QLatin1String("no route to host")) || line.contains(QLatin1String("i/o timeout")) ||
        line.contains(QLatin1String("network is unreachable")) ||
        line.contains(QLatin1String("unexpected status")) ||
        line.contains(QLatin1String("no recent network activity")))
        return {EngineFailure::serverUnreachable, QStringLiteral("the server did not answer")};
    return {};
}

EngineProcess::ListenerCheck EngineProcess::checkListeners(quint16 port, qint64 pid)
{
    // The socket inodes the child holds.
    QSet<QByteArray> ours;
    // Each entry of /proc/<pid>/fd is a link; a socket reads as socket:[inode], and the inode
    // between the brackets is kept. For example, "socket:[12345]" gives "12345".
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.contains(QLatin1String("socket:[")))
            ours.insert(target.section(QLatin1Char('['), 1).chopped(1).toLatin1());
    }
    // Every listener on the port (state 0A), IPv4 and IPv6.
    bool found = false;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file{QString::fromLatin1(table)};
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Skips the table's header. In each row, fields 1, 3 and 9 are the local address, the
        // state and the inode; the port is the hex after the last colon, so 0100007F:1F90 gives
        // 8080.
        file.readLine();
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() < 10 || fields.at(3) != "0A")
                continue;
            const QByteArray local = fields.at(1);
            if (local.mid(local.lastIndexOf(':') + 1).toUInt(nullptr, 16) != port)
                continue;
            // A single listener on the port whose inode the child does not hold returns Shared at
            // once, whatever else listens. None means nobody listens yet, which checkReady treats
            // as "try again".
            if (!ours.contains(fields.at(9)))
                return ListenerCheck::Shared;
            found = true;
        }
    }
    return found ? ListenerCheck::OnlyOurs : ListenerCheck::None;
}

// CapEff is a hex mask. A missing file or line gives 0, which fails any non-zero requirement.
quint64 EngineProcess::effectiveCapabilities(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // readAll(): a file of /proc has no size, so atEnd() would stop before its first line.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("CapEff:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return 0;
}

EngineProcess::EngineProcess(const QString& program, QObject* parent)
    : QObject(parent)
    , m_program(program)
{
    // With merged channels, the engine's log reaches onOutput as one stream, whichever of its
    // outputs it writes to.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &EngineProcess::onOutput);
    connect(&m_process, &QProcess::finished, this, &EngineProcess::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(QStringLiteral("the engine %1 could not be started: %2")
                     .arg(m_program, m_process.errorString()));
    });
    m_readyPoll.setInterval(kReadyPollMs);
    connect(&m_readyPoll, &QTimer::timeout, this, &EngineProcess::checkReady);
    // An engine never outlives its core, however the core ends.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

EngineProcess::~EngineProcess()
{
    stop();
}

qint64 EngineProcess::pid() const
{
    return m_process.processId();
}

void EngineProcess::start(const EngineRun& run)
{
    m_run = run;
    // This clock times the ready time-out and stamps every recorded failure, so elapsedMs() and
    // failureSince() share one origin.
    m_clock.start();
    m_process.start(m_program, {QStringLiteral("-config"), QStringLiteral("stdin:")});
    if (!m_process.waitForStarted(5000))
        return; // errorOccurred reported it
    // The configuration holds the credential: it goes through the pipe and nowhere else.
    m_process.write(engineConfig(run));
    // Closing the pipe gives the engine end of input on standard input. The poll starts only after
    // a successful start.
    m_process.closeWriteChannel();
    m_readyPoll.start();
}

void EngineProcess::stop()
{
    m_readyPoll.stop();
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Set before terminating, so onFinished, which can run inside waitForFinished, does not treat
    // this end as a failure.
    m_stopping = true;
    m_process.terminate();
    if (!m_process.waitForFinished(kStopGraceMs)) {
        m_process.kill();
        m_process.waitForFinished(kStopGraceMs);
    }
}

void EngineProcess::checkReady()
{
    // Nothing is checked before the started line has appeared, and nothing once the engine is
    // ready.
    if (!m_startedLine || m_ready)
        return;
    // Each later stage simply returns while its condition is not met yet, so the next tick
    // retries. Only the time-out, a shared port or missing capabilities end the run.
    if (m_clock.elapsed() > readyTimeoutMs)
        return fail(QStringLiteral("the engine did not open its sockets in time"));
    if (!QFileInfo::exists(m_run.httpSocket()))
        return;
    QLocalSocket probe;
    probe.connectToServer(m_run.httpSocket());
    if (!probe.waitForConnected(200))
        return;
    // The connection only proves that the socket accepts; it is dropped at once.
    probe.abort();
    const ListenerCheck api = checkListeners(m_run.apiPort, m_process.processId());
    if (api == ListenerCheck::None)
        return; // not yet
    if (api == ListenerCheck::Shared)
        return fail(QStringLiteral("another process listens on the engine's API port %1").arg(m_run.apiPort));
    if (m_run.tproxyPort) {
        const ListenerCheck entry = checkListeners(m_run.tproxyPort, m_process.processId());
        if (entry == ListenerCheck::None)
            return;
        if (entry == ListenerCheck::Shared)
            return fail(
                QStringLiteral("another process listens on the tunnel's port %1").arg(m_run.tproxyPort));
    }
    if (m_run.requiredCapabilities) {
        const quint64 held = effectiveCapabilities(m_process.processId());
        // Every required bit must be held. For example, requiring 0x3000 while holding 0x1000
        // fails, and both masks are reported in hex.
        if ((held & m_run.requiredCapabilities) != m_run.requiredCapabilities)
            return fail(
                QStringLiteral("the engine runs without the capabilities it needs (it holds %1, needs %2)")
                    .arg(held, 0, 16)
                    .arg(m_run.requiredCapabilities, 0, 16));
    }
    m_ready = true;
    m_readyPoll.stop();
    Q_EMIT ready();
}

void EngineProcess::onOutput()
{
    m_partialLine += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_partialLine.indexOf('\n')) >= 0) {
        // Lines are cut at newlines in the raw bytes, so a line split across two reads is
        // completed on the next call; the unfinished tail stays in m_partialLine.
        const QString line = QString::fromUtf8(m_partialLine.left(end)).trimmed();
        m_partialLine.remove(0, end + 1);
        if (line.contains(QLatin1String(" started")) && line.contains(QLatin1String("V2Ray"))) {
            m_startedLine = true;
            checkReady();
        }
        const EngineFailure failure = classifyEngineLine(line);
        if (!failure.isEmpty()) {
            // Only the newest 32 failures are kept, each stamped with the clock that failureSince
            // compares against.
            m_failures.append({m_clock.elapsed(), failure});
            if (m_failures.size() > kKeptFailures)
                m_failures.removeFirst();
        }
        // Its warnings and errors are ours to see; its info lines name every destination visited.
        if (line.contains(QLatin1String("[Warning]")) || line.contains(QLatin1String("[Error]")) ||
            line.startsWith(QLatin1String("panic")) || !failure.isEmpty())
            coreLog(QStringLiteral("engine %1: %2").arg(pid()).arg(redactIdentities(line.left(400))));
    }
    // An unfinished piece longer than 64 KiB is discarded, so output with no newline cannot grow
    // the buffer without bound.
    if (m_partialLine.size() > kMaxLineBytes)
        m_partialLine.clear();
}

EngineFailure EngineProcess::failureSince(qint64 sinceMs) const
{
    // A failure replaces the best only when it is strictly heavier, so among equals the earliest
    // wins. With nothing since sinceMs, the result is empty.
    EngineFailure best;
    for (const Seen& seen : m_failures)
        if (seen.atMs >= sinceMs && seen.failure.weight() > best.weight())
            best = seen.failure;
    return best;
}

void EngineProcess::onFinished(int exitCode, QProcess::ExitStatus status)
{
    m_readyPoll.stop();
    // stop() and fail() both set m_stopping before the child ends, so an end they caused is not
    // reported a second time.
    if (m_stopping)
        return;
    // A configuration the engine rejects ends it with status 2 (a panic) before it starts.
    fail(status == QProcess::CrashExit ? QStringLiteral("the engine was killed")
                                       : QStringLiteral("the engine exited with status %1").arg(exitCode));
}

void EngineProcess::fail(const QString& why)
{
    if (m_stopping)
        return;
    m_stopping = true;
    m_readyPoll.stop();
    // The child is killed at once rather than terminated; m_stopping is already set while
    // onFinished runs during the wait.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kStopGraceMs);
    }
    Q_EMIT exited(why);
}
