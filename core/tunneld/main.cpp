// zembrio-tunneld: the core's privileged helper, a system service (one per machine). It alone touches
// the machine's firewall rules, routes and traffic shaping, and runs the engine of the system-wide
// tunnel; it serves three requests (up, down, status) on a local socket to root and the members of the
// VPN users' group. Prints "tunneld listening on PATH" once it accepts requests.

#include "core_log.h"
#include "quit_on_signals.h"
#include "system_tunnel.h"
#include "tunneld_config.h"
#include "tunneld_server.h"

#include <cstdio>
#include <grp.h>
#include <linux/capability.h>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
// Prints the reason to standard error and gives exit status 2, the status of every startup failure
// here.
int fail(const QString& message)
{
    QTextStream(stderr) << "zembrio-tunneld: " << message << Qt::endl;
    return 2;
}

// Keeps in the bounding set only what the helper and its children need: what they may ever hold,
// whoever started the helper (the service's unit sets the same). Children gain nothing on exec.
QString limitCapabilities()
{
    // Walks every capability the kernel headers know, from 0 to CAP_LAST_CAP, skipping the two
    // that are kept.
    for (int cap = 0; cap <= CAP_LAST_CAP; ++cap) {
        if (cap == CAP_NET_ADMIN || cap == CAP_NET_BIND_SERVICE)
            continue;
        // Only capabilities still in the bounding set (a read of 1) are dropped. A failed drop
        // stops the helper before it does anything else.
        if (::prctl(PR_CAPBSET_READ, cap, 0, 0, 0) == 1 && ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0)
            return QStringLiteral("cannot drop capability %1 from the bounding set").arg(cap);
    }
    // The kernel keeps this flag across fork and exec and never clears it, so it also binds the
    // engine and the network tools.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return QStringLiteral("cannot set no-new-privileges");
    return {};
}

// A group name, or its number.
std::optional<gid_t> groupId(const QString& text)
{
    // A number is used as the group id as it stands, without checking that the group exists;
    // anything else is looked up by name in the group database.
    bool numeric = false;
    const uint id = text.toUInt(&numeric);
    if (numeric)
        return gid_t(id);
    if (const group* entry = ::getgrnam(text.toLocal8Bit().constData()))
        return entry->gr_gid;
    return std::nullopt;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zembrio-tunneld"));
    setCoreLogTag(QStringLiteral("tunneld"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The system-wide tunnel's privileged helper"));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("socket"), QStringLiteral("The socket callers reach it on."), QStringLiteral("PATH"),
         QStringLiteral(ZEMBRIO_TUNNELD_SOCKET)},
        {QStringLiteral("group"), QStringLiteral("The group whose members may use it (name or number)."),
         QStringLiteral("GROUP"), QStringLiteral(ZEMBRIO_TUNNELD_GROUP)},
        {QStringLiteral("runtime-dir"), QStringLiteral("Its own folder (the engine's sockets)."),
         QStringLiteral("DIR"), QStringLiteral(ZEMBRIO_TUNNELD_RUNTIME_DIR)},
        {QStringLiteral("engine"), QStringLiteral("The engine program."), QStringLiteral("PATH"),
         QStringLiteral(ZEMBRIO_CORE_ENGINE)},
        {QStringLiteral("server-ca"), QStringLiteral("The CA certificate (PEM) the VLESS servers' chain to."),
         QStringLiteral("FILE"), QStringLiteral(ZEMBRIO_CORE_SERVER_CA)},
        {QStringLiteral("remove-leftovers"),
         QStringLiteral("Remove the rules, route and limit a tunnel left behind, then exit (the package's "
                        "removal runs it).")},
        {QStringLiteral("health-interval-ms"),
         QStringLiteral("Pause between two probes through the running tunnel."), QStringLiteral("MS"),
         QStringLiteral("5000")},
    });
    // process() handles --help and malformed options itself and exits, so the code below only sees
    // options that parsed.
    parser.process(app);

    // The root check comes after parsing, so --help works for any user, and before any rule or
    // file is touched.
    if (::geteuid() != 0)
        return fail(QStringLiteral("must run as root (it is a system service: see the README)"));
    if (const QString problem = limitCapabilities(); !problem.isEmpty())
        return fail(problem);

    // The tool paths are fixed at build time, not options, so the command line cannot change which
    // programs run as root.
    const SystemCommands commands{QStringLiteral(ZEMBRIO_TUNNELD_NFT), QStringLiteral(ZEMBRIO_TUNNELD_IP),
                                  QStringLiteral(ZEMBRIO_TUNNELD_TC)};
    // Removing leftovers needs neither the group, the engine nor the CA, so it runs before any of
    // them is checked.
    if (parser.isSet(QStringLiteral("remove-leftovers"))) {
        TunnelRules(commands).removeAll();
        return 0;
    }

    const auto group = groupId(parser.value(QStringLiteral("group")));
    if (!group)
        return fail(QStringLiteral("the group %1 does not exist (the package creates it)")
                        .arg(parser.value(QStringLiteral("group"))));
    SystemTunnel::Settings settings;
    settings.engine = parser.value(QStringLiteral("engine"));
    // Checked at startup, so a missing engine is reported here rather than on the first up
    // request.
    if (!QFileInfo(settings.engine).isExecutable())
        return fail(
            QStringLiteral("the engine %1 is not an executable program (Debian: apt-get install v2ray)")
                .arg(settings.engine));
    QFile ca(parser.value(QStringLiteral("server-ca")));
    if (!ca.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the server CA %1: %2").arg(ca.fileName(), ca.errorString()));
    settings.caPem = ca.readAll();
    // Only the PEM marker is looked for; the certificate itself is not parsed here.
    if (!settings.caPem.contains("-----BEGIN CERTIFICATE-----"))
        return fail(QStringLiteral("%1 holds no PEM certificate").arg(ca.fileName()));
    bool ok = false;
    // A value that is not a number, or is zero or negative, stops the helper; without the option
    // it is 5000.
    settings.healthIntervalMs = parser.value(QStringLiteral("health-interval-ms")).toInt(&ok);
    if (!ok || settings.healthIntervalMs <= 0)
        return fail(QStringLiteral("--health-interval-ms takes a positive integer"));
    settings.runtimeDir = parser.value(QStringLiteral("runtime-dir"));
    // mkpath also creates the runtime folder if needed, but only the engine subfolder is limited
    // to its owner (mode 0700), which is root here.
    if (!QDir().mkpath(settings.runtimeDir + QStringLiteral("/engine")) ||
        !QFile::setPermissions(settings.runtimeDir + QStringLiteral("/engine"),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return fail(QStringLiteral("cannot make its folder %1").arg(settings.runtimeDir));
    settings.commands = commands;

    // Before anything else: whatever a helper that crashed left in place goes.
    TunnelRules(settings.commands).removeAll();

    // The server holds a pointer to the tunnel, so the tunnel is declared first and is destroyed
    // after it.
    SystemTunnel tunnel(settings);
    TunneldServer server(&tunnel, *group);
    QString error;
    // Listening starts only after leftovers are removed, so no request is served while old rules
    // are still in place.
    if (!server.listen(parser.value(QStringLiteral("socket")), &error))
        return fail(error);

    ProcessSignals::quitOnSignals(app);
    // Printed and flushed only after listening succeeds, so whoever reads standard output can take
    // the line as readiness.
    std::printf("tunneld listening on %s\n", qPrintable(parser.value(QStringLiteral("socket"))));
    std::fflush(stdout);
    const int rc = app.exec();
    coreLog(QStringLiteral("stopping: the tunnel goes down"));
    // The tunnel is taken down here, before the server and the application are destroyed; the
    // destructor's own down() then finds it already down.
    tunnel.down();
    return rc;
}
