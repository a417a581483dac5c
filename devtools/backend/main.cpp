// zembrio-devbackend: the backend stand-in for local runs and end-to-end tests.
//
//   zembrio-devbackend --listen 127.0.0.1:0 --data-dir DIR --keys DIR [--tls-cert F --tls-key F]
//
// Prints "listening on http://HOST:PORT" once it accepts connections; stops cleanly on SIGTERM/SIGINT.

#include "backend_crypto.h"
#include "backend_service.h"
#include "backend_store.h"
#include "http_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

// Self-pipe for signals: the handler writes one byte into slot 0 and the event loop watches slot
// 1, so the shutdown work runs outside the signal handler. Both stay -1 until socketpair succeeds,
// and the handlers are installed only after that.
static int g_signalFds[2] = {-1, -1};

// Only calls write, which may run inside a signal handler; the byte's value is unused, its arrival
// is the message.
static void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_signalFds[0], &byte, 1);
}

// Prints the message to stderr with the program prefix and yields exit status 1, so each failing
// check in main can simply return fail(...).
static int fail(const QString& message)
{
    std::fprintf(stderr, "zembrio-devbackend: %s\n", qPrintable(message));
    return 1;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zembrio-devbackend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Backend stand-in for Zembrio development and tests."));
    parser.addHelpOption();
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Address and port (port 0: any)."),
                                    QStringLiteral("host:port"), QStringLiteral("127.0.0.1:8787"));
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Folder of the database and mirrors."),
                                     QStringLiteral("dir"));
    const QCommandLineOption keys(QStringLiteral("keys"),
                                  QStringLiteral("Folder holding device_signing_key.pem."),
                                  QStringLiteral("dir"));
    const QCommandLineOption tlsCert(QStringLiteral("tls-cert"), QStringLiteral("PEM certificate for HTTPS."),
                                     QStringLiteral("file"));
    const QCommandLineOption tlsKey(QStringLiteral("tls-key"), QStringLiteral("PEM private key for HTTPS."),
                                    QStringLiteral("file"));
    const QCommandLineOption provisioning(QStringLiteral("provisioning-seconds"),
                                          QStringLiteral("Time until a new AI server is ready."),
                                          QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption credential(QStringLiteral("credential-seconds"),
                                        QStringLiteral("Lifetime of a VPN credential."), QStringLiteral("s"),
                                        QStringLiteral("3600"));
    const QCommandLineOption identities(QStringLiteral("vpn-identities"),
                                        QStringLiteral("File of tunnel identities (32 hex digits a line) to "
                                                       "hand out first, as the dev VLESS server accepts."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption aiHost(QStringLiteral("ai-host"),
                                    QStringLiteral("public_ipv4 of the AI servers."), QStringLiteral("ip"),
                                    QStringLiteral("127.0.0.1"));
    const QCommandLineOption ircPort(QStringLiteral("irc-port"),
                                     QStringLiteral("IRC port of the AI servers."), QStringLiteral("port"),
                                     QStringLiteral("6697"));
    const QCommandLineOption iterations(
        QStringLiteral("password-iterations"), QStringLiteral("PBKDF2 iterations for new password hashes."),
        QStringLiteral("n"), QString::number(BackendCrypto::kDefaultPasswordIterations));
    parser.addOptions({listen, dataDir, keys, tlsCert, tlsKey, provisioning, credential, identities, aiHost,
                       ircPort, iterations});
    parser.process(app);

    if (!parser.isSet(dataDir) || !parser.isSet(keys))
        return fail(QStringLiteral("--data-dir and --keys are required"));

    const QString listenText = parser.value(listen);
    const qsizetype colon = listenText.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const uint port = listenText.mid(colon + 1).toUInt(&portOk);
    const QHostAddress host(listenText.left(colon));
    // Port 0 passes; the server then picks a free port, and the real one is printed at start-up.
    if (colon <= 0 || !portOk || port > 65535 || host.isNull())
        return fail(QStringLiteral("--listen needs host:port, got %1").arg(listenText));

    BackendOptions options;
    options.dataDir = QDir(parser.value(dataDir)).absolutePath();
    options.aiHost = parser.value(aiHost);
    options.ircPort = parser.value(ircPort).toInt();
    options.provisioningSeconds = parser.value(provisioning).toLongLong();
    options.credentialSeconds = parser.value(credential).toLongLong();
    // Non-numeric text converts to 0, so "abc" and "500" both end up as 1000 iterations.
    options.passwordIterations = qMax(1000, parser.value(iterations).toInt());
    if (parser.isSet(identities)) {
        QFile file(parser.value(identities));
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(file.fileName()));
        // Each line is trimmed and lowercased; only 32-character lines whose hex decoding is
        // non-empty are kept, in file order, and blank or other lines are skipped.
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QString id = QString::fromLatin1(line.trimmed()).toLower();
            if (id.size() == 32 && !QByteArray::fromHex(id.toLatin1()).isEmpty())
                options.vpnIdentityPool.append(id);
        }
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(options.dataDir))
        return fail(QStringLiteral("cannot create %1").arg(options.dataDir));

    QString error;
    const auto signingKey = BackendCrypto::SigningKey::loadPem(
        QDir(parser.value(keys)).filePath(QStringLiteral("device_signing_key.pem")), &error);
    if (!signingKey)
        return fail(error);
    // The client verifies with device_public_key.hex; refuse to run with a key pair that disagrees.
    QFile publicHex(QDir(parser.value(keys)).filePath(QStringLiteral("device_public_key.hex")));
    // The match check runs only when the hex file opens; without that file the signing key is used
    // as loaded. The hex text is trimmed, so a trailing newline does not matter.
    if (publicHex.open(QIODevice::ReadOnly) &&
        QByteArray::fromHex(publicHex.readAll().trimmed()) != signingKey->publicKey())
        return fail(QStringLiteral("device_public_key.hex does not match device_signing_key.pem"));

    BackendStore store;
    if (!store.open(QDir(options.dataDir).filePath(QStringLiteral("backend.db")), &error))
        return fail(QStringLiteral("database: %1").arg(error));
    // store and service live on main's stack for the whole event loop; the handler lambda captures
    // service by reference, so server is declared after them and is destroyed first.
    BackendService service(options, store, *signingKey);
    if (!service.init(&error))
        return fail(error);

    HttpServer server([&service](const HttpRequest& r) { return service.handle(r); });
    // Either option turns TLS on, and then both files must open; giving only one of them fails
    // here.
    if (parser.isSet(tlsCert) || parser.isSet(tlsKey)) {
        QFile certFile(parser.value(tlsCert)), keyFile(parser.value(tlsKey));
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("--tls-cert and --tls-key must both name readable files"));
        const QSslCertificate cert(&certFile, QSsl::Pem);
        QSslKey key(&keyFile, QSsl::Ec, QSsl::Pem);
        // The key is tried as EC first; that read moved the file position, so it rewinds before
        // trying RSA.
        if (key.isNull()) {
            keyFile.seek(0);
            key = QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem);
        }
        if (cert.isNull() || key.isNull())
            return fail(QStringLiteral("unusable TLS certificate or key"));
        server.setTls(cert, key);
    }
    if (!server.listen(host, quint16(port), &error))
        return fail(QStringLiteral("cannot listen on %1: %2").arg(listenText, error));

    // Created after listen succeeds and before the handlers are installed, so a signal never
    // writes to -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0)
        return fail(QStringLiteral("socketpair failed"));
    QSocketNotifier notifier(g_signalFds[1], QSocketNotifier::Read);
    // Reading the byte empties the pipe; the listener closes before quit, so no new connection is
    // accepted while exec() returns.
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char byte;
        [[maybe_unused]] const auto n = ::read(g_signalFds[1], &byte, 1);
        server.close();
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal restart instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    const QString hostText = host.protocol() == QAbstractSocket::IPv6Protocol
                                 ? QStringLiteral("[%1]").arg(host.toString())
                                 : host.toString();
    // server.port() is the bound port, which for --listen HOST:0 is not 0; the line is flushed at
    // once so a parent process reading the pipe sees it without waiting.
    std::printf("listening on %s://%s:%u\n", server.tls() ? "https" : "http", qPrintable(hostText),
                server.port());
    std::fflush(stdout);
    // exec() returns after the signal path calls quit(), and its code becomes the exit status.
    const int code = app.exec();
    std::fprintf(stderr, "zembrio-devbackend: stopped\n");
    return code;
}
