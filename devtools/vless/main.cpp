// zembrio-devvless: a VLESS server on loopback for local runs and tests (see vless_server.h).
// Prints "devvless listening on ADDRESS:PORT" once both inbounds accept connections.

#include "ai_certs.h"
#include "quit_on_signals.h"
#include "vless_server.h"

#include <cstdio>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {
// Prints a command-line or start-up failure on stderr with the program's prefix and gives exit
// status 2 for main to return.
int fail(const QString& message)
{
    QTextStream(stderr) << "zembrio-devvless: " << message << Qt::endl;
    return 2;
}

// Reads a whole file; on failure it sets error and returns empty bytes. It never clears error, so
// several calls can share one error string, and a later success does not hide an earlier failure.
QByteArray readAll(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return {};
    }
    return file.readAll();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("VLESS server stand-in"));
    parser.addHelpOption();
    // Only --access-log must be given. --listen defaults to loopback, and --port 0 asks for a port
    // that is free for both TCP and UDP.
    parser.addOptions({
        {QStringLiteral("listen"), QStringLiteral("Address to listen on."), QStringLiteral("ADDRESS"),
         QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), QStringLiteral("Port (TCP and UDP); 0 for a free one."),
         QStringLiteral("PORT"), QStringLiteral("0")},
        {QStringLiteral("keys"),
         QStringLiteral("The build's dev-keys folder: a certificate is issued by its VLESS CA."),
         QStringLiteral("DIR")},
        {QStringLiteral("cert"),
         QStringLiteral("Server certificate (PEM) instead of one issued from --keys."),
         QStringLiteral("FILE")},
        {QStringLiteral("key"), QStringLiteral("Key of --cert (PEM)."), QStringLiteral("FILE")},
        {QStringLiteral("name"), QStringLiteral("The server's TLS name."), QStringLiteral("NAME"),
         QStringLiteral("vless.zembrio.test")},
        {QStringLiteral("identities"),
         QStringLiteral("File of accepted user identities, 32 hex digits a line."), QStringLiteral("FILE")},
        {QStringLiteral("backend-identity"),
         QStringLiteral("The identity for backend traffic (32 hex digits)."), QStringLiteral("HEX")},
        {QStringLiteral("backend-address"), QStringLiteral("ip:port the backend identity may reach."),
         QStringLiteral("ADDRESS")},
        {QStringLiteral("backend-db"),
         QStringLiteral("The backend stand-in's database, watched for revocations."), QStringLiteral("FILE")},
        {QStringLiteral("access-log"), QStringLiteral("Where the engine writes its access log."),
         QStringLiteral("FILE")},
        {QStringLiteral("engine"), QStringLiteral("The engine program."), QStringLiteral("PATH"),
         QStringLiteral(ZEMBRIO_DEVVLESS_ENGINE)},
    });
    parser.process(app);

    VlessServer::Options options;
    options.engine = parser.value(QStringLiteral("engine"));
    options.address = parser.value(QStringLiteral("listen"));
    // Non-numeric text converts to 0, which start treats as a request for a free port.
    options.port = quint16(parser.value(QStringLiteral("port")).toUInt());
    options.serverName = parser.value(QStringLiteral("name"));
    // The identity is lower-cased so it compares equal to the lower-cased lines read from the
    // identities file.
    options.backendIdentity = parser.value(QStringLiteral("backend-identity")).toLower();
    options.backendAddress = parser.value(QStringLiteral("backend-address"));
    options.backendDb = parser.value(QStringLiteral("backend-db"));
    options.accessLog = parser.value(QStringLiteral("access-log"));
    if (options.accessLog.isEmpty())
        return fail(QStringLiteral("--access-log is required"));
    // The backend address is needed for the routing rules that confine the backend identity to
    // that one destination.
    if (!options.backendIdentity.isEmpty() && options.backendAddress.isEmpty())
        return fail(QStringLiteral("--backend-identity needs --backend-address"));

    QString error;
    // When both are given, --cert wins over --keys.
    if (parser.isSet(QStringLiteral("cert"))) {
        options.certPem = readAll(parser.value(QStringLiteral("cert")), &error);
        options.keyPem = readAll(parser.value(QStringLiteral("key")), &error);
    } else if (parser.isSet(QStringLiteral("keys"))) {
        // Expects the vless-ca subfolder that the dev-keys init command makes, holding ca.key and
        // ca.crt.
        const QDir ca(QDir(parser.value(QStringLiteral("keys"))).filePath(QStringLiteral("vless-ca")));
        const AiCerts::KeyAndCert caFiles{readAll(ca.filePath(QStringLiteral("ca.key")), &error),
                                          readAll(ca.filePath(QStringLiteral("ca.crt")), &error)};
        if (error.isEmpty()) {
            // Issues a fresh 30-day certificate on each run for --name, with the name also as an
            // IP or DNS alternative name.
            const auto issued = AiCerts::issueServerCert(caFiles, options.serverName, 30, &error);
            if (issued) {
                options.certPem = issued->certPem;
                options.keyPem = issued->keyPem;
            }
        }
    } else {
        error = QStringLiteral("--keys or --cert/--key is required");
    }
    // error collects failures from every branch above, including the text from issueServerCert, so
    // this one check covers them all.
    if (!error.isEmpty())
        return fail(error);

    if (parser.isSet(QStringLiteral("identities"))) {
        const QByteArray text = readAll(parser.value(QStringLiteral("identities")), &error);
        if (!error.isEmpty())
            return fail(error);
        // Lines that are not exactly 32 characters after trimming, blank ones included, are
        // skipped without a message; the characters themselves are not checked to be hex.
        for (const QByteArray& line : text.split('\n')) {
            const QString id = QString::fromLatin1(line.trimmed()).toLower();
            if (id.size() == 32)
                options.identities.append(id);
        }
    }

    // start blocks until the engine accepts TCP connections on the port, or until it reports why
    // it could not.
    VlessServer server(options);
    if (const QString problem = server.start(); !problem.isEmpty())
        return fail(problem);
    ProcessSignals::quitOnSignals(app);
    // Flushed at once so that a test reading stdout through a pipe sees the ready line without
    // waiting for a buffer to fill.
    std::printf("devvless listening on %s:%u\n", qPrintable(options.address), unsigned(server.port()));
    std::fflush(stdout);
    return app.exec();
}
