// zembrio-devai: a stand-in for a user's AI server. It runs a real IRC server (ngircd) with TLS on its
// own loopback address, with a certificate issued by the developer AI CA for that address, puts the
// developer agent into the channel and serves the gateway on port 18800 of the same address. Prints
// "devai listening irc=ADDRESS:PORT" once the agent has joined, and stops the IRC server on
// SIGTERM/SIGINT.
//
//   zembrio-devai --keys DIR --data-dir DIR [--address auto|127.0.0.N] [--channel #openclaw]
//                 [--agent-nick openclaw] [--reply-delay-ms 0] [--no-agent] [--digest-all]
//                 [--ca DIR] [--cert-ip ADDRESS] [--cert-days N] [--ngircd PATH]
//                 [--backend-db FILE] [--install-delay-ms 3000] [--failing-skill ID[=ERROR]]...
//                 [--gateway-delay-ms 0]

#include "agent.h"
#include "ai_certs.h"
#include "gateway.h"
#include "quit_on_signals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTextStream>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {
// Both the address choice and the startup error message use the gateway's fixed port.
constexpr quint16 gatewayPort = Gateway::port;

// Returns 2, which main returns for every setup error; failures once the event loop is running
// exit with 1 instead.
int fail(const QString& message)
{
    QTextStream(stderr) << "zembrio-devai: " << message << Qt::endl;
    return 2;
}

// A missing or unreadable file gives an empty array, with no error reported; callers pass it on as
// it is.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Removes the file first, so NewOnly can create it fresh with the given permissions, which are
// applied only when a file is created. ownerOnly leaves out group and other read access.
bool writeFile(const QString& path, const QByteArray& data, bool ownerOnly = false)
{
    QFile::remove(path);
    QFile file(path);
    const auto mode = ownerOnly ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ReadOther;
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, mode) && file.write(data) == data.size();
}

// A successful listen means the port is free, but the probe closes when it goes out of scope, so
// this only holds at the moment of the check.
bool portFree(const QHostAddress& address, quint16 port)
{
    QTcpServer probe;
    return probe.listen(address, port);
}

// Port 0 lets the system pick a free port. That port is released as soon as the probe is
// destroyed, so a later listener can lose it to another process.
quint16 freePort(const QHostAddress& address)
{
    QTcpServer probe;
    return probe.listen(address, 0) ? probe.serverPort() : 0;
}

// A loopback address of our own whose gateway port is still free.
QString chooseAddress()
{
    // Tries up to 200 random addresses 127.0.X.Y, with X from 0 to 254 and Y from 2 to 254
    // (bounded's upper limit is exclusive). If none has the gateway port free, it returns an empty
    // string, which main rejects as an invalid address.
    for (int attempt = 0; attempt < 200; ++attempt) {
        const QString candidate = QStringLiteral("127.0.%1.%2")
                                      .arg(QRandomGenerator::global()->bounded(0, 255))
                                      .arg(QRandomGenerator::global()->bounded(2, 255));
        if (portFree(QHostAddress(candidate), gatewayPort))
            return candidate;
    }
    return {};
}

QString ngircdConfig(const QString& dir, const QString& address, quint16 plainPort, quint16 tlsPort,
                     const QString& agentNick, const QString& operPassword)
{
    // As root, ngircd is told to switch to nobody/nogroup; otherwise it gets the current user's
    // own ids, so it stays as that user.
    QString uid = QStringLiteral("nobody"), gid = QStringLiteral("nogroup");
#ifdef Q_OS_UNIX
    if (::getuid() != 0) {
        uid = QString::number(::getuid());
        gid = QString::number(::getgid());
    }
#endif
    // No penalties: the agent and the tests may send many lines at once. Nicknames up to 31.
    return QStringLiteral("[Global]\n"
                          "\tName = devai.zembrio.local\n"
                          "\tInfo = Zembrio developer AI server\n"
                          "\tAdminInfo1 = Zembrio developers\n"
                          "\tAdminInfo2 = loopback\n"
                          "\tAdminEMail = dev@zembrio.local\n"
                          "\tListen = %1\n"
                          "\tPorts = %2\n"
                          "\tPidFile = %3/ngircd.pid\n"
                          "\tServerUID = %5\n"
                          "\tServerGID = %6\n"
                          "\tMotdPhrase = \"Zembrio developer AI server\"\n"
                          "[Limits]\n"
                          "\tMaxNickLength = 31\n"
                          "\tMaxConnectionsIP = 0\n"
                          "\tMaxPenaltyTime = 0\n"
                          "\tPingTimeout = 120\n"
                          "\tPongTimeout = 20\n"
                          "[Options]\n"
                          "\tDNS = no\n"
                          "\tIdent = no\n"
                          "\tPAM = no\n"
                          "[SSL]\n"
                          "\tCertFile = %3/server.crt\n"
                          "\tKeyFile = %3/server.key\n"
                          "\tDHFile = %3/dh.pem\n"
                          "\tPorts = %4\n"
                          // The agent becomes an operator for relaxed flood limits (+F), so it can
                          // answer a burst of messages at once. Loopback only, a password per run.
                          "[Operator]\n"
                          "\tName = %7\n"
                          "\tPassword = %8\n"
                          "\tMask = %7!*@*\n")
        .arg(address)
        .arg(plainPort)
        .arg(dir)
        .arg(tlsPort)
        .arg(uid, gid, agentNick, operPassword);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ProcessSignals::quitOnSignals(app);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption keysOption(QStringLiteral("keys"), QStringLiteral("dev-keys folder (the AI CA)"),
                                        QStringLiteral("DIR"));
    const QCommandLineOption caOption(QStringLiteral("ca"), QStringLiteral("CA folder to issue from"),
                                      QStringLiteral("DIR"));
    const QCommandLineOption dataOption(QStringLiteral("data-dir"), QStringLiteral("working folder"),
                                        QStringLiteral("DIR"));
    const QCommandLineOption addressOption(QStringLiteral("address"), QStringLiteral("127.0.0.N or auto"),
                                           QStringLiteral("ADDRESS"), QStringLiteral("auto"));
    const QCommandLineOption channelOption(QStringLiteral("channel"), QStringLiteral("agent's channel"),
                                           QStringLiteral("CHANNEL"), QStringLiteral("#openclaw"));
    const QCommandLineOption nickOption(QStringLiteral("agent-nick"), QStringLiteral("agent's nickname"),
                                        QStringLiteral("NICK"), QStringLiteral("openclaw"));
    const QCommandLineOption delayOption(QStringLiteral("reply-delay-ms"),
                                         QStringLiteral("delay of every answer"), QStringLiteral("MS"),
                                         QStringLiteral("0"));
    const QCommandLineOption digestOption(QStringLiteral("digest-all"),
                                          QStringLiteral("the agent answers every message with its digest"));
    const QCommandLineOption noAgentOption(QStringLiteral("no-agent"),
                                           QStringLiteral("no agent in the channel"));
    const QCommandLineOption certIpOption(QStringLiteral("cert-ip"),
                                          QStringLiteral("address named in the certificate (default: ours)"),
                                          QStringLiteral("ADDRESS"));
    const QCommandLineOption certDaysOption(QStringLiteral("cert-days"),
                                            QStringLiteral("certificate validity; negative: expired"),
                                            QStringLiteral("N"), QStringLiteral("30"));
    const QCommandLineOption ngircdOption(QStringLiteral("ngircd"), QStringLiteral("the IRC server binary"),
                                          QStringLiteral("PATH"), QStringLiteral("/usr/sbin/ngircd"));
    const QCommandLineOption backendDbOption(
        QStringLiteral("backend-db"),
        QStringLiteral("the backend stand-in's database, where the gateway records"), QStringLiteral("FILE"));
    const QCommandLineOption installDelayOption(QStringLiteral("install-delay-ms"),
                                                QStringLiteral("time a skill installation takes"),
                                                QStringLiteral("MS"), QStringLiteral("3000"));
    const QCommandLineOption failingSkillOption(QStringLiteral("failing-skill"),
                                                QStringLiteral("a skill whose installation ends in an error"),
                                                QStringLiteral("ID[=ERROR]"));
    const QCommandLineOption gatewayDelayOption(QStringLiteral("gateway-delay-ms"),
                                                QStringLiteral("delay of every gateway answer"),
                                                QStringLiteral("MS"), QStringLiteral("0"));
    parser.addOptions({keysOption, caOption, dataOption, addressOption, channelOption, nickOption,
                       delayOption, noAgentOption, digestOption, certIpOption, certDaysOption, ngircdOption,
                       backendDbOption, installDelayOption, failingSkillOption, gatewayDelayOption});
    // Handles --help and stops the program on unknown options before any setup starts.
    parser.process(app);

    // --ca takes precedence over --keys when both are given.
    const QString caDir = parser.isSet(caOption) ? parser.value(caOption) : parser.value(keysOption);
    if (caDir.isEmpty() || !parser.isSet(dataOption))
        return fail(QStringLiteral("--keys (or --ca) and --data-dir are required"));
    const QDir dir(parser.value(dataOption));
    if (!QDir().mkpath(dir.absolutePath()))
        return fail(QStringLiteral("cannot create %1").arg(dir.absolutePath()));

    // An explicit address is only checked to parse as an IP address; its ports are probed later by
    // the listeners themselves.
    const QString address =
        parser.value(addressOption) == QLatin1String("auto") ? chooseAddress() : parser.value(addressOption);
    if (QHostAddress(address).isNull())
        return fail(QStringLiteral("no usable loopback address"));

    // Unreadable CA files turn into empty byte arrays here, and certificate issuing reports the
    // failure through its error output.
    const AiCerts::KeyAndCert ca{readFile(caDir + QStringLiteral("/ai_ca_key.pem")),
                                 readFile(caDir + QStringLiteral("/zembrio-ai-ca.crt"))};
    QString error;
    // With --cert-ip the certificate names a different address from the one the servers listen on.
    // A --cert-days value that is not a number becomes 0.
    const auto cert =
        AiCerts::issueServerCert(ca, parser.isSet(certIpOption) ? parser.value(certIpOption) : address,
                                 parser.value(certDaysOption).toInt(), &error);
    if (!cert)
        return fail(QStringLiteral("cannot issue the server certificate: %1").arg(error));
    const QString dh = AiCerts::dhParameters(&error);
    // The private key file is owner-only; the certificate and DH parameters are also readable by
    // group and others.
    if (dh.isEmpty() || !writeFile(dir.filePath(QStringLiteral("server.crt")), cert->certPem) ||
        !writeFile(dir.filePath(QStringLiteral("server.key")), cert->keyPem, true) ||
        !writeFile(dir.filePath(QStringLiteral("dh.pem")), dh.toLatin1()))
        return fail(QStringLiteral("cannot write the server's TLS files %1").arg(error));

    // The gateway, on the same address and with the same certificate as the IRC server.
    Gateway::Options gatewayOptions;
    gatewayOptions.address = address;
    gatewayOptions.backendDb = parser.value(backendDbOption);
    // Negative delays are clamped to 0.
    gatewayOptions.installDelayMs = qMax(0, parser.value(installDelayOption).toInt());
    gatewayOptions.replyDelayMs = qMax(0, parser.value(gatewayDelayOption).toInt());
    for (const QString& failing : parser.values(failingSkillOption)) {
        // Splits at the first '=': "s1=boom" gives id s1 and error "boom", "s1=a=b" keeps "a=b",
        // and a bare "s1" gets the default error.
        const QString id = failing.section(QLatin1Char('='), 0, 0);
        const QString message = failing.contains(QLatin1Char('='))
                                    ? failing.section(QLatin1Char('='), 1)
                                    : QStringLiteral("Could not fetch %1 from its source").arg(id);
        gatewayOptions.failingSkills.insert(id, message);
    }
    Gateway gateway(gatewayOptions);
    // The gateway starts before the IRC server, so a port clash on 18800 ends the run before any
    // child process is started. The key is read as an EC key in PEM form.
    if (!gateway.start(QSslCertificate(cert->certPem, QSsl::Pem), QSslKey(cert->keyPem, QSsl::Ec, QSsl::Pem),
                       &error))
        return fail(QStringLiteral("the gateway cannot listen on %1:%2: %3")
                        .arg(address)
                        .arg(gatewayPort)
                        .arg(error));

    // A new random 64-bit value, written in base 36 for each run; it goes into the config's
    // Operator block and to the agent.
    const QString operPassword = QString::number(QRandomGenerator::system()->generate64(), 36);
    // The server's ports are picked free just before it starts; a lost race is tried again.
    QProcess ngircd;
    quint16 tlsPort = 0, plainPort = 0;
    ngircd.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_LINUX
    // If this process dies, the kernel sends the child SIGTERM, so ngircd does not outlive it.
    ngircd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    bool listening = false;
    // Up to five attempts, each with new ports; an attempt that ends with continue still uses up
    // one of the five.
    for (int attempt = 0; attempt < 5 && !listening; ++attempt) {
        plainPort = freePort(QHostAddress(address));
        tlsPort = freePort(QHostAddress(address));
        const QString configPath = dir.filePath(QStringLiteral("ngircd.conf"));
        // Both ports must be nonzero and different, and the config, which holds the operator
        // password, must be written owner-only; otherwise the attempt is skipped.
        if (plainPort == 0 || tlsPort == 0 || plainPort == tlsPort ||
            !writeFile(configPath,
                       ngircdConfig(dir.absolutePath(), address, plainPort, tlsPort, parser.value(nickOption),
                                    operPassword)
                           .toUtf8(),
                       true))
            continue;
        ngircd.start(parser.value(ngircdOption),
                     {QStringLiteral("--nodaemon"), QStringLiteral("--config"), configPath});
        // Failing to launch the binary is not retried, because new ports would not help.
        if (!ngircd.waitForStarted(5000))
            return fail(
                QStringLiteral("cannot start %1: %2").arg(parser.value(ngircdOption), ngircd.errorString()));
        QByteArray output;
        // Readiness means a line containing "]:" followed by the TLS port and a space in the
        // server's merged output, for example "]:6697 " for port 6697.
        const QByteArray ready = QStringLiteral("]:%1 ").arg(tlsPort).toLatin1();
        QDeadlineTimer deadline(15'000);
        // Waits in 100 ms steps for up to 15 seconds, and stops early if the process exits.
        while (!deadline.hasExpired() && ngircd.state() == QProcess::Running && !output.contains(ready))
            if (ngircd.waitForReadyRead(100))
                output += ngircd.readAll();
        if (output.contains(ready)) {
            listening = true;
        } else {
            QTextStream(stderr) << output;
            // A server that never reported the TLS port has its output shown, is killed and is
            // reaped before the next attempt.
            ngircd.kill();
            ngircd.waitForFinished(2000);
        }
    }
    if (!listening)
        return fail(QStringLiteral("the IRC server did not start"));
    // Its log goes on to our standard error.
    QObject::connect(&ngircd, &QProcess::readyRead, &app,
                     [&ngircd] { QTextStream(stderr) << ngircd.readAll(); });
    // After startup the IRC server is expected to run until shutdown, so its exit ends the whole
    // run with status 1.
    QObject::connect(&ngircd, &QProcess::finished, &app, [] {
        QTextStream(stderr) << "zembrio-devai: the IRC server ended" << Qt::endl;
        QCoreApplication::exit(1);
    });

    const auto announce = [&] {
        QTextStream(stdout) << "devai listening irc=" << address << ':' << tlsPort << Qt::endl;
    };
    std::unique_ptr<Agent> agent;
    if (parser.isSet(noAgentOption)) {
        // With no agent there is no join to wait for, so readiness is announced at once.
        announce();
    } else {
        Agent::Options options;
        options.host = address;
        // The agent connects without TLS on the plain port; the announced TLS port is the one
        // other clients use.
        options.port = plainPort;
        options.nickname = parser.value(nickOption);
        options.channel = parser.value(channelOption);
        options.replyDelayMs = parser.value(delayOption).toInt();
        options.digestAll = parser.isSet(digestOption);
        options.operPassword = operPassword;
        agent = std::make_unique<Agent>(options);
        // The announce waits until the agent has joined the channel.
        QObject::connect(agent.get(), &Agent::joined, &app, announce);
        QObject::connect(agent.get(), &Agent::failed, &app, [](const QString& reason) {
            QTextStream(stderr) << "zembrio-devai: agent: " << reason << Qt::endl;
            QCoreApplication::exit(1);
        });
        // Started only after both signal connections are made, so neither a join nor a failure can
        // be missed.
        agent->start();
    }

    const int rc = app.exec();
    // Disconnected before the server is stopped, so its expected exit is neither logged as a
    // failure nor allowed to change the exit code.
    QObject::disconnect(&ngircd, nullptr, &app, nullptr);
    // The agent is removed while the IRC server is still running.
    agent.reset();
    // Asks politely first, kills after 3 seconds, then waits again so the child is reaped before
    // main returns.
    ngircd.terminate();
    if (!ngircd.waitForFinished(3000))
        ngircd.kill();
    ngircd.waitForFinished(2000);
    return rc;
}
