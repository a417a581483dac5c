/*
 * Starts the development backend binary as a child process and talks to it over HTTP for the
 * tests. BackendProcess writes a signing key pair into one temporary folder when it is
 * constructed. Each start() launches the binary on a loopback port chosen by the OS and learns the
 * URL from the "listening on" line the binary prints. BackendClient sends each request through its
 * own QNetworkAccessManager and spins a local event loop until the reply finishes, so tests read
 * like straight-line code. The sign-up and login helpers chain these calls and read the token from
 * the JSON replies.
 */
#include "backend_harness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <csignal>

// Generates an Ed25519 key with the EVP API and PEM-encodes the private key through a memory BIO.
// The 32-byte raw public key is written as hex, and only then is publicKey filled in. Returns
// false when key generation fails or either file cannot be opened.
bool writeDevKeys(const QString& dir, QByteArray* publicKey)
{
    EVP_PKEY* pkey = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    // The && chain runs each step only if the one before it succeeded, so a failed init never
    // reaches keygen.
    const bool generated = ctx && EVP_PKEY_keygen_init(ctx) == 1 && EVP_PKEY_keygen(ctx, &pkey) == 1;
    EVP_PKEY_CTX_free(ctx);
    if (!generated)
        return false;
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    // The PEM bytes are copied out here because data points into the BIO's own buffer, which
    // BIO_free releases.
    const QByteArray pem(data, int(len));
    BIO_free(bio);
    // An Ed25519 public key is 32 bytes; rawLen is in/out and tells OpenSSL how much room the
    // buffer has.
    QByteArray raw(32, '\0');
    size_t rawLen = 32;
    EVP_PKEY_get_raw_public_key(pkey, reinterpret_cast<unsigned char*>(raw.data()), &rawLen);
    EVP_PKEY_free(pkey);

    QFile pemFile(QDir(dir).filePath(QStringLiteral("device_signing_key.pem")));
    QFile hexFile(QDir(dir).filePath(QStringLiteral("device_public_key.hex")));
    if (!pemFile.open(QIODevice::WriteOnly) || !hexFile.open(QIODevice::WriteOnly))
        return false;
    pemFile.write(pem);
    // 32 raw bytes become 64 hex characters plus a newline.
    hexFile.write(raw.toHex() + '\n');
    if (publicKey)
        *publicKey = raw;
    return true;
}

BackendProcess::BackendProcess()
{
    // The keys are written once per object, so every start() of the same process object is pointed
    // at the same key folder.
    writeDevKeys(m_keys.path(), &m_publicKey);
}

BackendProcess::~BackendProcess()
{
    stop();
}

bool BackendProcess::start(const QStringList& extraArgs)
{
    // The binary path comes only from the environment. When it is missing, the reason goes into
    // m_output so that output() can report it.
    const QString binary = qEnvironmentVariable("ZEMBRIO_DEVBACKEND");
    if (binary.isEmpty()) {
        m_output = QStringLiteral("ZEMBRIO_DEVBACKEND is not set");
        return false;
    }
    // Only this run's stdout is matched, so a restart cannot pick up the URL printed by an earlier
    // run.
    m_output.clear();
    m_process = std::make_unique<QProcess>();
    // Stderr is forwarded to the test's own stderr; only stdout is read and kept in m_output.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 lets the OS choose a free port. The real address is known only once the binary prints
    // it.
    m_process->start(binary, QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                         QStringLiteral("--data-dir"), m_data.path(),
                                         QStringLiteral("--keys"), m_keys.path(),
                                         QStringLiteral("--password-iterations"), QStringLiteral("2000")} +
                                 extraArgs);
    if (!m_process->waitForStarted(10000))
        return false;
    static const QRegularExpression line(QStringLiteral("^listening on (http://127\\.0\\.0\\.1:\\d+)$"),
                                         QRegularExpression::MultilineOption);
    QElapsedTimer deadline;
    deadline.start();
    // Polls for up to 15 s. Each pass takes all new stdout and retries the match, gives up early
    // if the process has exited, and otherwise waits up to 200 ms for more output.
    while (deadline.elapsed() < 15000) {
        m_output += QString::fromUtf8(m_process->readAllStandardOutput());
        const auto match = line.match(m_output);
        if (match.hasMatch()) {
            m_baseUrl = QUrl(match.captured(1));
            return true;
        }
        if (m_process->state() == QProcess::NotRunning)
            return false;
        m_process->waitForReadyRead(200);
    }
    return false;
}

bool BackendProcess::stop()
{
    // When nothing is running, this reports how the earlier run ended, or false when start() never
    // created a process.
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return m_process && m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
    ::kill(pid_t(m_process->processId()), SIGTERM);
    if (!m_process->waitForFinished(10000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
        return false;
    }
    return m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
}

BackendClient::BackendClient(const QUrl& base)
    : m_base(base)
{
    // Without a proxy, the loopback requests go straight to the child process.
    m_nam.setProxy(QNetworkProxy::NoProxy);
}

// Splits path at its first '?'. For example, "/dev/mail?email=a%40b" sets the URL path to
// "/dev/mail" and the query to "email=a%40b". HTTP/2 is turned off and redirects are not followed,
// so a 3xx reply reaches the test unchanged. The caller owns the returned reply.
static QNetworkReply* send(QNetworkAccessManager& nam, const QUrl& base, const QByteArray& method,
                           const QString& path, const QByteArray& body, const Headers& headers)
{
    QUrl url = base;
    const qsizetype q = path.indexOf(QLatin1Char('?'));
    url.setPath(q < 0 ? path : path.left(q));
    if (q >= 0)
        url.setQuery(path.mid(q + 1));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // An empty body, such as a bodyless POST, is sent without a Content-Type header.
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    return nam.sendCustomRequest(request, method, body);
}

// Leaves status at 0 when no HTTP status arrived. json stays empty unless the body parses as a
// JSON object, so arrays and empty bodies give an empty json. The reply is freed on the next pass
// of an event loop.
static Reply collect(QNetworkReply* reply)
{
    Reply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const QJsonDocument doc = QJsonDocument::fromJson(out.body);
    if (doc.isObject())
        out.json = doc.object();
    reply->deleteLater();
    return out;
}

// Quits the local loop when the reply finishes or when the single-shot timer fires, whichever
// comes first. A timed-out request is aborted and yields a default Reply with status 0.
Reply BackendClient::call(const QByteArray& method, const QString& path, const QByteArray& body,
                          const Headers& headers, int timeoutMs)
{
    QNetworkReply* reply = send(m_nam, m_base, method, path, body, headers);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // If the reply has already finished, its finished signal has already been emitted, so entering
    // the loop would wait for the whole timeout.
    if (!reply->isFinished())
        loop.exec();
    if (!reply->isFinished()) {
        reply->abort();
        reply->deleteLater();
        return {};
    }
    return collect(reply);
}

Reply BackendClient::post(const QString& path, const QJsonObject& body, const Headers& headers)
{
    // Even an empty object serialises to "{}", so every post() carries a body and a JSON
    // Content-Type.
    return call("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
}

// Sends every request before waiting on any of them, so the server has them in flight together. A
// single 20 s deadline covers the whole batch, not each reply. The wait runs in 50 ms slices, and
// the replies come back in request order, with an empty Reply for any that did not finish.
QList<Reply>
BackendClient::callConcurrently(const QList<std::tuple<QByteArray, QString, QByteArray, Headers>>& requests)
{
    QList<QNetworkReply*> replies;
    for (const auto& [method, path, body, headers] : requests)
        replies.append(send(m_nam, m_base, method, path, body, headers));
    QElapsedTimer deadline;
    deadline.start();
    for (QNetworkReply* reply : replies) {
        while (!reply->isFinished() && deadline.elapsed() < 20000) {
            QEventLoop loop;
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    QList<Reply> out;
    for (QNetworkReply* reply : replies)
        out.append(reply->isFinished() ? collect(reply) : Reply{});
    return out;
}

QString BackendClient::newDeviceSecret(const QString& userAgent)
{
    // device_id is sent as an empty string. The result is empty when the reply has no "token"
    // field.
    const Reply r =
        post(QStringLiteral("/api/v1/device-secret"),
             {{QStringLiteral("device_id"), QString()}, {QStringLiteral("user_agent"), userAgent}});
    return r.json.value(QStringLiteral("token")).toString();
}

QString BackendClient::mailCode(const QString& email, QString* purpose)
{
    const Reply r =
        get(QStringLiteral("/dev/mail?email=") + QString::fromLatin1(QUrl::toPercentEncoding(email)));
    if (purpose)
        *purpose = r.json.value(QStringLiteral("purpose")).toString();
    return r.json.value(QStringLiteral("code")).toString();
}

QString BackendClient::signUp(const QString& email, const QString& password, const QString& deviceSecret)
{
    // Registration has to succeed with status 200 before the emailed code is fetched and
    // submitted. The token comes from the verify reply, not from registration.
    const Reply reg = post(QStringLiteral("/api/v1/auth/register"),
                           {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}},
                           device(deviceSecret));
    if (reg.status != 200)
        return {};
    const Reply verified = post(QStringLiteral("/api/v1/auth/verify-email"),
                                {{QStringLiteral("email"), email}, {QStringLiteral("code"), mailCode(email)}},
                                device(deviceSecret));
    return verified.json.value(QStringLiteral("token")).toString();
}

QString BackendClient::login(const QString& email, const QString& password, const QString& deviceSecret)
{
    const Reply r = post(QStringLiteral("/api/v1/auth/login"),
                         {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}},
                         device(deviceSecret));
    return r.json.value(QStringLiteral("token")).toString();
}

void BackendClient::advanceClock(qint64 seconds)
{
    // The reply is not checked; the request moves the server clock forward relative to its current
    // offset.
    post(QStringLiteral("/dev/clock"), {{QStringLiteral("advance_seconds"), seconds}});
}

void BackendClient::setLifetimes(const QJsonObject& lifetimes)
{
    post(QStringLiteral("/dev/lifetimes"), lifetimes);
}

// Needs exactly three dot-separated parts and base64url-decodes the middle one. When it is missing
// or not a JSON object, the result is an empty object.
QJsonObject jwtClaims(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding))
        .object();
}
