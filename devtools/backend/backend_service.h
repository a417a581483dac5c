#pragma once

#include "backend_crypto.h"
#include "backend_store.h"
#include "http_server.h"

#include <QHash>
#include <QJsonObject>

#include <functional>

struct BackendOptions {
    QString dataDir;
    QString aiHost = QStringLiteral("127.0.0.1"); // public_ipv4 of every AI server (the AI stand-in)
    int ircPort = 6697;
    qint64 provisioningSeconds = 60;
    qint64 credentialSeconds = 3600;
    qint64 tokenSeconds = 30 * 86400;
    qint64 codeSeconds = 600;
    qint64 deviceSecretSeconds = 365 * 86400;
    qint64 dynamicConfigSeconds = 86400;
    int passwordIterations = BackendCrypto::kDefaultPasswordIterations;
};

// A request that ends with an error reply: the status and the `error` code (plus optional members).
struct ApiError {
    int status;
    QString code;
    QJsonObject extra = {};
};

// The backend's behaviour: routes every request to its endpoint and answers it.
class BackendService {
public:
    static constexpr int kUnlinkLimit = 3;
    static constexpr int kMaxCodeAttempts = 5;
    static constexpr int kMaxPasswordLength = 1024;
    static constexpr int kSupportDescriptionMax = 4000;
    static constexpr int kEmailMax = 254;

    BackendService(BackendOptions options, BackendStore& store, const BackendCrypto::SigningKey& key);
    bool init(QString* error);

    HttpResponse handle(const HttpRequest& request);
    qint64 now() const;

private:
    struct Account {
        qint64 id = 0;
        QVariantMap row;
        QString str(const char* name) const { return row.value(QString::fromLatin1(name)).toString(); }
        qint64 num(const char* name) const { return row.value(QString::fromLatin1(name)).toLongLong(); }
    };
    struct Fault {
        QByteArray method; // empty: any method
        int status = 0;    // 0: answer normally (after the delay)
        QByteArray body;
        QByteArray contentType;
        int delayMs = 0;
        bool drop = false;
        int remaining = -1; // -1: until cleared
    };
    using Route = std::function<HttpResponse(const HttpRequest&)>;

    HttpResponse dispatch(const HttpRequest& request);
    bool applyFault(const HttpRequest& request, HttpResponse* response, int* delayMs);
    void addRoute(const char* method, const QString& path, Route route);

    // Request helpers.
    static QJsonObject jsonBody(const HttpRequest& request);
    static QString text(const QJsonObject& body, const char* name);
    static QString optText(const QJsonObject& body, const char* name);
    static QString normalizedEmail(const QString& email);
    static bool isValidEmail(const QString& email);
    static void checkNewPassword(const QString& password);
    Account requireUser(const HttpRequest& request);
    Account userFromToken(const QString& token);
    QString requireDevice(const HttpRequest& request); // the device id (SHA-256 hex of the secret)
    QString deviceFromSecret(const QString& secret);
    std::optional<Account> accountByEmail(const QString& email);
    std::optional<Account> accountById(qint64 id);
    QString issueToken(const Account& account);
    QString mintDeviceSecret(qint64 expiresAt, const QString& deviceId);
    void issueCode(const QString& email, const QString& purpose);
    // Throws "invalid or expired code" (counting the miss); a match leaves the code in place.
    void checkCode(const QString& email, const QString& purpose, const QString& code);
    void consumeCode(const QString& email, const QString& purpose);
    bool checkTotp(const Account& account, const QString& secret, const QString& code);
    QString currentMonth() const;
    int unlinksUsed(const Account& account) const;
    QJsonObject aiStatusJson(const Account& account);

    // Endpoints.
    HttpResponse deviceSecret(const HttpRequest& r);
    HttpResponse dynamicConfig(const HttpRequest& r);
    HttpResponse login(const HttpRequest& r);
    HttpResponse registerAccount(const HttpRequest& r);
    HttpResponse verifyEmail(const HttpRequest& r);
    HttpResponse resendCode(const HttpRequest& r);
    HttpResponse forgotPassword(const HttpRequest& r);
    HttpResponse verifyResetCode(const HttpRequest& r);
    HttpResponse resetPassword(const HttpRequest& r);
    HttpResponse twoFactorStatus(const HttpRequest& r);
    HttpResponse twoFactorEnrollStart(const HttpRequest& r);
    HttpResponse twoFactorEnrollVerify(const HttpRequest& r);
    HttpResponse twoFactorDisable(const HttpRequest& r);
    HttpResponse changePassword(const HttpRequest& r);
    HttpResponse deleteAccount(const HttpRequest& r);
    HttpResponse me(const HttpRequest& r);
    HttpResponse devices(const HttpRequest& r);
    HttpResponse unlinkDevice(const HttpRequest& r);
    HttpResponse resetUnlinkCounter(const HttpRequest& r);
    HttpResponse vpnCredential(const HttpRequest& r);
    HttpResponse aiStatus(const HttpRequest& r);
    HttpResponse aiCreate(const HttpRequest& r);
    HttpResponse aiDelete(const HttpRequest& r);
    HttpResponse aiRestart(const HttpRequest& r);
    HttpResponse aiWeeklyUsage(const HttpRequest& r);
    HttpResponse skillsCatalog(const HttpRequest& r);
    HttpResponse skillsInstalled(const HttpRequest& r);
    HttpResponse modelLevelGet(const HttpRequest& r);
    HttpResponse modelLevelPut(const HttpRequest& r);
    HttpResponse pushRegister(const HttpRequest& r);
    HttpResponse support(const HttpRequest& r);
    HttpResponse mirror(int index);

    // Development endpoints (loopback peers only).
    HttpResponse devMail(const HttpRequest& r);
    HttpResponse devAccount(const HttpRequest& r);
    HttpResponse devFault(const HttpRequest& r);
    HttpResponse devFaultsClear(const HttpRequest& r);
    HttpResponse devLifetimes(const HttpRequest& r);
    HttpResponse devClock(const HttpRequest& r);
    HttpResponse devMirrorPut(int index, const HttpRequest& r);
    HttpResponse devMirrorDelete(int index);
    HttpResponse devDeviceSecret(const HttpRequest& r);
    HttpResponse devAiServer(const HttpRequest& r);
    HttpResponse devAiUsage(const HttpRequest& r);
    HttpResponse devAiSkill(const HttpRequest& r);

    BackendOptions m_options;
    BackendStore& m_store;
    const BackendCrypto::SigningKey& m_key;
    QByteArray m_jwtSecret;
    QByteArray m_dummyPasswordHash;
    qint64 m_clockOffset = 0;
    QHash<QString, QHash<QByteArray, Route>> m_routes; // path -> method -> handler
    QHash<QString, Fault> m_faults;                    // path -> fault
};
