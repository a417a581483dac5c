/*
 * Holds the state every endpoint area shares and turns request credentials into identities. init
 * must succeed first: it loads the HMAC secret for sign-in tokens from the meta table, or creates
 * and stores a random 32-byte one, and issueToken and userFromToken depend on it. Sign-in tokens
 * carry the account's uuid and session_epoch, so raising that column invalidates every earlier
 * token. Device secrets are Ed25519-signed JSON payloads checked with the signing key, and a
 * device is identified by the SHA-256 of the whole secret. Every expiry check uses now(), the
 * system clock shifted by a settable offset.
 */
#include "backend_context.h"

#include "backend_request.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>

using namespace BackendCrypto;
using Api::compact;

BackendContext::BackendContext(BackendOptions options, BackendStore& store, const SigningKey& key)
    : m_options(std::move(options))
    , m_store(store)
    , m_key(key)
{}

// A StoreError is reported through error, and false is returned. A stored secret shorter than 32
// bytes, such as an empty value, is refused after the transaction.
bool BackendContext::init(QString* error)
{
    try {
        Transaction tx(m_store);
        if (auto row = m_store.one(QStringLiteral("SELECT value FROM meta WHERE key = ?"),
                                   {QStringLiteral("jwt_secret")})) {
            m_jwtSecret = row->value(QStringLiteral("value")).toByteArray();
        } else {
            m_jwtSecret = randomBytes(32);
            m_store.exec(QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?)"),
                         {QStringLiteral("jwt_secret"), m_jwtSecret});
        }
        tx.commit();
    } catch (const StoreError& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    if (m_jwtSecret.size() < 32) {
        *error = QStringLiteral("the stored token secret is unusable");
        return false;
    }
    return true;
}

qint64 BackendContext::now() const
{
    // The offset is in seconds and may be negative, which moves every expiry, month and readiness
    // check together.
    return QDateTime::currentSecsSinceEpoch() + m_clockOffset;
}

QString BackendContext::currentMonth() const
{
    return QDateTime::fromSecsSinceEpoch(now(), Qt::UTC).toString(QStringLiteral("yyyy-MM"));
}

std::optional<Account> BackendContext::accountByEmail(const QString& email)
{
    auto row = m_store.one(QStringLiteral("SELECT * FROM accounts WHERE email = ?"), {email});
    if (!row)
        return std::nullopt;
    return Account{row->value(QStringLiteral("id")).toLongLong(), *row};
}

std::optional<Account> BackendContext::accountById(qint64 id)
{
    auto row = m_store.one(QStringLiteral("SELECT * FROM accounts WHERE id = ?"), {id});
    if (!row)
        return std::nullopt;
    return Account{id, *row};
}

// exp is iat plus tokenSeconds; with the 30-day default, a token issued at 1000 expires at
// 2593000. sv records session_epoch for userFromToken to compare.
QString BackendContext::issueToken(const Account& account)
{
    const qint64 t = now();
    const QJsonObject claims{{QStringLiteral("sub"), account.str("email")},
                             {QStringLiteral("uuid"), account.str("uuid")},
                             {QStringLiteral("iat"), t},
                             {QStringLiteral("exp"), t + m_options.tokenSeconds},
                             {QStringLiteral("sv"), account.num("session_epoch")}};
    return QString::fromLatin1(jwtSign(compact(claims), m_jwtSecret));
}

Account BackendContext::userFromToken(const QString& token)
{
    if (token.isEmpty())
        throw ApiError{401, QStringLiteral("missing_auth")};
    QByteArray claimsJson;
    if (!jwtVerify(token.toLatin1(), m_jwtSecret, &claimsJson))
        throw ApiError{401, QStringLiteral("invalid_auth")};
    const QJsonObject claims = QJsonDocument::fromJson(claimsJson).object();
    const QJsonValue exp = claims.value(QStringLiteral("exp"));
    // exp must be numeric and strictly later than now, so a token is already rejected at its exact
    // expiry second, and a missing exp is rejected.
    if (!exp.isDouble() || qint64(exp.toDouble()) <= now())
        throw ApiError{401, QStringLiteral("invalid_auth")};
    auto row = m_store.one(QStringLiteral("SELECT * FROM accounts WHERE uuid = ?"),
                           {claims.value(QStringLiteral("uuid")).toString()});
    // A deleted account, or a session ended by a password change, no longer signs in.
    if (!row || row->value(QStringLiteral("session_epoch")).toLongLong() !=
                    qint64(claims.value(QStringLiteral("sv")).toDouble(-1)))
        throw ApiError{401, QStringLiteral("invalid_auth")};
    return Account{row->value(QStringLiteral("id")).toLongLong(), *row};
}

Account BackendContext::requireUser(const HttpRequest& request)
{
    const QByteArray header = request.header("authorization");
    if (header.isEmpty())
        throw ApiError{401, QStringLiteral("missing_auth")};
    if (!header.startsWith("Bearer "))
        throw ApiError{401, QStringLiteral("invalid_auth")};
    // The "Bearer " prefix is 7 characters and case-sensitive, so "bearer x" gives invalid_auth.
    // "Bearer" followed only by spaces trims to empty and gives missing_auth.
    const QString token = QString::fromLatin1(header.mid(7).trimmed());
    if (token.isEmpty())
        throw ApiError{401, QStringLiteral("missing_auth")};
    return userFromToken(token);
}

QString BackendContext::deviceFromSecret(const QString& secret)
{
    if (secret.isEmpty())
        throw ApiError{401, QStringLiteral("missing_device")};
    const ApiError invalid{401, QStringLiteral("invalid_device")};
    const QByteArray bytes = secret.toLatin1();
    // Characters that do not survive Latin-1 conversion are rejected, because the round trip
    // changes them.
    if (QString::fromLatin1(bytes) != secret)
        throw invalid; // not ASCII
    // The secret is payload.signature, split at the last dot. No dot, or a dot at position 0 (an
    // empty payload), is invalid.
    const qsizetype dot = bytes.lastIndexOf('.');
    if (dot <= 0)
        throw invalid;
    const QByteArray payloadPart = bytes.left(dot);
    QByteArray payload, signature;
    // The signature covers the encoded payload text, not the decoded JSON, matching how
    // mintDeviceSecret signs it.
    if (!base64UrlDecode(payloadPart, &payload) || !base64UrlDecode(bytes.mid(dot + 1), &signature) ||
        !m_key.verify(payloadPart, signature))
        throw invalid;
    const QJsonDocument doc = QJsonDocument::fromJson(payload);
    const QJsonValue exp = doc.object().value(QStringLiteral("exp"));
    // Only exp is checked, and it must be strictly in the future; the device_id claim is not read
    // here.
    if (!doc.isObject() || !exp.isDouble() || qint64(exp.toDouble()) <= now())
        throw invalid;
    // The id depends on the whole secret, so two secrets with the same device_id claim but a
    // different iat give different ids.
    return sha256Hex(bytes);
}

QString BackendContext::requireDevice(const HttpRequest& request)
{
    return deviceFromSecret(QString::fromLatin1(request.header("x-device-auth")));
}

QString BackendContext::mintDeviceSecret(qint64 expiresAt, const QString& deviceId)
{
    const QJsonObject claims{{QStringLiteral("exp"), expiresAt},
                             {QStringLiteral("device_id"), deviceId},
                             {QStringLiteral("iat"), now()}};
    // Both parts are unpadded base64url, joined by one dot, which is the layout deviceFromSecret
    // splits.
    const QByteArray payloadPart = base64UrlEncode(compact(claims));
    return QString::fromLatin1(payloadPart + '.' + base64UrlEncode(m_key.sign(payloadPart)));
}

QString BackendContext::mirrorPath(int index) const
{
    return QDir(m_options.dataDir).filePath(QStringLiteral("mirror%1/cfg.enc").arg(index));
}

QString BackendContext::nextVpnIdentity()
{
    // Pool entries are handed out in order, once each, tracked by a counter kept in memory. Once
    // the pool is used up, each identity is 16 random bytes written as 32 hex digits.
    if (m_nextPoolIdentity < m_options.vpnIdentityPool.size())
        return m_options.vpnIdentityPool.at(m_nextPoolIdentity++);
    return randomHex(16);
}
