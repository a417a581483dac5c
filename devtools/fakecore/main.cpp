// zembrio-fakecore: a stand-in for the native core, reached over the native channel exactly as the real
// one would be. Serves PREFIX/vpn (backend transport, simulated tunnel, browser proxy) and
// PREFIX/push (push provider) and prints "core listening on ..." once both are up.

#include "core_channels.h"
#include "core_service.h"
#include "quit_on_signals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {
// Every invalid option ends start-up through here, so each one exits with status 2 after one line
// on stderr.
int fail(const QString& message)
{
    QTextStream(stderr) << "zembrio-fakecore: " << message << Qt::endl;
    return 2;
}

// toInt sets *ok to false on non-numeric text and returns 0, so callers must check ok and not only
// the value.
int intOption(const QCommandLineParser& parser, const QString& name, bool* ok)
{
    return parser.value(name).toInt(ok);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zembrio-fakecore"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in for the native core"));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("channel-prefix"),
         QStringLiteral("Channel name prefix (serves NAME/vpn, NAME/push)."), QStringLiteral("NAME")},
        {QStringLiteral("backend"), QStringLiteral("Backend base URL (http only for loopback)."),
         QStringLiteral("URL")},
        {QStringLiteral("push-permission"),
         QStringLiteral("Notification permission: not_determined|authorized|denied|unsupported."),
         QStringLiteral("STATE"), QStringLiteral("not_determined")},
        {QStringLiteral("transition-ms"), QStringLiteral("Time the tunnel takes to come up or go down."),
         QStringLiteral("MS"), QStringLiteral("300")},
        {QStringLiteral("traffic-rate"),
         QStringLiteral("Simulated download bytes per second while up (0: none)."), QStringLiteral("BYTES"),
         QStringLiteral("250000")},
        {QStringLiteral("latency-ms"), QStringLiteral("Simulated latency."), QStringLiteral("MS"),
         QStringLiteral("42")},
        {QStringLiteral("proxy-new-port"),
         QStringLiteral("Every browserProxyStart moves a running browser proxy to a new port.")},
        {QStringLiteral("fault"),
         QStringLiteral("Fault for a method, repeatable: METHOD=error:CODE[:MESSAGE] | METHOD=null | "
                        "METHOD=hang | METHOD=drop."),
         QStringLiteral("RULE")},
    });
    // process() answers --help itself and stops the program on an unknown option, so the checks
    // below see only known options.
    parser.process(app);

    const QString prefix = parser.value(QStringLiteral("channel-prefix"));
    // This option has no default, so an empty value means it was not given.
    if (prefix.isEmpty())
        return fail(QStringLiteral("--channel-prefix is required"));
    const QUrl backend(parser.value(QStringLiteral("backend")));
    // A non-empty text from checkBaseUrl is the reason the URL was refused, and it is printed
    // unchanged.
    if (const QString problem = BackendTransport::checkBaseUrl(backend); !problem.isEmpty())
        return fail(problem);

    CoreService::Options options;
    options.backendUrl = backend;
    // The option defaults to "not_determined", so only an unrecognized state fails here, not a
    // missing one.
    const auto permission = CoreService::permissionFromText(parser.value(QStringLiteral("push-permission")));
    if (!permission)
        return fail(QStringLiteral("--push-permission: unknown state"));
    options.pushPermission = *permission;
    options.proxyNewPortEachStart = parser.isSet(QStringLiteral("proxy-new-port"));
    // Failed parses yield 0, which would pass the non-negative test below, so each parse flag is
    // checked on its own.
    bool ok1 = false, ok2 = false, ok3 = false;
    options.tunnel.transitionMs = intOption(parser, QStringLiteral("transition-ms"), &ok1);
    options.tunnel.trafficBytesPerSecond = intOption(parser, QStringLiteral("traffic-rate"), &ok2);
    options.tunnel.latencyMs = intOption(parser, QStringLiteral("latency-ms"), &ok3);
    if (!ok1 || !ok2 || !ok3 || options.tunnel.transitionMs < 0 || options.tunnel.trafficBytesPerSecond < 0 ||
        options.tunnel.latencyMs < 0)
        return fail(
            QStringLiteral("--transition-ms, --traffic-rate and --latency-ms take non-negative integers"));

    FaultTable faults;
    // --fault may repeat. Rules are added in order, and the first bad rule stops start-up before
    // anything listens.
    for (const QString& rule : parser.values(QStringLiteral("fault"))) {
        if (const QString problem = faults.addFromRule(rule); !problem.isEmpty())
            return fail(problem);
    }

    // The fault table is moved into the service. Both channels are built on this one service.
    CoreService core(options, std::move(faults));
    CoreChannels channels(prefix, core);
    QString error;
    // A failed listen fills error with the reason and exits before signal handling is set up or
    // anything is announced.
    if (!channels.listen(&error))
        return fail(error);

    ProcessSignals::quitOnSignals(app);
    // The announcement is made only after listen has succeeded.
    channels.announce();
    // exec runs until the application quits. Its return code becomes the exit status after the
    // stop line is printed.
    const int rc = app.exec();
    QTextStream(stderr) << "[core] stopping" << Qt::endl;
    return rc;
}
