/*
 * Serves the device and credential API under /api/v1: issuing device secrets, returning the
 * per-user dynamic config, listing and unlinking linked devices, issuing VPN credentials and
 * storing push tokens. Each handler first resolves the caller through the context: requireUser and
 * requireDevice on the request, or userFromToken and deviceFromSecret on body fields. It then
 * reads or writes the store inside a Transaction that is committed before the reply is built. In
 * this file only vpnCredential inserts linked devices, and it enforces the account's max_devices.
 * unlinkDevice removes a link together with that device's VPN credentials and counts against a
 * monthly quota, which unlinksUsed treats as 0 once the stored month differs from the current one.
 */
#include "device_endpoints.h"

#include "backend_request.h"
#include "backend_router.h"

#include <QJsonArray>

using namespace BackendCrypto;
using namespace Api;

namespace {

// Accepted values for pushRegister's platform field; matching is exact and case-sensitive, so
// "Android" fails with invalid_platform.
const QStringList kPushPlatforms = {QStringLiteral("windows"), QStringLiteral("linux"),
                                    QStringLiteral("macos"), QStringLiteral("android"),
                                    QStringLiteral("ios")};

} // namespace

DeviceEndpoints::DeviceEndpoints(BackendContext& context)
    : m_ctx(context)
    , m_store(context.store())
{}

void DeviceEndpoints::registerRoutes(BackendRouter& router)
{
    using D = DeviceEndpoints;
    const QString api = QStringLiteral("/api/v1");
    router.add("POST", api + "/device-secret", this, &D::deviceSecret);
    router.add("GET", api + "/user/dynamic-config", this, &D::dynamicConfig);
    router.add("GET", api + "/devices", this, &D::devices);
    router.add("POST", api + "/devices/unlink", this, &D::unlinkDevice);
    router.add("POST", api + "/devices/unlink-counter/reset", this, &D::resetUnlinkCounter);
    router.add("POST", api + "/vpn-auth/credential", this, &D::vpnCredential);
    router.add("POST", api + "/push/sns/register", this, &D::pushRegister);
}

// ---- device secret, dynamic config ----

HttpResponse DeviceEndpoints::deviceSecret(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    optText(body, "device_id"); // type check; a new id is always made here
    // The user agent is cut to 512 characters before it is stored; vpnCredential applies the same
    // cap.
    const QString userAgent = optText(body, "user_agent").left(512);
    const QString deviceId = randomHex(16);
    // Expiry is absolute, e.g. now() 1000 with deviceSecretSeconds 3600 gives 4600, and the same
    // value is both minted into the secret and stored in issued_devices.
    const qint64 expiresAt = m_ctx.now() + m_ctx.options().deviceSecretSeconds;
    const QString secret = m_ctx.mintDeviceSecret(expiresAt, deviceId);
    Transaction tx(m_store);
    m_store.exec(QStringLiteral("INSERT INTO issued_devices (device_id, user_agent, issued_at, expires_at) "
                                "VALUES (?, ?, ?, ?)"),
                 {deviceId, userAgent, m_ctx.now(), expiresAt});
    tx.commit();
    return ok({{QStringLiteral("token"), secret}});
}

HttpResponse DeviceEndpoints::dynamicConfig(const HttpRequest& r)
{
    // Both a user and a device must authenticate, though only the account is read; expires_at is
    // computed fresh on every call and is not stored.
    const Account account = m_ctx.requireUser(r);
    m_ctx.requireDevice(r);
    return ok({{QStringLiteral("vless_carrier"), account.str("vless_carrier")},
               {QStringLiteral("expires_at"), m_ctx.now() + m_ctx.options().dynamicConfigSeconds}});
}

// ---- devices ----

int DeviceEndpoints::unlinksUsed(const Account& account) const
{
    // The stored count applies only while unlink_month matches the current month, so a new month
    // reads as 0 without any write, e.g. unlinks_used 3 from an earlier month reports 0.
    return account.str("unlink_month") == m_ctx.currentMonth() ? int(account.num("unlinks_used")) : 0;
}

HttpResponse DeviceEndpoints::devices(const HttpRequest& r)
{
    const Account account = m_ctx.requireUser(r);
    QJsonArray list;
    // Rows are ordered by link time, with device_id breaking ties so the listing order stays
    // stable.
    const auto rows =
        m_store.all(QStringLiteral("SELECT device_id, user_agent, linked_at FROM linked_devices "
                                   "WHERE account_id = ? ORDER BY linked_at, device_id"),
                    {account.id});
    for (const QVariantMap& row : rows)
        list.append(
            QJsonObject{{QStringLiteral("device_id"), row.value(QStringLiteral("device_id")).toString()},
                        {QStringLiteral("linked_at"), row.value(QStringLiteral("linked_at")).toLongLong()},
                        {QStringLiteral("user_agent"), row.value(QStringLiteral("user_agent")).toString()}});
    return ok({{QStringLiteral("devices"), list},
               {QStringLiteral("count"), list.size()},
               {QStringLiteral("max_devices"), account.num("max_devices")},
               {QStringLiteral("unlink_limit"), kUnlinkLimit},
               {QStringLiteral("unlinks_used_this_month"), unlinksUsed(account)}});
}

HttpResponse DeviceEndpoints::unlinkDevice(const HttpRequest& r)
{
    const Account account = m_ctx.requireUser(r);
    // The device unlinked is the one authenticating this request, so a device can only unlink
    // itself.
    const QString deviceId = m_ctx.requireDevice(r);
    const int used = unlinksUsed(account);
    // The quota is checked before the delete, so once kUnlinkLimit (3) unlinks are counted this
    // month, even unlinking a device that is not linked fails with 429.
    if (used >= kUnlinkLimit)
        throw ApiError{429,
                       QStringLiteral("unlink_limit_reached"),
                       {{QStringLiteral("limit"), kUnlinkLimit}, {QStringLiteral("remaining"), 0}}};
    Transaction tx(m_store);
    const int removed =
        m_store.exec(QStringLiteral("DELETE FROM linked_devices WHERE account_id = ? AND device_id = ?"),
                     {account.id, deviceId});
    int nowUsed = used;
    // Only a real removal counts: an already unlinked device leaves the counter untouched and
    // reports already_unlinked. Writing the month along with the count restarts a stale count,
    // e.g. a stored 3 from last month becomes 1.
    if (removed > 0) {
        nowUsed = used + 1;
        m_store.exec(QStringLiteral("DELETE FROM vpn_credentials WHERE account_id = ? AND device_id = ?"),
                     {account.id, deviceId});
        m_store.exec(QStringLiteral("UPDATE accounts SET unlink_month = ?, unlinks_used = ? WHERE id = ?"),
                     {m_ctx.currentMonth(), nowUsed, account.id});
    }
    tx.commit();
    // remaining reflects the count after this call, e.g. 1 used before a successful unlink gives
    // nowUsed 2 and remaining 1.
    return ok({{QStringLiteral("unlinked"), removed > 0},
               {QStringLiteral("already_unlinked"), removed == 0},
               {QStringLiteral("limit"), kUnlinkLimit},
               {QStringLiteral("remaining"), kUnlinkLimit - nowUsed}});
}

HttpResponse DeviceEndpoints::resetUnlinkCounter(const HttpRequest& r)
{
    const Account account = m_ctx.requireUser(r);
    m_ctx.requireDevice(r);
    // Accounts whose is_test_user is zero get 403 before anything is written.
    if (!account.num("is_test_user"))
        throw ApiError{403, QStringLiteral("not_test_user")};
    Transaction tx(m_store);
    // Only the count is cleared and unlink_month is kept, so the next unlink this month is counted
    // as 1.
    m_store.exec(QStringLiteral("UPDATE accounts SET unlinks_used = 0 WHERE id = ?"), {account.id});
    tx.commit();
    return okTrue();
}

HttpResponse DeviceEndpoints::vpnCredential(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const QString token = optText(body, "auth_token");
    const QString secret = optText(body, "device_secret");
    const QString userAgent = optText(body, "user_agent").left(512);
    // Unlike the other routes, the user token and device secret arrive in the JSON body and are
    // resolved directly rather than from the request.
    const Account account = m_ctx.userFromToken(token);
    const QString deviceId = m_ctx.deviceFromSecret(secret);
    Transaction tx(m_store);
    const bool linked =
        m_store
            .one(QStringLiteral("SELECT 1 FROM linked_devices WHERE account_id = ? AND device_id = ?"),
                 {account.id, deviceId})
            .has_value();
    // An already linked device only gets its user agent refreshed and is not checked against the
    // device limit.
    if (linked) {
        m_store.exec(
            QStringLiteral("UPDATE linked_devices SET user_agent = ? WHERE account_id = ? AND device_id = ?"),
            {userAgent, account.id, deviceId});
    } else {
        const auto count = m_store.one(
            QStringLiteral("SELECT COUNT(*) AS n FROM linked_devices WHERE account_id = ?"), {account.id});
        // COUNT(*) always yields one row, so the dereference holds; with max_devices 2 and two
        // devices linked, a third device gets 403 while either linked one still succeeds.
        if (count->value(QStringLiteral("n")).toLongLong() >= account.num("max_devices"))
            throw ApiError{403,
                           QStringLiteral("device_limit_exceeded"),
                           {{QStringLiteral("max_devices"), account.num("max_devices")}}};
        m_store.exec(
            QStringLiteral("INSERT INTO linked_devices (account_id, device_id, user_agent, linked_at) "
                           "VALUES (?, ?, ?, ?)"),
            {account.id, deviceId, userAgent, m_ctx.now()});
    }
    const QString uuidHex = m_ctx.nextVpnIdentity();
    const qint64 expiresAt = m_ctx.now() + m_ctx.options().credentialSeconds;
    // Expired credentials of the whole account are purged on each issue, while unexpired ones
    // stay, so one device can hold several live credentials.
    m_store.exec(QStringLiteral("DELETE FROM vpn_credentials WHERE account_id = ? AND expires_at <= ?"),
                 {account.id, m_ctx.now()});
    m_store.exec(QStringLiteral("INSERT INTO vpn_credentials (uuid_hex, account_id, device_id, expires_at) "
                                "VALUES (?, ?, ?, ?)"),
                 {uuidHex, account.id, deviceId, expiresAt});
    tx.commit();
    return ok({{QStringLiteral("uuid_hex"), uuidHex},
               {QStringLiteral("expires_at"), expiresAt},
               {QStringLiteral("speed_limit_kbps"), account.num("speed_limit_kbps")}});
}

// ---- push ----

HttpResponse DeviceEndpoints::pushRegister(const HttpRequest& r)
{
    // Push registration needs only a device, not a user, so tokens are keyed to the device.
    const QString deviceId = m_ctx.requireDevice(r);
    const QJsonObject body = jsonBody(r);
    const QString platform = text(body, "platform");
    // Trimming happens before the checks below, so a whitespace-only token is rejected as empty
    // and the 4096 limit applies to the trimmed text.
    const QString token = text(body, "token").trimmed();
    if (!kPushPlatforms.contains(platform))
        throw ApiError{400, QStringLiteral("invalid_platform")};
    if (token.isEmpty() || token.size() > 4096)
        throw ApiError{400, QStringLiteral("invalid_token")};
    Transaction tx(m_store);
    // INSERT OR REPLACE replaces any existing row that conflicts on a unique key instead of
    // failing, so registering again overwrites it with the new token and time.
    m_store.exec(
        QStringLiteral("INSERT OR REPLACE INTO push_registrations (device_id, platform, token, updated_at) "
                       "VALUES (?, ?, ?, ?)"),
        {deviceId, platform, token, m_ctx.now()});
    tx.commit();
    return okTrue();
}
