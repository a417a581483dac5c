#pragma once

#include "backend_crypto.h"
#include "backend_store.h"
#include "http_server.h"

#include <QVariantMap>

#include <optional>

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
    // Tunnel identities the dev VLESS server was started with, handed out in order (each once) so
    // that it accepts them; random ones once the pool is used up, or without a pool.
    QStringList vpnIdentityPool;
};

// One row of the accounts table.
struct Account {
    qint64 id = 0;
    QVariantMap row;
    QString str(const char* name) const { return row.value(QString::fromLatin1(name)).toString(); }
    qint64 num(const char* name) const { return row.value(QString::fromLatin1(name)).toLongLong(); }
};

// What every endpoint area shares: the options (the development endpoints change lifetimes at run time),
// the database, the server's clock, and who a request comes from (sign-in token, device secret).
class BackendContext {
public:
    BackendContext(BackendOptions options, BackendStore& store, const BackendCrypto::SigningKey& key);
    BackendContext(const BackendContext&) = delete;
    BackendContext& operator=(const BackendContext&) = delete;

    // Loads the token secret from the database, or makes and stores one on the first run.
    bool init(QString* error);

    BackendOptions& options() { return m_options; }
    BackendStore& store() { return m_store; }

    // The server's clock: the system clock moved by the offset the development endpoints set.
    qint64 now() const;
    qint64 clockOffset() const { return m_clockOffset; }
    void setClockOffset(qint64 offset) { m_clockOffset = offset; }
    QString currentMonth() const; // "yyyy-MM" in UTC, by the server's clock

    std::optional<Account> accountByEmail(const QString& email);
    std::optional<Account> accountById(qint64 id);

    QString issueToken(const Account& account);
    Account userFromToken(const QString& token);
    Account requireUser(const HttpRequest& request); // from the bearer token
    QString deviceFromSecret(const QString& secret);
    QString requireDevice(const HttpRequest& request); // the device id (SHA-256 hex of the secret)
    QString mintDeviceSecret(qint64 expiresAt, const QString& deviceId);
    // The identity (32 hex digits) of the next VPN credential.
    QString nextVpnIdentity();

    QString mirrorPath(int index) const; // DATA_DIR/mirrorN/cfg.enc

private:
    BackendOptions m_options;
    BackendStore& m_store;
    const BackendCrypto::SigningKey& m_key;
    QByteArray m_jwtSecret;
    qint64 m_clockOffset = 0;
    qsizetype m_nextPoolIdentity = 0;
};
