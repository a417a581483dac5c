/*
 * Keeps the installation's device secret: reads it from the secure store, moving an older key's
 * copy to the current one, fetches a new one from the backend over a direct POST only when none is
 * stored, checks its Ed25519 signature and expiry locally, and erases it. A null store or clock
 * means the process-wide one, resolved at each use. verifySecret reads the bundled public key and
 * hands it to verifySecretWithKey, which does every check synchronously.
 */
#include "services/device_secret_service.h"

#include "base/build_settings.h"
#include "base/clock.h"
#include "crypto/base64url.h"
#include "crypto/ed25519.h"
#include "crypto/hex.h"
#include "platform/direct_http.h"
#include "platform/secure_store.h"
#include "services/jwt_claims.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

DeviceSecretException::DeviceSecretException(const QString& text)
    : ZembrioError(QStringLiteral("DeviceSecretException: ") + text)
    , message(text)
{}

DeviceSecretService::DeviceSecretService(SecureStore* store, const Clock* clock,
                                         std::optional<int> fetchTimeoutMs)
    : m_store(store)
    , m_clock(clock)
    , m_fetchTimeoutMs(fetchTimeoutMs.value_or(BuildSettings::current().deviceSecretTimeoutMs))
{}

SecureStore& DeviceSecretService::store() const
{
    return m_store ? *m_store : SecureStore::shared();
}

const Clock& DeviceSecretService::clock() const
{
    return m_clock ? *m_clock : Clock::system();
}

QString DeviceSecretService::osName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

QString DeviceSecretService::formatUserAgent(const QString& osVersion)
{
    const QString version = osVersion.trimmed();
    // The version is trimmed before the test, so "  unknown " gives "Zembrio/1.0 (linux)" on
    // Linux, while "22.04" gives "Zembrio/1.0 (linux; 22.04)".
    if (version.isEmpty() || version == QLatin1String("unknown"))
        return QStringLiteral("Zembrio/1.0 (%1)").arg(osName());
    return QStringLiteral("Zembrio/1.0 (%1; %2)").arg(osName(), version);
}

QString DeviceSecretService::buildUserAgent()
{
    // QSysInfo answers "unknown" when the platform cannot tell.
    return formatUserAgent(QSysInfo::productVersion());
}

QCoro::Task<bool> DeviceSecretService::hasStoredSecret()
{
    SecureStore& s = store();
    // Either key counts, so fetchAndSaveSecret also refuses while only a legacy copy remains.
    if (co_await s.contains(currentKey))
        co_return true;
    co_return co_await s.contains(legacyKey);
}

QCoro::Task<std::optional<QString>> DeviceSecretService::getStoredSecret()
{
    SecureStore& s = store();
    // An empty value under the current key is treated as missing and falls through to the legacy
    // key.
    if (auto current = co_await s.read(currentKey); current && !current->isEmpty())
        co_return current;
    const auto legacy = co_await s.read(legacyKey);
    if (!legacy || legacy->isEmpty())
        co_return std::nullopt;
    // Move the copy of earlier versions to the current key. If the store refuses, the legacy copy
    // simply stays and is migrated at the next start.
    try {
        co_await s.write(currentKey, *legacy);
        co_await s.remove(legacyKey);
    } catch (const std::exception&) {
    }
    // The legacy value is returned whether or not the move succeeded.
    co_return legacy;
}

QCoro::Task<QString> DeviceSecretService::fetchAndSaveSecret()
{
    // A device never replaces its secret by itself: a stored one that fails verification locks the
    // device out instead of silently enrolling it again.
    if (co_await hasStoredSecret())
        throw DeviceSecretException(QStringLiteral("Refusing to overwrite an existing device secret."));

    QJsonObject body;
    body.insert(QStringLiteral("device_id"), QString());
    body.insert(QStringLiteral("user_agent"), buildUserAgent());
    const QUrl url(BuildSettings::current().backendBaseUrl + QStringLiteral("/api/v1/device-secret"));
    const DirectHttpResponse reply = co_await DirectHttp::post(
        url, QJsonDocument(body).toJson(QJsonDocument::Compact), {}, m_fetchTimeoutMs);

    // Any status other than 200, other 2xx codes included, is a failure, and nothing is stored.
    if (reply.statusCode != 200)
        throw DeviceSecretException(
            QStringLiteral("Server returned %1 for device-secret request").arg(reply.statusCode));

    const QJsonObject object = Json::parseObject(reply.body);
    const QJsonValue token = object.value(QStringLiteral("token"));
    // A missing or null token passes this check and becomes an empty text, refused just below as
    // an empty token; only a token of another type is a format error.
    if (!token.isUndefined() && !token.isNull() && !token.isString())
        throw JsonFormatError(QStringLiteral("device-secret token is not a text"));
    const QString secret = token.toString();
    if (secret.isEmpty())
        throw DeviceSecretException(QStringLiteral("Server returned empty token"));

    // Stored only after every check on the reply has passed.
    co_await store().write(currentKey, secret);
    co_return secret;
}

QCoro::Task<bool> DeviceSecretService::verifySecret(const QString& secret)
{
    QFile keyFile(BuildSettings::current().asset(QStringLiteral("device_public_key.hex")));
    // A missing or unreadable key file makes the secret count as invalid rather than raising an
    // error.
    if (!keyFile.open(QIODevice::ReadOnly))
        co_return false;
    const QString keyHex = QString::fromUtf8(keyFile.readAll());
    co_return verifySecretWithKey(secret, keyHex);
}

bool DeviceSecretService::verifySecretWithKey(const QString& secret, const QString& publicKeyHex) const
{
    // The last dot splits the text, so dots inside the payload part stay with it: "a.b.sig" gives
    // payload "a.b" and signature "sig".
    const qsizetype dot = secret.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    // A secret is plain ASCII; anything else cannot be one of ours.
    for (const QChar c : secret) {
        if (c.unicode() > 0x7f)
            return false;
    }
    const QByteArray payloadPart = secret.left(dot).toLatin1();
    const QString signatureText = secret.mid(dot + 1);

    const auto signature = Crypto::base64UrlDecode(signatureText);
    if (!signature)
        return false;
    const auto publicKey = Crypto::hexDecode(publicKeyHex.trimmed());
    if (!publicKey)
        return false;
    // The signature covers the payload part exactly as it stands in the text, not its decoding.
    if (!Crypto::ed25519Verify(*publicKey, payloadPart, *signature))
        return false;

    const auto payload = Crypto::base64UrlDecode(payloadPart);
    if (!payload)
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(*payload);
    if (!doc.isObject())
        return false;
    const QJsonValue exp = doc.object().value(QStringLiteral("exp"));
    // A payload without exp, or with exp null, is refused, so every accepted secret has an expiry.
    if (exp.isUndefined() || exp.isNull())
        return false;
    const auto expSeconds = Json::integer(exp);
    if (!expSeconds)
        return false;
    // No grace period: at the second `exp` the secret has expired.
    return clock().nowSeconds() < *expSeconds;
}

QCoro::Task<> DeviceSecretService::clearStoredSecret()
{
    SecureStore& s = store();
    // Both keys are removed, so no legacy copy can be moved back at the next read.
    co_await s.remove(currentKey);
    co_await s.remove(legacyKey);
}
