/*
 * Starts and stops, for one end-to-end test, a stack of processes that each append their output to
 * log files under a private temporary folder: an optional dev AI service, the dev backend, and
 * with the real core a VLESS server and a tunnel helper, then the core and the app. start() brings
 * them up in dependency order; waitForLine() finds each process's ready line by rereading its
 * logs, and the address printed there (AI IRC host and port, backend URL, inspector port) is
 * handed to the next process. isolatedEnvironment() points every process's settings, data, cache,
 * runtime and temporary folders into the stack's folder, which start() must create first. The dev
 * config file is written after the core is up and before the app starts. stop() takes everything
 * down in an order that keeps dependents ahead of what they use, and ends with the network
 * namespace.
 */
#include "e2e_stack.h"

#include <QCborValue>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QtEndian>
#include <QThread>
#include <QUrl>
#include <QUuid>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {
// Splits the whole file on newlines and keeps the last `lines` pieces. "a\nb\n" splits into "a",
// "b" and "", so with lines = 2 it returns "b\n". An unreadable or missing file gives an empty
// string.
QString tail(const QString& path, int lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    return all.mid(std::max<qsizetype>(0, all.size() - lines)).join(QLatin1Char('\n'));
}
} // namespace

E2eStack::E2eStack()
{
    // The prefix names the core's channels and the app's secure-store service (see start()), so
    // two stacks running at once never share them.
    m_prefix = QStringLiteral("zembrio.e2e.") + QUuid::createUuid().toString(QUuid::Id128);
}

E2eStack::~E2eStack()
{
    // No child process outlives the object, even when a test returns early without calling stop().
    stop();
}

// A process named "x" writing its error stream logs to "<stack folder>/logs/x.err".
QString E2eStack::logPath(const QString& name, const char* stream) const
{
    return m_dir.filePath(QStringLiteral("logs/%1.%2").arg(name, QLatin1String(stream)));
}

QString E2eStack::devConfigPath() const
{
    return m_dir.filePath(QStringLiteral("dev-config.json"));
}

QProcessEnvironment E2eStack::isolatedEnvironment() const
{
    // Starts from the test's own environment, so PATH and the other variables pass through
    // unchanged.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Settings, data (log, stores), cache, runtime files and local sockets all stay in this stack.
    const std::pair<const char*, const char*> folders[] = {{"XDG_CONFIG_HOME", "config"},
                                                           {"XDG_DATA_HOME", "data"},
                                                           {"XDG_CACHE_HOME", "cache"},
                                                           {"XDG_RUNTIME_DIR", "runtime"},
                                                           {"TMPDIR", "tmp"}};
    // Each variable gets the folder of the same name that start() creates, so start() has to run
    // before any process is launched with this environment.
    for (const auto& [variable, folder] : folders)
        env.insert(QLatin1String(variable), m_dir.filePath(QLatin1String(folder)));
    // Offscreen unless the run has a display for it (the display label: xcb on a private X server).
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               qEnvironmentVariable("ZEMBRIO_E2E_PLATFORM", QStringLiteral("offscreen")));
    return env;
}

QString E2eStack::launch(Proc& proc, const QString& program, const QStringList& args,
                         const QProcessEnvironment& env)
{
    // An unset binary variable is reported before any process object is made, so proc.process
    // keeps its earlier value.
    if (program.isEmpty())
        return QStringLiteral("the %1 binary is not set in the environment").arg(proc.name);
    proc.process = std::make_unique<QProcess>();
    proc.process->setProcessEnvironment(env);
    proc.process->setWorkingDirectory(m_dir.path());
    proc.process->setStandardInputFile(QProcess::nullDevice());
    // Output is appended, so lines from an earlier launch of the same name remain; startApp() and
    // startCore() remove the old logs first so waitForLine() cannot match a stale ready line.
    proc.process->setStandardOutputFile(logPath(proc.name, "out"), QIODevice::Append);
    proc.process->setStandardErrorFile(logPath(proc.name, "err"), QIODevice::Append);
#ifdef Q_OS_LINUX
    // When the test process dies (a timeout kill), its stack dies with it.
    proc.process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    proc.process->start(program, args);
    // Only the launch itself is waited for here; readiness is checked separately through
    // waitForLine().
    if (!proc.process->waitForStarted(10'000))
        return QStringLiteral("%1 did not start: %2").arg(proc.name, proc.process->errorString());
    return {};
}

// Each pass rereads both logs from their start and returns the first trimmed line that begins with
// `prefix`. On failure it returns an empty string and fills *error, so `error` must not be null.
// The process must already have been launched.
QString E2eStack::waitForLine(const Proc& proc, const QString& prefix, int deadlineMs, QString* error) const
{
    QDeadlineTimer deadline(deadlineMs);
    while (true) {
        for (const char* stream : {"out", "err"}) {
            QFile file(logPath(proc.name, stream));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine()).trimmed();
                if (line.startsWith(prefix))
                    return line;
            }
        }
        // Checked only after the scan, so a ready line written just before the process exited is
        // still found.
        if (proc.process->state() == QProcess::NotRunning) {
            *error = QStringLiteral("%1 ended before it was ready (exit %2)\n%3")
                         .arg(proc.name)
                         .arg(proc.process->exitCode())
                         .arg(diagnostics());
            return {};
        }
        if (deadline.hasExpired()) {
            *error = QStringLiteral("%1 was not ready in time\n%2").arg(proc.name, diagnostics());
            return {};
        }
        // Polls every 20 ms; waitForFinished() returns early when the process ends, so the exit is
        // noticed on the next pass.
        proc.process->waitForFinished(20); // the pace of looking; returns at once if it ends
    }
}

QString E2eStack::start(const Options& options)
{
    // m_dir is the stack's temporary folder; without it there is nowhere to put logs, stores or
    // sockets.
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    m_options = options;
    for (const char* folder : {"config", "data", "cache", "runtime", "tmp", "backend", "logs", "ai"})
        QDir(m_dir.path()).mkpath(QLatin1String(folder));
    // The XDG base directory spec asks for the runtime folder to be readable by its owner only.
    QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QProcessEnvironment env = isolatedEnvironment();
    QString error;

    // The same keys folder goes to the AI service and the backend, and is read again by
    // writeVlessAssets() and startCore().
    const QString keys = qEnvironmentVariable("ZEMBRIO_DEV_KEYS");
    if (keys.isEmpty())
        return QStringLiteral("ZEMBRIO_DEV_KEYS is not set");
    // With the real core everything from here on (this thread and every process it starts) runs in a
    // namespace of the stack's own: the helper's rules go there, never into the machine's network.
    if (options.core == Core::Real) {
        if (const QString missing = VlessWorld::missing(); !missing.isEmpty())
            return QStringLiteral("cannot run the real core: %1").arg(missing);
        // When no namespace can be made, the stack goes on without m_net. startHelper() is then
        // skipped (see below), and the core gets no --tunnel-helper argument.
        if (const QString why = NetnsPair::unavailable(); why.isEmpty()) {
            m_net = std::make_unique<NetnsPair>();
            if (!m_net->error().isEmpty())
                return m_net->error();
            m_inClient = std::make_unique<NetnsPair::Enter>(m_net->client());
            if (!m_inClient->ok())
                return QStringLiteral("cannot enter the stack's network namespace");
        } else {
            qWarning("e2e stack: %s; without a tunnel helper the VPN cannot be switched on", qPrintable(why));
        }
    }
    QStringList aiHostArgs;
    if (options.startAi) {
        error = launch(m_ai, qEnvironmentVariable("ZEMBRIO_DEVAI"),
                       QStringList{QStringLiteral("--keys"), keys, QStringLiteral("--data-dir"),
                                   m_dir.filePath(QStringLiteral("ai")), QStringLiteral("--backend-db"),
                                   m_dir.filePath(QStringLiteral("backend/backend.db"))} +
                           options.aiArgs,
                       env);
        if (!error.isEmpty())
            return error;
        const QString line =
            waitForLine(m_ai, QStringLiteral("devai listening irc="), options.readyDeadlineMs, &error);
        if (!error.isEmpty())
            return error;
        const QString where = line.mid(QStringLiteral("devai listening irc=").size());
        m_aiAddress = where.section(QLatin1Char(':'), 0, 0);
        m_aiPort = where.section(QLatin1Char(':'), 1, 1).toInt();
        aiHostArgs = QStringList{QStringLiteral("--ai-host"), m_aiAddress, QStringLiteral("--irc-port"),
                                 QString::number(m_aiPort)};
    }
    QStringList vpnIdentityArgs;
    if (options.core == Core::Real) {
        m_vless = std::make_unique<VlessWorld>();
        // The backend hands out credentials from the identities the VLESS server accepts.
        vpnIdentityArgs = QStringList{QStringLiteral("--vpn-identities"), m_vless->identitiesFile()};
    }
    // Port 0 lets the system choose a free port; the real address comes back in the backend's
    // ready line.
    error = launch(m_backend, qEnvironmentVariable("ZEMBRIO_DEVBACKEND"),
                   QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                               QStringLiteral("--data-dir"), m_dir.filePath(QStringLiteral("backend")),
                               QStringLiteral("--keys"), keys} +
                       aiHostArgs + vpnIdentityArgs + options.backendArgs,
                   env);
    if (!error.isEmpty())
        return error;
    const QString backendLine =
        waitForLine(m_backend, QStringLiteral("listening on "), options.readyDeadlineMs, &error);
    if (!error.isEmpty())
        return error;
    m_backendUrl = backendLine.mid(QStringLiteral("listening on ").size()).trimmed();

    QJsonObject assets;
    if (m_vless) {
        // Revoked credentials leave the server as the backend forgets them.
        VlessWorld::ServerOptions server{
            {}, QUrl(m_backendUrl).authority(), m_dir.filePath(QStringLiteral("backend/backend.db"))};
        // Inside the server namespace the backend's loopback address is out of reach, so a bridge
        // carries that port into it and the VLESS server listens on the namespace's own address.
        if (m_net && options.vlessInServerNamespace) {
            m_backendBridge = std::make_unique<LoopbackBridge>(m_net->server(), QUrl(m_backendUrl).port());
            if (!m_backendBridge->ok())
                return QStringLiteral("cannot bridge the backend into the server namespace");
            server.netns = m_net->server();
            server.listen = NetnsPair::serverAddress;
        }
        // Each step runs only if the ones before it succeeded, and the first error is returned.
        // The helper needs the namespace, and the encrypted groups need the running server's
        // world.
        error = m_vless->startServer(server);
        if (error.isEmpty() && m_net)
            error = startHelper();
        if (error.isEmpty())
            error = writeVlessAssets();
        if (!error.isEmpty())
            return error;
        assets.insert(QStringLiteral("assets_dir"), m_dir.filePath(QStringLiteral("assets")));
    }
    // The core comes before the config file and the app, because the app connects to it through
    // the channels that are named in the config.
    error = startCore();
    if (!error.isEmpty())
        return error;

    QJsonObject config{
        {QStringLiteral("backend_base_url"), m_backendUrl},
        {QStringLiteral("server_group_mirrors"),
         QJsonArray{m_backendUrl + QStringLiteral("/mirror1/cfg.enc"),
                    m_backendUrl + QStringLiteral("/mirror2/cfg.enc")}},
        {QStringLiteral("direct_web_probe_url"), m_backendUrl + QStringLiteral("/")},
        {QStringLiteral("web_search_url"), m_backendUrl + QStringLiteral("/search?q=")},
        {QStringLiteral("vpn_channel"), m_prefix + QStringLiteral("/vpn")},
        {QStringLiteral("push_channel"), m_prefix + QStringLiteral("/push")},
        {QStringLiteral("secure_store_service"), m_prefix},
    };
    // Later sources overwrite earlier keys one by one, so options.devConfig beats both the
    // defaults and the assets folder.
    for (const QJsonObject& extra : {assets, options.devConfig})
        for (auto it = extra.begin(); it != extra.end(); ++it)
            config.insert(it.key(), it.value());
    QFile file(devConfigPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(config).toJson()) < 0)
        return QStringLiteral("cannot write the dev config");
    file.close();
    // With startApp off, a test can prepare things first and call startApp() itself later.
    return options.startApp ? startApp() : QString();
}

// Copies the public key and the AI CA into the assets folder, writes the VLESS world's server
// groups as JSON, and encrypts them with the dev server-group key into server_groups.enc. m_vless
// must exist. QFile::copy does not overwrite, so a second call in the same folder fails.
QString E2eStack::writeVlessAssets()
{
    const QDir keys(qEnvironmentVariable("ZEMBRIO_DEV_KEYS"));
    const QDir assets(m_dir.filePath(QStringLiteral("assets")));
    assets.mkpath(QStringLiteral("."));
    for (const char* name : {"device_public_key.hex", "zembrio-ai-ca.crt"})
        if (!QFile::copy(keys.filePath(QLatin1String(name)), assets.filePath(QLatin1String(name))))
            return QStringLiteral("cannot copy %1 into the assets").arg(QLatin1String(name));
    QFile groups(m_vless->path(QStringLiteral("groups.json")));
    if (!groups.open(QIODevice::WriteOnly) || groups.write(m_vless->groups().toUtf8()) < 0)
        return QStringLiteral("cannot write the server groups");
    groups.close();
    QFile keyFile(keys.filePath(QStringLiteral("server_groups_key.hex")));
    if (!keyFile.open(QIODevice::ReadOnly))
        return QStringLiteral("no server-group key in the dev keys");
    return m_vless->devkeys({QStringLiteral("blob"), QStringLiteral("--group-key"),
                             QString::fromLatin1(keyFile.readAll().trimmed()), QStringLiteral("--version"),
                             QStringLiteral("1"), QStringLiteral("--in"), groups.fileName(),
                             QStringLiteral("--out"), assets.filePath(QStringLiteral("server_groups.enc"))});
}

QProcessEnvironment E2eStack::appEnvironment() const
{
    QProcessEnvironment env = isolatedEnvironment();
    // Test-specific variables replace any isolated ones of the same name.
    env.insert(m_options.appEnv);
    return env;
}

QString E2eStack::startApp()
{
    const QProcessEnvironment env = appEnvironment();
    // A fresh log file each run, so the ready line found is this run's.
    QFile::remove(logPath(m_app.name, "err"));
    QString error = launch(m_app, qEnvironmentVariable("ZEMBRIO_APP"),
                           QStringList{QStringLiteral("--dev-config"), devConfigPath(),
                                       QStringLiteral("--inspector"), QStringLiteral("0")} +
                               m_options.appArgs,
                           env);
    if (!error.isEmpty())
        return error;
    const QString line =
        waitForLine(m_app, QStringLiteral("inspector listening on "), m_options.readyDeadlineMs, &error);
    if (!error.isEmpty())
        return error;
    static const QRegularExpression portPattern(QStringLiteral(":(\\d+)$"));
    const auto match = portPattern.match(line);
    if (!match.hasMatch())
        return QStringLiteral("unreadable inspector line: %1").arg(line);
    m_inspectorPort = quint16(match.captured(1).toUInt());
    if (!m_inspector.connectTo(m_inspectorPort))
        return QStringLiteral("cannot connect to the inspector\n%1").arg(diagnostics());
    // On an X server without a window manager no window becomes active by itself; a user at a desktop
    // types into the window they look at, so the window is activated as a click on it would.
    if (!qEnvironmentVariableIsEmpty("ZEMBRIO_E2E_PLATFORM") &&
        !InspectorClient::waitFor(
            [&] {
                return m_inspector
                    .request({{QStringLiteral("cmd"), QStringLiteral("window")},
                              {QStringLiteral("activate"), true}})
                    .value(QStringLiteral("active"))
                    .toBool();
            },
            m_options.readyDeadlineMs))
        return QStringLiteral("the window never became active\n%1").arg(diagnostics());
    return {};
}

bool E2eStack::appRunning() const
{
    // False both before the first start and after the app has exited or been stopped.
    return m_app.process && m_app.process->state() == QProcess::Running;
}

// Asks the process to terminate, waits up to 5 s, then kills it and waits up to 5 s more. It does
// nothing for a process that was never launched or has already ended.
void E2eStack::terminate(Proc& proc)
{
    if (!proc.process || proc.process->state() == QProcess::NotRunning)
        return;
    proc.process->terminate();
    if (!proc.process->waitForFinished(5'000)) {
        proc.process->kill();
        proc.process->waitForFinished(5'000);
    }
}

QString E2eStack::startCore()
{
    // A fresh log each start, so the ready line found is this start's.
    for (const char* stream : {"out", "err"})
        QFile::remove(logPath(m_core.name, stream));
    // The core gets the same prefix that start() writes into the config's channel names, so the
    // app and the core meet on the same sockets.
    QStringList args{QStringLiteral("--channel-prefix"), m_prefix, QStringLiteral("--backend"), m_backendUrl};
    if (m_vless)
        // It trusts the dev VLESS CA only, and probes its engine often so a lost one is noticed soon.
        args << QStringLiteral("--server-ca")
             << qEnvironmentVariable("ZEMBRIO_DEV_KEYS") + QStringLiteral("/vless-ca/ca.crt")
             << QStringLiteral("--health-interval-ms") << QStringLiteral("1000");
    if (m_helper.process)
        args << QStringLiteral("--tunnel-helper") << helperSocket();
    // The real core's binary is chosen exactly when a VLESS world exists, that is for Core::Real.
    QString error = launch(m_core, qEnvironmentVariable(m_vless ? "ZEMBRIO_REAL_CORE" : "ZEMBRIO_CORE"),
                           args + m_options.coreArgs, isolatedEnvironment());
    // Only the error matters here; the core's ready line carries nothing the stack needs.
    if (error.isEmpty())
        waitForLine(m_core, QStringLiteral("core listening on"), m_options.readyDeadlineMs, &error);
    return error;
}

// Sends one "_control" request to the running core over its vpn channel. It returns empty on
// success and a message if the core answered with an "error" key, could not be reached, or did not
// answer within 10 s.
QString E2eStack::controlCore(const QCborMap& args) const
{
    constexpr int deadlineMs = 10'000;
    // The vpn channel's socket, from the core's line "... (sockets VPN, PUSH)". A bare name lives in the
    // core's temporary folder, which is the stack's.
    QFile out(logPath(m_core.name, "out"));
    if (!out.open(QIODevice::ReadOnly))
        return QStringLiteral("the core wrote no output");
    static const QRegularExpression pattern(QStringLiteral("\\(sockets ([^,]+), "));
    const auto match = pattern.match(QString::fromUtf8(out.readAll()));
    if (!match.hasMatch())
        return QStringLiteral("the core did not print its sockets");
    // The captured name is trimmed and joined to the stack's tmp folder, which is the TMPDIR that
    // isolatedEnvironment() gave the core.
    const QString socketName = folder() + QStringLiteral("/tmp/") + match.captured(1).trimmed();

    // One request frame: a 4-byte big-endian length, then the CBOR map.
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(deadlineMs))
        return QStringLiteral("cannot reach the core at %1: %2").arg(socketName, socket.errorString());
    const QByteArray body = QCborMap{{QStringLiteral("id"), 1},
                                     {QStringLiteral("method"), QStringLiteral("_control")},
                                     {QStringLiteral("args"), args}}
                                .toCborValue()
                                .toCbor();
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    socket.write(frame + body);
    QByteArray received;
    QDeadlineTimer deadline(deadlineMs);
    while (true) {
        received += socket.readAll();
        // Bytes arrive in pieces, so the frame is decoded only once it is whole. A length of 10
        // waits for 14 bytes, and anything after the frame is ignored.
        if (received.size() >= 4) {
            const quint32 size = qFromBigEndian<quint32>(received.constData());
            if (quint32(received.size()) >= 4 + size) {
                const QCborMap reply = QCborValue::fromCbor(received.mid(4, size)).toMap();
                if (reply.contains(QStringLiteral("error")))
                    return QStringLiteral("the core refused the control: %1")
                        .arg(reply.value(QStringLiteral("error")).toDiagnosticNotation());
                return {};
            }
        }
        // A socket the core closed, or 10 s without a full frame, ends the wait.
        if (deadline.hasExpired() || socket.state() != QLocalSocket::ConnectedState)
            return QStringLiteral("no answer from the core to the control");
        // Reads wait at most 50 ms at a time, so the deadline and the socket's state are checked
        // often.
        socket.waitForReadyRead(50);
    }
}

// Unlike terminate(), the core gets no request to stop: it is killed at once.
void E2eStack::killCore()
{
    if (!m_core.process || m_core.process->state() == QProcess::NotRunning)
        return;
    m_core.process->kill();
    m_core.process->waitForFinished(5'000);
}

void E2eStack::stopApp()
{
    // The inspector connection is closed first, so the app's exit does not surface as a failed
    // inspector request.
    m_inspector.disconnect();
    terminate(m_app);
}

// Each step does nothing for a process that is absent or already ended, or an object already
// reset, so stop() can follow an earlier stop() and still run again in the destructor. The
// namespace objects are released last, after every process that ran inside them.
void E2eStack::stop()
{
    stopApp();
    terminate(m_core);
    terminate(m_helper); // it takes the tunnel down as it stops
    m_vless.reset();     // the VLESS server, after the core that dials it
    terminate(m_backend);
    terminate(m_ai);
    m_backendBridge.reset();
    m_inClient.reset();
    m_net.reset();
}

QString E2eStack::helperSocket() const
{
    // The same path goes to the helper as --socket and to the core as --tunnel-helper.
    return m_dir.filePath(QStringLiteral("runtime/tunneld.sock"));
}

QString E2eStack::helperLog() const
{
    // Only the helper's error stream, up to its last 200 pieces.
    return tail(logPath(m_helper.name, "err"), 200);
}

QString E2eStack::startHelper()
{
    // As the system service runs it, on a socket of the stack's; the test runs as root, whom it serves.
    QString error = launch(m_helper, qEnvironmentVariable("ZEMBRIO_TUNNELD"),
                           {QStringLiteral("--socket"), helperSocket(), QStringLiteral("--group"),
                            QStringLiteral("47231"), QStringLiteral("--runtime-dir"),
                            m_dir.filePath(QStringLiteral("tunneld")), QStringLiteral("--server-ca"),
                            qEnvironmentVariable("ZEMBRIO_DEV_KEYS") + QStringLiteral("/vless-ca/ca.crt"),
                            QStringLiteral("--health-interval-ms"), QStringLiteral("1000")},
                           isolatedEnvironment());
    if (error.isEmpty())
        waitForLine(m_helper, QStringLiteral("tunneld listening on"), m_options.readyDeadlineMs, &error);
    return error;
}

// Collects the last 40 pieces of each non-blank log in start order, each under a heading with the
// process name and stream, then adds the VLESS world's own report when there is one.
QString E2eStack::diagnostics() const
{
    QString text;
    for (const Proc* proc : {&m_ai, &m_backend, &m_helper, &m_core, &m_app})
        for (const char* stream : {"out", "err"})
            if (const QString lines = tail(logPath(proc->name, stream), 40); !lines.trimmed().isEmpty())
                text += QStringLiteral("--- %1 %2 ---\n%3\n").arg(proc->name, QLatin1String(stream), lines);
    if (m_vless)
        text += m_vless->diagnostics() + QLatin1Char('\n');
    return text;
}
