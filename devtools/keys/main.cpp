// zembrio-devkeys: developer key material and test artefacts. Nothing it writes is ever committed.
//
//   zembrio-devkeys init --out DIR --group-key HEX --groups JSONFILE
//   zembrio-devkeys blob --group-key HEX --version N --in FILE --out FILE
//   zembrio-devkeys sign-device-secret --key PEM --exp UNIXSECONDS [--claims JSON|FILE]
//   zembrio-devkeys public-key --key PEM
//   zembrio-devkeys ai-ca --out DIR
//   zembrio-devkeys issue-ai-cert --ca DIR --ip ADDRESS --days N --out DIR [--alt-name yes|no]
//   zembrio-devkeys server-ca --out DIR
//   zembrio-devkeys issue-server-cert --ca DIR --name HOST --days N --out DIR [--alt-name yes|no]

#include "ai_certs.h"
#include "crypto/base64url.h"
#include "crypto/ed25519.h"
#include "crypto/hex.h"
#include "crypto/server_groups_blob.h"

#include <cstdio>
#include <optional>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>
#include <QUuid>

namespace {

constexpr int usageError = 2;

struct Failure {
    QString text;
};

void printErr(const QString& text)
{
    std::fprintf(stderr, "zembrio-devkeys: %s\n", qPrintable(text));
}

int usage()
{
    std::fputs("usage:\n"
               "  zembrio-devkeys init --out DIR --group-key HEX --groups JSONFILE\n"
               "  zembrio-devkeys blob --group-key HEX --version N --in FILE --out FILE\n"
               "  zembrio-devkeys sign-device-secret --key PEM --exp UNIXSECONDS [--claims JSON|FILE]\n"
               "  zembrio-devkeys public-key --key PEM\n"
               "  zembrio-devkeys ai-ca --out DIR\n"
               "  zembrio-devkeys issue-ai-cert --ca DIR --ip ADDRESS --days N --out DIR [--alt-name yes|no]\n"
               "  zembrio-devkeys server-ca --out DIR\n"
               "  zembrio-devkeys issue-server-cert --ca DIR --name HOST --days N --out DIR [--alt-name yes|no]\n",
               stderr);
    return usageError;
}

// "--name value" pairs after the command; every name must be one the command knows.
QHash<QString, QString> parseOptions(const QStringList& args, const QStringList& known)
{
    QHash<QString, QString> out;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const QString& name = args[i];
        if (!name.startsWith(QLatin1String("--")) || !known.contains(name.mid(2)))
            throw Failure{QStringLiteral("unknown option %1").arg(name)};
        if (i + 1 >= args.size())
            throw Failure{QStringLiteral("option %1 needs a value").arg(name)};
        out.insert(name.mid(2), args[i + 1]);
    }
    return out;
}

QString required(const QHash<QString, QString>& options, const QString& name)
{
    if (!options.contains(name) || options.value(name).isEmpty())
        throw Failure{QStringLiteral("missing --%1").arg(name)};
    return options.value(name);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure{QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
    return file.readAll();
}

// Atomic replace; rewriting identical bytes still updates the time stamp, which the build relies on.
void writeFile(const QString& path, const QByteArray& data, bool ownerOnly = false)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure{QStringLiteral("cannot write %1: %2").arg(path, file.errorString())};
    if (ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(data) != data.size() || !file.commit())
        throw Failure{QStringLiteral("cannot write %1: %2").arg(path, file.errorString())};
}

QByteArray groupKey(const QString& hex)
{
    const QString trimmed = hex.trimmed();
    const auto key = Crypto::hexDecode(QStringView(trimmed));
    if (trimmed.size() != 64 || !key)
        throw Failure{QStringLiteral("--group-key must be 64 hexadecimal characters")};
    return *key;
}

QByteArray seal(const QByteArray& key, quint32 version, const QByteArray& plaintext)
{
    QString error;
    const auto blob = Crypto::ServerGroupsBlob::seal(key, version, plaintext, {}, &error);
    if (!blob)
        throw Failure{QStringLiteral("encryption failed: %1").arg(error)};
    return *blob;
}

QByteArray seedFromPemFile(const QString& path)
{
    const auto seed = Crypto::ed25519SeedFromPem(readFile(path));
    if (!seed)
        throw Failure{QStringLiteral("%1 is not an unencrypted Ed25519 private key in PEM form").arg(path)};
    return *seed;
}

QByteArray publicKeyHexLine(const QByteArray& seed)
{
    const auto pub = Crypto::ed25519PublicKeyFromSeed(seed);
    if (!pub)
        throw Failure{QStringLiteral("cannot derive the public key")};
    return Crypto::hexEncode(*pub).toLatin1() + '\n';
}

// The AI servers' CA: its key (0600) and certificate, under these names in a CA folder.
const QString aiCaKeyName = QStringLiteral("ai_ca_key.pem");
const QString aiCaCertName = QStringLiteral("zembrio-ai-ca.crt");
const QString aiCaCommonName = QStringLiteral("Zembrio developer AI CA");
constexpr int aiCaDays = 3650;

void writeNewSecret(const QString& path, const QByteArray& data)
{
    // NewOnly + 0600 so the private key is never readable by others, not even briefly.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(data) != data.size() || !file.flush())
        throw Failure{QStringLiteral("cannot write %1: %2").arg(path, file.errorString())};
}

struct CaFiles {
    QString keyName;
    QString certName;
    QString commonName;
};
const CaFiles aiCa{aiCaKeyName, aiCaCertName, aiCaCommonName};
// The CA of the VLESS servers (the dev stack's, and those tests make), in a folder of its own.
const CaFiles serverCa{QStringLiteral("ca.key"), QStringLiteral("ca.crt"),
                       QStringLiteral("Zembrio developer VLESS CA")};

// Makes the CA in `out` unless its key is there; a missing certificate is made again from the key.
void ensureCa(const QDir& out, const CaFiles& files)
{
    const QString keyPath = out.filePath(files.keyName);
    const QString certPath = out.filePath(files.certName);
    QString error;
    if (!QFile::exists(keyPath)) {
        const auto ca = AiCerts::makeCa(files.commonName, aiCaDays, &error);
        if (!ca)
            throw Failure{error};
        writeNewSecret(keyPath, ca->keyPem);
        writeFile(certPath, ca->certPem);
        return;
    }
    if (QFile::exists(certPath))
        return;
    const auto cert = AiCerts::caCertForKey(readFile(keyPath), files.commonName, aiCaDays, &error);
    if (!cert)
        throw Failure{error};
    writeFile(certPath, *cert);
}

void ensureAiCa(const QDir& out)
{
    ensureCa(out, aiCa);
}

QDir outFolder(const QHash<QString, QString>& options)
{
    const QDir out(required(options, QStringLiteral("out")));
    if (!QDir().mkpath(out.absolutePath()))
        throw Failure{QStringLiteral("cannot create %1").arg(out.absolutePath())};
    return out;
}

int runCa(const QStringList& args, const CaFiles& files)
{
    ensureCa(outFolder(parseOptions(args, {QStringLiteral("out")})), files);
    return 0;
}

// Issues a server certificate from the CA in --ca for --ip or --name; writes server.key and server.crt.
int runIssueCert(const QStringList& args, const CaFiles& files, const QString& subjectOption)
{
    const auto options = parseOptions(args, {QStringLiteral("ca"), subjectOption, QStringLiteral("days"),
                                             QStringLiteral("out"), QStringLiteral("alt-name")});
    const QString altName = options.value(QStringLiteral("alt-name"), QStringLiteral("yes"));
    if (altName != QLatin1String("yes") && altName != QLatin1String("no"))
        throw Failure{QStringLiteral("--alt-name takes yes or no")};
    const QDir caDir(required(options, QStringLiteral("ca")));
    const AiCerts::KeyAndCert ca{readFile(caDir.filePath(files.keyName)),
                                 readFile(caDir.filePath(files.certName))};
    bool ok = false;
    const int days = required(options, QStringLiteral("days")).toInt(&ok);
    if (!ok || days == 0)
        throw Failure{QStringLiteral("--days must be a non-zero whole number (negative: already expired)")};
    QString error;
    const auto issued = AiCerts::issueServerCert(ca, required(options, subjectOption), days, &error,
                                                 altName == QLatin1String("yes"));
    if (!issued)
        throw Failure{error};
    const QDir out = outFolder(options);
    QFile::remove(out.filePath(QStringLiteral("server.key")));
    writeNewSecret(out.filePath(QStringLiteral("server.key")), issued->keyPem);
    writeFile(out.filePath(QStringLiteral("server.crt")), issued->certPem);
    return 0;
}

int runInit(const QStringList& args)
{
    const auto options =
        parseOptions(args, {QStringLiteral("out"), QStringLiteral("group-key"), QStringLiteral("groups")});
    const QDir out(required(options, QStringLiteral("out")));
    const QByteArray key = groupKey(required(options, QStringLiteral("group-key")));
    const QString groupsPath = required(options, QStringLiteral("groups"));
    const QByteArray groups = readFile(groupsPath);

    // A broken dev list should stop the build here, not surface later as an empty list at run time.
    QJsonParseError parseError;
    if (!QJsonDocument::fromJson(groups, &parseError).isArray())
        throw Failure{QStringLiteral("%1 is not a JSON array: %2").arg(groupsPath, parseError.errorString())};

    if (!QDir().mkpath(out.absolutePath()))
        throw Failure{QStringLiteral("cannot create %1").arg(out.absolutePath())};

    writeFile(out.filePath(QStringLiteral("server_groups_key.hex")), Crypto::hexEncode(key).toLatin1() + '\n',
              true);

    // Keep the existing asset when it already holds this list under this key, so re-running gives the
    // same bytes; otherwise seal a new one.
    const QString assetPath = out.filePath(QStringLiteral("server_groups.enc"));
    QByteArray asset;
    if (QFile::exists(assetPath)) {
        const QByteArray existing = readFile(assetPath);
        const auto opened = Crypto::ServerGroupsBlob::open(key, existing);
        if (opened && opened->version == 1 && opened->plaintext == groups)
            asset = existing;
    }
    if (asset.isEmpty())
        asset = seal(key, 1, groups);
    writeFile(assetPath, asset);

    // The signing key is made once per build folder: device secrets signed earlier stay valid across
    // rebuilds.
    const QString pemPath = out.filePath(QStringLiteral("device_signing_key.pem"));
    if (!QFile::exists(pemPath)) {
        const auto seed = Crypto::ed25519GenerateSeed();
        const auto pem = seed ? Crypto::ed25519SeedToPem(*seed) : std::nullopt;
        if (!pem)
            throw Failure{QStringLiteral("cannot generate the device signing key")};
        writeNewSecret(pemPath, *pem);
    }
    const QByteArray seed = seedFromPemFile(pemPath);
    writeFile(out.filePath(QStringLiteral("device_public_key.hex")), publicKeyHexLine(seed));

    // The AI servers' CA and the VLESS servers' CA, made once per build folder like the signing key.
    ensureAiCa(out);
    const QDir vlessCa(out.filePath(QStringLiteral("vless-ca")));
    if (!QDir().mkpath(vlessCa.absolutePath()))
        throw Failure{QStringLiteral("cannot create %1").arg(vlessCa.absolutePath())};
    ensureCa(vlessCa, serverCa);
    return 0;
}

int runBlob(const QStringList& args)
{
    const auto options = parseOptions(args, {QStringLiteral("group-key"), QStringLiteral("version"),
                                             QStringLiteral("in"), QStringLiteral("out")});
    const QByteArray key = groupKey(required(options, QStringLiteral("group-key")));
    bool ok = false;
    const qulonglong version = required(options, QStringLiteral("version")).toULongLong(&ok);
    if (!ok || version > 0xffffffffULL)
        throw Failure{QStringLiteral("--version must be an integer from 0 to 4294967295")};
    // The input is sealed as it stands, even when it is not JSON: tests need such blobs too.
    const QByteArray plaintext = readFile(required(options, QStringLiteral("in")));
    writeFile(required(options, QStringLiteral("out")), seal(key, quint32(version), plaintext));
    return 0;
}

QJsonObject claimsFrom(const QString& claims)
{
    if (claims.isEmpty())
        return {};
    QByteArray json = claims.toUtf8();
    if (!claims.trimmed().startsWith(QLatin1Char('{')))
        json = readFile(claims);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (!doc.isObject())
        throw Failure{QStringLiteral("--claims must be a JSON object (or a file holding one): %1")
                          .arg(error.errorString())};
    return doc.object();
}

int runSign(const QStringList& args)
{
    const auto options =
        parseOptions(args, {QStringLiteral("key"), QStringLiteral("exp"), QStringLiteral("claims")});
    const QByteArray seed = seedFromPemFile(required(options, QStringLiteral("key")));
    bool ok = false;
    const qint64 exp = required(options, QStringLiteral("exp")).toLongLong(&ok);
    if (!ok)
        throw Failure{QStringLiteral("--exp must be an integer count of seconds since 1970")};

    QJsonObject claims = claimsFrom(options.value(QStringLiteral("claims")));
    claims.insert(QStringLiteral("exp"), exp);
    // A given device_id is kept so tests can name the device; otherwise each secret gets its own.
    if (!claims.contains(QStringLiteral("device_id")))
        claims.insert(QStringLiteral("device_id"), QUuid::createUuid().toString(QUuid::WithoutBraces));

    const QByteArray payload = Crypto::base64UrlEncode(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const auto signature = Crypto::ed25519Sign(seed, payload);
    if (!signature)
        throw Failure{QStringLiteral("signing failed")};
    const QByteArray secret = payload + '.' + Crypto::base64UrlEncode(*signature);
    std::fprintf(stdout, "%s\n", secret.constData());
    return 0;
}

int runPublicKey(const QStringList& args)
{
    const auto options = parseOptions(args, {QStringLiteral("key")});
    const QByteArray line = publicKeyHexLine(seedFromPemFile(required(options, QStringLiteral("key"))));
    std::fputs(line.constData(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    try {
        if (command == QLatin1String("init"))
            return runInit(rest);
        if (command == QLatin1String("blob"))
            return runBlob(rest);
        if (command == QLatin1String("sign-device-secret"))
            return runSign(rest);
        if (command == QLatin1String("public-key"))
            return runPublicKey(rest);
        if (command == QLatin1String("ai-ca"))
            return runCa(rest, aiCa);
        if (command == QLatin1String("issue-ai-cert"))
            return runIssueCert(rest, aiCa, QStringLiteral("ip"));
        if (command == QLatin1String("server-ca"))
            return runCa(rest, serverCa);
        if (command == QLatin1String("issue-server-cert"))
            return runIssueCert(rest, serverCa, QStringLiteral("name"));
        printErr(QStringLiteral("unknown command %1").arg(command));
        return usage();
    } catch (const Failure& failure) {
        printErr(failure.text);
        return 1;
    }
}
