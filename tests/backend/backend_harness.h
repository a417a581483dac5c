#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// One HTTP exchange with the backend as the test saw it.
struct Reply {
    int status = 0; // 0: no HTTP reply (connection failed or dropped)
    QByteArray body;
    QByteArray contentType;
    QJsonObject json; // the body when it is a JSON object
    QString error() const { return json.value(QStringLiteral("error")).toString(); }
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Writes an Ed25519 key pair the way the dev-key tool lays it out: device_signing_key.pem (PKCS#8)
// and device_public_key.hex.
bool writeDevKeys(const QString& dir, QByteArray* publicKey = nullptr);

// The real zembrio-devbackend binary on an OS-chosen port with a temporary data folder.
class BackendProcess {
public:
    BackendProcess();
    ~BackendProcess();

    // Starts the server (again, on the same data folder after stop()). Waits for its "listening on" line.
    bool start(const QStringList& extraArgs = {});
    // SIGTERM and wait; true when it exited normally with status 0.
    bool stop();

    QUrl baseUrl() const { return m_baseUrl; }
    QString dataDir() const { return m_data.path(); }
    QString keysDir() const { return m_keys.path(); }
    QByteArray publicKey() const { return m_publicKey; }
    QString output() const { return m_output; }

private:
    QTemporaryDir m_data;
    QTemporaryDir m_keys;
    QByteArray m_publicKey;
    std::unique_ptr<QProcess> m_process;
    QUrl m_baseUrl;
    QString m_output;
};

// A plain HTTP client for the backend, synchronous for test readability.
class BackendClient {
public:
    explicit BackendClient(const QUrl& base);

    Reply call(const QByteArray& method, const QString& path, const QByteArray& body = {},
               const Headers& headers = {}, int timeoutMs = 15000);
    Reply get(const QString& path, const Headers& headers = {}) { return call("GET", path, {}, headers); }
    Reply post(const QString& path, const QJsonObject& body, const Headers& headers = {});

    // Sends several requests at once and waits for all of them.
    QList<Reply>
    callConcurrently(const QList<std::tuple<QByteArray, QString, QByteArray, Headers>>& requests);

    // Flows used by many tests.
    QString newDeviceSecret(const QString& userAgent = QStringLiteral("Zembrio/1.0 (linux; test)"));
    QString mailCode(const QString& email, QString* purpose = nullptr);
    // Registers and verifies an account; returns its sign-in token (empty on failure).
    QString signUp(const QString& email, const QString& password, const QString& deviceSecret);
    QString login(const QString& email, const QString& password, const QString& deviceSecret);

    static Headers device(const QString& secret) { return {{"X-Device-Auth", secret.toLatin1()}}; }
    static Headers bearer(const QString& token) { return {{"Authorization", "Bearer " + token.toLatin1()}}; }
    static Headers both(const QString& token, const QString& secret)
    {
        return bearer(token) + device(secret);
    }

    // Dev helpers.
    void advanceClock(qint64 seconds);
    void setLifetimes(const QJsonObject& lifetimes);

private:
    QUrl m_base;
    QNetworkAccessManager m_nam;
};

// Decodes the claims part of a sign-in token.
QJsonObject jwtClaims(const QString& token);
