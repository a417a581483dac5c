// zembrio-core: the Linux native core, one per user, run as the user. Serves PREFIX/vpn (backend
// transport, tunnel, traffic figures, browser proxy, pushed state) and PREFIX/push over the native
// channel, and carries the traffic over VLESS through Debian's engine, which it starts and watches.
// Prints "core listening on ..." once both channels accept connections.

#include "core_channels.h"
#include "core_config.h"
#include "core_log.h"
#include "core_service.h"
#include "quit_on_signals.h"

#include "backend_exchange.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

namespace {
int fail(const QString& message)
{
    QTextStream(stderr) << "zembrio-core: " << message << Qt::endl;
    return 2;
}

int positive(const QCommandLineParser& parser, const QString& name, bool* ok)
{
    const int value = parser.value(name).toInt(ok);
    *ok = *ok && value > 0;
    return value;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zembrio-core"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The native core: VLESS through Debian's engine"));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("channel-prefix"),
         QStringLiteral("Channel name prefix (serves NAME/vpn, NAME/push)."), QStringLiteral("NAME"),
         QStringLiteral(ZEMBRIO_CORE_CHANNEL_PREFIX)},
        {QStringLiteral("backend"), QStringLiteral("Backend base URL (http only for loopback)."),
         QStringLiteral("URL"), QStringLiteral(ZEMBRIO_CORE_BACKEND_URL)},
        {QStringLiteral("engine"), QStringLiteral("The engine program."), QStringLiteral("PATH"),
         QStringLiteral(ZEMBRIO_CORE_ENGINE)},
        {QStringLiteral("server-ca"), QStringLiteral("The CA certificate (PEM) the VLESS servers' chain to."),
         QStringLiteral("FILE"), QStringLiteral(ZEMBRIO_CORE_SERVER_CA)},
        {QStringLiteral("status-wait-ms"),
         QStringLiteral("How long a statusUpdate call waits for a change before answering anyway."),
         QStringLiteral("MS"), QStringLiteral("50000")},
        {QStringLiteral("health-interval-ms"),
         QStringLiteral("Pause between two probes through a running tunnel or browser proxy."),
         QStringLiteral("MS"), QStringLiteral("5000")},
        {QStringLiteral("tunnel-helper"),
         QStringLiteral("The socket of the helper that runs the system-wide tunnel (empty: none)."),
         QStringLiteral("PATH"), QStringLiteral(ZEMBRIO_CORE_TUNNEL_HELPER)},
    });
    parser.process(app);

    const QString prefix = parser.value(QStringLiteral("channel-prefix"));
    if (prefix.isEmpty())
        return fail(QStringLiteral("--channel-prefix is required"));
    const QUrl backend(parser.value(QStringLiteral("backend")));
    if (const QString problem = BackendExchange::checkBaseUrl(backend); !problem.isEmpty())
        return fail(problem);

    CoreService::Options options;
    options.backendUrl = backend;
    bool ok1 = false, ok2 = false;
    options.statusWaitMs = positive(parser, QStringLiteral("status-wait-ms"), &ok1);
    options.engine.healthIntervalMs = positive(parser, QStringLiteral("health-interval-ms"), &ok2);
    if (!ok1 || !ok2)
        return fail(QStringLiteral("--status-wait-ms and --health-interval-ms take positive integers"));

    options.tunnelHelper = parser.value(QStringLiteral("tunnel-helper"));
    options.engine.program = parser.value(QStringLiteral("engine"));
    if (!QFileInfo(options.engine.program).isExecutable())
        return fail(
            QStringLiteral("the engine %1 is not an executable program (Debian: apt-get install v2ray)")
                .arg(options.engine.program));
    QFile ca(parser.value(QStringLiteral("server-ca")));
    if (!ca.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the server CA %1: %2").arg(ca.fileName(), ca.errorString()));
    options.engine.caPem = ca.readAll();
    if (!options.engine.caPem.contains("-----BEGIN CERTIFICATE-----"))
        return fail(QStringLiteral("%1 holds no PEM certificate").arg(ca.fileName()));
    options.engine.probeTarget = {
        backend.host(), quint16(backend.port(backend.scheme() == QLatin1String("https") ? 443 : 80))};

    // The engines' sockets live here: a folder only this user can enter, gone when the core stops.
    QString runtimeBase = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtimeBase.isEmpty())
        runtimeBase = QDir::tempPath();
    QTemporaryDir runtime(runtimeBase + QStringLiteral("/zembrio-core-XXXXXX"));
    if (!runtime.isValid())
        return fail(QStringLiteral("cannot create a private folder under %1").arg(runtimeBase));
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    options.engine.runtimeDir = runtime.path();

    CoreService core(options);
    CoreChannels channels(prefix, core);
    QString error;
    if (!channels.listen(&error))
        return fail(error);

    ProcessSignals::quitOnSignals(app);
    channels.announce();
    const int rc = app.exec();
    coreLog(QStringLiteral("stopping"));
    return rc;
}
