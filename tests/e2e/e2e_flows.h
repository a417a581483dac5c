#pragma once
// Pieces the sign-in and home-screen flows share: a direct HTTP client for the backend stand-in (its
// API and /dev/ endpoints), the steps that bring a fresh app to its sign-in screen, one-time codes,
// and a search through the files a run left behind.

#include "e2e_stack.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <qt6keychain/keychain.h>
#include <QtEndian>
#include <QTimer>
#include <QUuid>

namespace e2e {

inline constexpr int startDeadlineMs = 20'000;
inline constexpr int stepDeadlineMs = 10'000;

// One JSON request to the backend, waited for with a deadline (a test may block; the app never does).
class BackendClient {
public:
    struct Reply {
        int status = 0; // 0: no HTTP answer
        QJsonObject body;
    };

    explicit BackendClient(QString baseUrl)
        : m_base(std::move(baseUrl))
    {}

    Reply call(const QByteArray& verb, const QString& path, const QJsonObject& body = {},
               const QList<std::pair<QByteArray, QByteArray>>& headers = {})
    {
        QNetworkRequest request(QUrl(m_base + path));
        request.setTransferTimeout(stepDeadlineMs);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        const QByteArray payload =
            verb == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        QNetworkReply* reply = m_network.sendCustomRequest(request, verb, payload);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(stepDeadlineMs + 1'000, &loop, &QEventLoop::quit);
        loop.exec();
        Reply out;
        if (reply->isFinished()) {
            out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            out.body = QJsonDocument::fromJson(reply->readAll()).object();
        }
        reply->abort();
        reply->deleteLater();
        return out;
    }

    // The last code mailed to `email` with its send time; empty when none.
    std::pair<QString, double> lastMail(const QString& email)
    {
        const Reply reply = call(
            "GET",
            QStringLiteral("/dev/mail?email=%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(email))));
        if (reply.status != 200)
            return {};
        return {reply.body.value(QStringLiteral("code")).toString(),
                reply.body.value(QStringLiteral("sent_at")).toDouble()};
    }

    // A device secret of this test's own (not the app's device), for calls marked "device".
    QByteArray deviceSecret()
    {
        if (m_deviceSecret.isEmpty()) {
            const Reply reply =
                call("POST", QStringLiteral("/api/v1/device-secret"),
                     {{QStringLiteral("device_id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                      {QStringLiteral("user_agent"), QStringLiteral("e2e-test")}});
            m_deviceSecret = reply.body.value(QStringLiteral("token")).toString().toUtf8();
        }
        return m_deviceSecret;
    }

    Reply deviceCall(const QString& path, const QJsonObject& body)
    {
        return call("POST", path, body, {{QByteArrayLiteral("X-Device-Auth"), deviceSecret()}});
    }

    // Registers an account that has not confirmed its address; returns the HTTP status.
    int registerUnverified(const QString& email, const QString& password)
    {
        return deviceCall(QStringLiteral("/api/v1/auth/register"),
                          {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}})
            .status;
    }

    // Registers and confirms an account; returns its sign-in token (empty on failure).
    QString registerVerified(const QString& email, const QString& password)
    {
        if (registerUnverified(email, password) != 200)
            return {};
        const Reply verified =
            deviceCall(QStringLiteral("/api/v1/auth/verify-email"),
                       {{QStringLiteral("email"), email}, {QStringLiteral("code"), lastMail(email).first}});
        return verified.body.value(QStringLiteral("token")).toString();
    }

    // Gives the account of `token` an AI server that is ready at once; true when it is.
    bool createReadyAiServer(const QString& token)
    {
        if (call("POST", QStringLiteral("/dev/lifetimes"), {{QStringLiteral("provisioning_seconds"), 0}})
                .status != 200)
            return false;
        const Reply created = call("POST", QStringLiteral("/api/v1/ai/droplets"), {},
                                   {{QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()}});
        return created.body.value(QStringLiteral("status")).toString() == QLatin1String("ready");
    }

private:
    QString m_base;
    QNetworkAccessManager m_network;
    QByteArray m_deviceSecret;
};

// An authenticator's key from its base32 text (letters in any case; spaces and padding skipped).
inline QByteArray base32Decode(const QString& text)
{
    static const QByteArray alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : text.toUpper()) {
        const qsizetype value = alphabet.indexOf(char(c.toLatin1()));
        if (value < 0)
            continue; // padding and separators
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

// RFC 6238 with SHA-1, 30-second steps, six digits: what an authenticator app shows.
inline QString totp(const QByteArray& key, qint64 unixSeconds)
{
    QByteArray counter(8, '\0');
    qToBigEndian<quint64>(quint64(unixSeconds / 30), counter.data());
    const QByteArray mac = QMessageAuthenticationCode::hash(counter, key, QCryptographicHash::Sha1);
    const int offset = mac.at(mac.size() - 1) & 0x0F;
    const quint32 binary = (quint32(quint8(mac[offset]) & 0x7F) << 24) |
                           (quint32(quint8(mac[offset + 1])) << 16) |
                           (quint32(quint8(mac[offset + 2])) << 8) | quint32(quint8(mac[offset + 3]));
    return QStringLiteral("%1").arg(binary % 1'000'000, 6, 10, QLatin1Char('0'));
}

// The backend's own clock (it may be moved), in seconds since the epoch; 0 when unreadable.
inline qint64 serverNow(const BackendClient::Reply& clock)
{
    const QJsonValue now = clock.body.value(QStringLiteral("now"));
    if (now.isDouble())
        return qint64(now.toDouble());
    const QDateTime at = QDateTime::fromString(now.toString(), Qt::ISODateWithMs);
    return at.isValid() ? at.toSecsSinceEpoch() : 0;
}

inline QString uniqueEmail(const char* what)
{
    return QStringLiteral("%1-%2@example.test")
        .arg(QLatin1String(what), QUuid::createUuid().toString(QUuid::Id128).left(12));
}

// The app's recent log has a line with `text` in it (read through the inspector).
inline bool hasLogged(InspectorClient& app, const QString& text)
{
    const QJsonArray lines = app.request({{QStringLiteral("cmd"), QStringLiteral("log")}})
                                 .value(QStringLiteral("lines"))
                                 .toArray();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QJsonValue& line) { return line.toString().contains(text); });
}

inline bool onlyPage(InspectorClient& app, const QString& type, int deadlineMs = stepDeadlineMs)
{
    return InspectorClient::waitFor([&] { return app.pages() == QStringList{type}; }, deadlineMs);
}

inline bool topPageIs(InspectorClient& app, const QString& type, int deadlineMs = stepDeadlineMs)
{
    return InspectorClient::waitFor([&] { return app.topPage() == type; }, deadlineMs);
}

inline QString textOf(InspectorClient& app, const QString& name)
{
    return app.find(name).value(QStringLiteral("text")).toString();
}

// Selects the home sheet's `tab` until `shown` is visible in it. Only a selected tab counts: the tab
// left behind stays visible while it fades out.
inline bool openHomeTab(InspectorClient& app, const QString& tab, const QString& shown,
                        int deadlineMs = stepDeadlineMs)
{
    return InspectorClient::waitFor(
        [&] {
            const bool selected = app.request({{QStringLiteral("cmd"), QStringLiteral("property")},
                                               {QStringLiteral("name"), tab},
                                               {QStringLiteral("property"), QStringLiteral("selected")}})
                                      .value(QStringLiteral("value"))
                                      .toBool();
            if (selected)
                return app.isVisible(shown);
            if (app.isVisible(tab))
                app.click(tab);
            return false;
        },
        deadlineMs);
}

// The backend stand-in's /dev/fault body for each kind of misbehaviour on `path`: an HTML error page,
// truncated JSON, a server error, a dropped connection, no answer at all (the core's backend time-out
// must be shortened for it), a refused session.
inline QJsonObject faultBody(const QString& kind, const QString& path)
{
    QJsonObject f{{QStringLiteral("path"), path}};
    if (kind == QLatin1String("html")) {
        f.insert(QStringLiteral("status"), 502);
        f.insert(QStringLiteral("html"), true);
    } else if (kind == QLatin1String("truncated")) {
        f.insert(QStringLiteral("status"), 200);
        f.insert(QStringLiteral("body"), QStringLiteral("{\"uuid_hex\":\"0123456789ab"));
    } else if (kind == QLatin1String("500")) {
        f.insert(QStringLiteral("status"), 500);
        f.insert(QStringLiteral("body"), QJsonObject{{QStringLiteral("error"), QStringLiteral("internal")}});
    } else if (kind == QLatin1String("drop")) {
        f.insert(QStringLiteral("drop"), true);
    } else if (kind == QLatin1String("timeout")) {
        // Held far beyond the core's time-out for a backend exchange, then dropped.
        f.insert(QStringLiteral("drop"), true);
        f.insert(QStringLiteral("delay_ms"), 120000);
    } else if (kind == QLatin1String("invalid_auth")) {
        f.insert(QStringLiteral("status"), 401);
        f.insert(QStringLiteral("body"),
                 QJsonObject{{QStringLiteral("error"), QStringLiteral("invalid_auth")}});
    }
    return f;
}

// Every kind faultBody() knows.
inline const QStringList faultKinds{QStringLiteral("html"),    QStringLiteral("truncated"),
                                    QStringLiteral("500"),     QStringLiteral("drop"),
                                    QStringLiteral("timeout"), QStringLiteral("invalid_auth")};

inline bool ok(const QJsonObject& reply)
{
    return reply.value(QStringLiteral("ok")).toBool();
}

// From a first start to the sign-in screen as the only page: the introduction is skipped, the
// device check passes by itself.
inline bool reachAuthPage(InspectorClient& app)
{
    return InspectorClient::waitFor(
        [&] {
            const QStringList pages = app.pages();
            if (pages == QStringList{QStringLiteral("IntroPage")} &&
                app.isVisible(QStringLiteral("introSkipButton")))
                app.click(QStringLiteral("introSkipButton"));
            return pages == QStringList{QStringLiteral("AuthPage")} &&
                   app.isVisible(QStringLiteral("auth_submit_button"));
        },
        startDeadlineMs);
}

// Fills the sign-in form (sign-in mode) and sends it.
inline bool submitSignIn(InspectorClient& app, const QString& email, const QString& password)
{
    return ok(app.type(QStringLiteral("auth_email_field"), email)) &&
           ok(app.type(QStringLiteral("auth_password_field"), password)) &&
           ok(app.click(QStringLiteral("auth_submit_button")));
}

// A verified account made at the backend, then signed in through the app from its first start to the
// home screen. Returns the account's sign-in token for direct backend calls; empty on failure.
inline QString signUpAndReachHome(InspectorClient& app, BackendClient& backend, const QString& email,
                                  const QString& password)
{
    const QString token = backend.registerVerified(email, password);
    if (token.isEmpty() || !reachAuthPage(app) || !submitSignIn(app, email, password) ||
        !onlyPage(app, QStringLiteral("VpnHomePage")))
        return {};
    return token;
}

// Types a six-digit code into the code screen (which sends it by itself). Its input is see-through
// (the digit boxes show the typing), so the boxes are tapped and the digits pressed one by one.
inline bool typeCode(InspectorClient& app, const QString& code)
{
    if (!InspectorClient::waitFor([&] { return app.isVisible(QStringLiteral("verifyCodeInput")); }) ||
        !ok(app.click(QStringLiteral("verifyCodeInput"))))
        return false;
    for (const QChar digit : code) {
        const QJsonObject pressed = app.request(
            {{QStringLiteral("cmd"), QStringLiteral("key")}, {QStringLiteral("key"), QString(digit)}});
        if (!ok(pressed)) {
            qWarning("pressing %s: %s", qPrintable(QString(digit)),
                     qPrintable(pressed.value(QStringLiteral("error")).toString()));
            return false;
        }
    }
    return true;
}

// Files under `root` holding `pattern`, as paths relative to root.
inline QStringList filesMatching(const QString& root, const QRegularExpression& pattern)
{
    QStringList hits;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Latin-1 keeps every byte one character, so binary files are searched as they stand.
        if (pattern.match(QString::fromLatin1(file.readAll())).hasMatch())
            hits << QDir(root).relativeFilePath(path);
    }
    return hits;
}

// The app's entry in the credential store of this stack ("" when missing).
inline QString storedSecret(const QString& service, const QString& key)
{
    QKeychain::ReadPasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(key);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    QTimer::singleShot(stepDeadlineMs, &loop, &QEventLoop::quit);
    loop.exec();
    return job.error() == QKeychain::NoError ? job.textData() : QString();
}

// The start most end-to-end tests share: a new stack with `options`, and a client for its backend.
// An empty text, or why the stack did not start.
inline QString bringUpStack(std::unique_ptr<E2eStack>& stack, std::unique_ptr<BackendClient>& backend,
                            const E2eStack::Options& options = {})
{
    stack = std::make_unique<E2eStack>();
    const QString error = stack->start(options);
    if (error.isEmpty())
        backend = std::make_unique<BackendClient>(stack->backendUrl());
    return error;
}

// The end of a test that had a backend client too.
inline void reportAndStop(std::unique_ptr<E2eStack>& stack, std::unique_ptr<BackendClient>& backend)
{
    backend.reset();
    ::reportAndStop(stack);
}

} // namespace e2e
