/*
 * Serves the /dev/ test controls. It writes and removes the two mirror files and reads the last
 * mailed code. It edits account columns, sets and clears router faults, and changes lifetimes and
 * the clock offset held by the context. It also mints device secrets and reads or shapes an
 * account's AI server, usage, skills and support requests. Endpoints that name an account resolve
 * it by normalized email first and answer 404 no_account when none matches. Every database write
 * here runs inside a Transaction, so a rejected field leaves the database unchanged.
 */
#include "dev_endpoints.h"

#include "ai_endpoints.h"
#include "backend_pages.h"
#include "backend_request.h"
#include "backend_router.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUrl>

using namespace BackendCrypto;
using namespace Api;

DevEndpoints::DevEndpoints(BackendContext& context, BackendRouter& router)
    : m_ctx(context)
    , m_store(context.store())
    , m_router(router)
{}

void DevEndpoints::registerRoutes(BackendRouter& router)
{
    using D = DevEndpoints;
    // Each of the two numbered mirror slots gets its own PUT and DELETE route; the index is
    // captured by value, so each lambda keeps its own slot.
    for (int i = 1; i <= 2; ++i) {
        router.add("PUT", QStringLiteral("/dev/mirror/%1").arg(i),
                   [this, i](const HttpRequest& r) { return mirrorPut(i, r); });
        router.add("DELETE", QStringLiteral("/dev/mirror/%1").arg(i),
                   [this, i](const HttpRequest&) { return mirrorDelete(i); });
    }
    router.add("GET", QStringLiteral("/dev/mail"), this, &D::lastMail);
    router.add("POST", QStringLiteral("/dev/account"), this, &D::shapeAccount);
    router.add("POST", QStringLiteral("/dev/fault"), this, &D::injectFault);
    router.add("POST", QStringLiteral("/dev/faults/clear"), this, &D::clearFaults);
    // The same handler serves GET and POST here and below; a POST changes values before the
    // current ones are returned.
    router.add("GET", QStringLiteral("/dev/lifetimes"), this, &D::lifetimes);
    router.add("POST", QStringLiteral("/dev/lifetimes"), this, &D::lifetimes);
    router.add("GET", QStringLiteral("/dev/clock"), this, &D::clock);
    router.add("POST", QStringLiteral("/dev/clock"), this, &D::clock);
    router.add("POST", QStringLiteral("/dev/device-secret"), this, &D::deviceSecret);
    router.add("GET", QStringLiteral("/dev/ai/server"), this, &D::aiServer);
    router.add("POST", QStringLiteral("/dev/ai/irc"), this, &D::aiIrc);
    router.add("POST", QStringLiteral("/dev/ai/usage"), this, &D::aiUsage);
    router.add("POST", QStringLiteral("/dev/ai/skill"), this, &D::aiSkill);
    router.add("GET", QStringLiteral("/dev/support"), this, &D::supportRequests);
}

Account DevEndpoints::accountFor(const QString& email)
{
    const auto account = m_ctx.accountByEmail(normalizedEmail(email));
    if (!account)
        throw ApiError{404, QStringLiteral("no_account")};
    return *account;
}

HttpResponse DevEndpoints::mirrorPut(int index, const HttpRequest& r)
{
    const QString path = m_ctx.mirrorPath(index);
    // The folder for the mirror path is created first, since the save file cannot be opened in a
    // missing folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path); // replaced whole or not at all
    // Any open failure, short write or failed commit answers 500 write_failed; success reports the
    // body size in bytes.
    if (!file.open(QIODevice::WriteOnly) || file.write(r.body) != r.body.size() || !file.commit())
        throw ApiError{500, QStringLiteral("write_failed")};
    return ok({{QStringLiteral("ok"), true}, {QStringLiteral("bytes"), r.body.size()}});
}

HttpResponse DevEndpoints::mirrorDelete(int index)
{
    // The removal result is ignored, so deleting a slot that has no file still answers ok.
    QFile::remove(m_ctx.mirrorPath(index));
    return okTrue();
}

HttpResponse DevEndpoints::lastMail(const HttpRequest& r)
{
    const QString email =
        normalizedEmail(r.query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded));
    // ORDER BY id DESC picks the most recently queued mail for that address, whatever its purpose.
    const auto row = m_store.one(
        QStringLiteral("SELECT code, purpose, sent_at FROM outbox WHERE email = ? ORDER BY id DESC LIMIT 1"),
        {email});
    if (!row)
        return HttpResponse::error(404, QStringLiteral("no_mail"));
    return ok({{QStringLiteral("code"), row->value(QStringLiteral("code")).toString()},
               {QStringLiteral("purpose"), row->value(QStringLiteral("purpose")).toString()},
               {QStringLiteral("sent_at"), row->value(QStringLiteral("sent_at")).toLongLong()}});
}

HttpResponse DevEndpoints::shapeAccount(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    // The account is resolved before the transaction opens, so an unknown email answers 404
    // without touching the database.
    const Account account = accountFor(text(body, "email"));
    Transaction tx(m_store);
    // Takes a bool or a number: true and false store 1 and 0, and numbers are truncated, so 2.9
    // stores 2. An absent key is skipped, while null or text answers 400 invalid_field and the
    // transaction undoes any column already set.
    const auto setInt = [&](const char* key, const char* column) {
        const QJsonValue v = body.value(QString::fromLatin1(key));
        if (v.isUndefined())
            return;
        if (!v.isBool() && !v.isDouble())
            throw ApiError{
                400, QStringLiteral("invalid_field"), {{QStringLiteral("field"), QString::fromLatin1(key)}}};
        const qint64 value = v.isBool() ? (v.toBool() ? 1 : 0) : qint64(v.toDouble());
        m_store.exec(
            QStringLiteral("UPDATE accounts SET %1 = ? WHERE id = ?").arg(QString::fromLatin1(column)),
            {value, account.id});
    };
    // Only values in the allowed list are accepted, and the key itself is used as the column name,
    // so both are fixed by the calls below.
    const auto setText = [&](const char* key, const QStringList& allowed) {
        const QJsonValue v = body.value(QString::fromLatin1(key));
        if (v.isUndefined())
            return;
        if (!v.isString() || !allowed.contains(v.toString()))
            throw ApiError{
                400, QStringLiteral("invalid_field"), {{QStringLiteral("field"), QString::fromLatin1(key)}}};
        m_store.exec(QStringLiteral("UPDATE accounts SET %1 = ? WHERE id = ?").arg(QString::fromLatin1(key)),
                     {v.toString(), account.id});
    };
    // Column names come from these fixed literals only; every value is bound.
    setInt("is_test_user", "is_test_user");
    setInt("verified", "verified");
    setInt("speed_limit_kbps", "speed_limit_kbps");
    setInt("max_devices", "max_devices");
    setInt("unlinks_used", "unlinks_used");
    setText("user_plan", {QStringLiteral("pro"), QStringLiteral("max")});
    setText("vless_carrier", {QStringLiteral("http2"), QStringLiteral("quic")});
    // Setting unlinks_used also stamps the context's current month into unlink_month, so the count
    // given here is tied to that month.
    if (body.contains(QStringLiteral("unlinks_used")))
        m_store.exec(QStringLiteral("UPDATE accounts SET unlink_month = ? WHERE id = ?"),
                     {m_ctx.currentMonth(), account.id});
    tx.commit();
    const auto updated = m_ctx.accountById(account.id);
    // The reply is the whole updated row minus the password hash and both TOTP secret columns.
    QJsonObject out = QJsonObject::fromVariantMap(updated->row);
    out.remove(QStringLiteral("password_hash"));
    out.remove(QStringLiteral("totp_secret"));
    out.remove(QStringLiteral("totp_pending_secret"));
    return ok(out);
}

HttpResponse DevEndpoints::injectFault(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const QString path = text(body, "path");
    BackendRouter::Fault fault;
    // An absent or null method stays empty, which the router treats as any method; uppercasing
    // lets "get" match GET requests.
    fault.method = optText(body, "method").toUpper().toLatin1();
    // Missing or non-integer values take the default given; times defaults to -1, meaning the
    // fault stays until cleared.
    fault.status = body.value(QStringLiteral("status")).toInt(0);
    fault.delayMs = body.value(QStringLiteral("delay_ms")).toInt(0);
    fault.drop = body.value(QStringLiteral("drop")).toBool(false);
    fault.remaining = body.value(QStringLiteral("times")).toInt(-1);
    // Status must be 0 to 599 and the delay 0 to 600000 ms, and times 0 is refused. Status 0 with
    // drop false makes a delay-only fault.
    if (fault.status < 0 || fault.status > 599 || fault.delayMs < 0 || fault.delayMs > 600000 ||
        fault.remaining == 0)
        throw ApiError{400, QStringLiteral("invalid_fault")};
    if (body.value(QStringLiteral("html")).toBool(false)) {
        fault.contentType = "text/html; charset=utf-8";
        // Without a body, the error page carries the fault's status, e.g. "Error 503"; a body that
        // is present but not text answers 400.
        fault.body = body.contains(QStringLiteral("body")) ? optText(body, "body").toUtf8()
                                                           : BackendPages::errorPage(fault.status);
    } else {
        fault.contentType = optText(body, "content_type").toLatin1();
        if (fault.contentType.isEmpty())
            fault.contentType = "application/json";
        const QJsonValue b = body.value(QStringLiteral("body"));
        // A text body is sent as its UTF-8, an object as compact JSON, and anything else as an
        // empty body.
        fault.body = b.isString()   ? b.toString().toUtf8()
                     : b.isObject() ? compact(b.toObject())
                                    : QByteArray();
    }
    // This replaces any fault already set for the same path.
    m_router.setFault(path, fault);
    return okTrue();
}

HttpResponse DevEndpoints::clearFaults(const HttpRequest& r)
{
    // An empty body clears every path; a body without "path" does the same, since optText then
    // gives an empty string.
    m_router.clearFaults(r.body.isEmpty() ? QString() : optText(jsonBody(r), "path"));
    return okTrue();
}

HttpResponse DevEndpoints::lifetimes(const HttpRequest& r)
{
    BackendOptions& options = m_ctx.options();
    if (r.method == "POST") {
        const QJsonObject body = jsonBody(r);
        // Each key points at a field of the context's options object itself, so later requests see
        // the new lifetime.
        const std::pair<const char*, qint64*> fields[] = {
            {"credential_seconds", &options.credentialSeconds},
            {"provisioning_seconds", &options.provisioningSeconds},
            {"token_seconds", &options.tokenSeconds},
            {"code_seconds", &options.codeSeconds},
            {"device_secret_seconds", &options.deviceSecretSeconds},
            {"dynamic_config_seconds", &options.dynamicConfigSeconds}};
        for (const auto& [key, target] : fields) {
            const QJsonValue v = body.value(QString::fromLatin1(key));
            if (v.isUndefined())
                continue;
            // Keys are checked and assigned one at a time in this order, so a 400 on a later key
            // comes after earlier keys have already changed. Fractions are truncated.
            if (!v.isDouble() || v.toDouble() < 0)
                throw ApiError{400,
                               QStringLiteral("invalid_field"),
                               {{QStringLiteral("field"), QString::fromLatin1(key)}}};
            *target = qint64(v.toDouble());
        }
    }
    return ok({{QStringLiteral("credential_seconds"), options.credentialSeconds},
               {QStringLiteral("provisioning_seconds"), options.provisioningSeconds},
               {QStringLiteral("token_seconds"), options.tokenSeconds},
               {QStringLiteral("code_seconds"), options.codeSeconds},
               {QStringLiteral("device_secret_seconds"), options.deviceSecretSeconds},
               {QStringLiteral("dynamic_config_seconds"), options.dynamicConfigSeconds}});
}

HttpResponse DevEndpoints::clock(const HttpRequest& r)
{
    if (r.method == "POST") {
        const QJsonObject body = jsonBody(r);
        const QJsonValue advance = body.value(QStringLiteral("advance_seconds"));
        const QJsonValue offset = body.value(QStringLiteral("offset_seconds"));
        // advance_seconds wins when both are given and adds to the current offset: an offset of
        // 100 plus an advance of 50 gives 150. offset_seconds replaces the offset outright.
        if (advance.isDouble())
            m_ctx.setClockOffset(m_ctx.clockOffset() + qint64(advance.toDouble()));
        else if (offset.isDouble())
            m_ctx.setClockOffset(qint64(offset.toDouble()));
        else
            throw ApiError{400,
                           QStringLiteral("missing_field"),
                           {{QStringLiteral("field"), QStringLiteral("advance_seconds")}}};
    }
    return ok(
        {{QStringLiteral("now"), m_ctx.now()}, {QStringLiteral("offset_seconds"), m_ctx.clockOffset()}});
}

HttpResponse DevEndpoints::deviceSecret(const HttpRequest& r)
{
    // An empty body is allowed and means no exp.
    const QJsonObject body = r.body.isEmpty() ? QJsonObject() : jsonBody(r);
    const QJsonValue exp = body.value(QStringLiteral("exp"));
    // exp is an absolute Unix time; without it, the secret expires deviceSecretSeconds after the
    // context's now().
    const qint64 expiresAt =
        exp.isDouble() ? qint64(exp.toDouble()) : m_ctx.now() + m_ctx.options().deviceSecretSeconds;
    // Each call passes its own fresh random hex value to the minting.
    return ok({{QStringLiteral("token"), m_ctx.mintDeviceSecret(expiresAt, randomHex(16))}});
}

HttpResponse DevEndpoints::supportRequests(const HttpRequest& r)
{
    const Account account = accountFor(r.query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded));
    QJsonArray requests;
    // Rows come in id order, the order the requests were stored.
    for (const QVariantMap& row :
         m_store.all(QStringLiteral("SELECT description, alternative_email, created_at FROM support_requests "
                                    "WHERE account_id = ? ORDER BY id"),
                     {account.id}))
        requests.append(QJsonObject{
            {QStringLiteral("description"), row.value(QStringLiteral("description")).toString()},
            {QStringLiteral("alternative_email"), row.value(QStringLiteral("alternative_email")).toString()},
            {QStringLiteral("created_at"), row.value(QStringLiteral("created_at")).toLongLong()}});
    return ok({{QStringLiteral("requests"), requests}});
}

HttpResponse DevEndpoints::aiServer(const HttpRequest& r)
{
    const Account account = accountFor(r.query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded));
    // Starts from the status reply, then adds the server row's admin token, restart count, ready
    // time and applied level when a server exists.
    QJsonObject out = AiEndpoints::statusJson(m_ctx, account);
    if (const auto server =
            m_store.one(QStringLiteral("SELECT * FROM ai_servers WHERE account_id = ?"), {account.id})) {
        out.insert(QStringLiteral("gateway_admin_token"),
                   server->value(QStringLiteral("gateway_admin_token")).toString());
        out.insert(QStringLiteral("restarts"), server->value(QStringLiteral("restarts")).toLongLong());
        out.insert(QStringLiteral("ready_at"), server->value(QStringLiteral("ready_at")).toLongLong());
        const QVariant applied = server->value(QStringLiteral("applied_model_level"));
        // applied_model_level stays JSON null until something writes it.
        out.insert(QStringLiteral("applied_model_level"),
                   applied.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(applied.toString()));
    }
    // Inserted last, so the account's level replaces any model_level the status already carried.
    out.insert(QStringLiteral("model_level"), account.str("model_level"));
    return ok(out);
}

// Points one account's AI server at any IRC server: `public_ipv4` and, in `irc`, any of host, port,
// channel and nickname (null leaves that member out of the status). An account without a server gets
// a ready one.
HttpResponse DevEndpoints::aiIrc(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const Account account = accountFor(text(body, "email"));
    const QJsonValue ircValue = body.value(QStringLiteral("irc"));
    // An absent irc counts as an empty object. Every key is checked before the transaction opens,
    // so an unknown one changes nothing.
    if (!ircValue.isUndefined() && !ircValue.isObject())
        throw ApiError{
            400, QStringLiteral("invalid_field"), {{QStringLiteral("field"), QStringLiteral("irc")}}};
    const QJsonObject irc = ircValue.toObject();
    for (auto it = irc.begin(); it != irc.end(); ++it) {
        const bool known = it.key() == QLatin1String("host") || it.key() == QLatin1String("port") ||
                           it.key() == QLatin1String("channel") || it.key() == QLatin1String("nickname");
        if (!known)
            throw ApiError{400, QStringLiteral("invalid_field"), {{QStringLiteral("field"), it.key()}}};
    }
    Transaction tx(m_store);
    const auto server =
        m_store.one(QStringLiteral("SELECT * FROM ai_servers WHERE account_id = ?"), {account.id});
    // A new server gets created_at and ready_at both set to now, the configured AI host and IRC
    // port, and a fresh 24-byte admin token.
    if (!server) {
        const qint64 t = m_ctx.now();
        m_store.exec(
            QStringLiteral("INSERT INTO ai_servers (account_id, created_at, ready_at, public_ipv4, "
                           "gateway_admin_token, irc_port, irc_channel) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {account.id, t, t, m_ctx.options().aiHost, BackendCrypto::randomHex(24), m_ctx.options().ircPort,
             QStringLiteral("#openclaw")});
    }
    // server was read before the insert, so a newly created server starts from empty overrides; a
    // NULL or unparsable stored value also gives an empty object.
    QJsonObject overrides =
        server ? QJsonDocument::fromJson(server->value(QStringLiteral("irc_overrides")).toString().toUtf8())
                     .object()
               : QJsonObject();
    // Keys given now replace the stored ones and the rest are kept, so successive calls can set
    // host and port separately.
    for (auto it = irc.begin(); it != irc.end(); ++it)
        overrides.insert(it.key(), it.value());
    m_store.exec(QStringLiteral("UPDATE ai_servers SET irc_overrides = ? WHERE account_id = ?"),
                 {QString::fromUtf8(QJsonDocument(overrides).toJson(QJsonDocument::Compact)), account.id});
    // An absent, null or empty public_ipv4 leaves the stored address unchanged.
    if (const QString ip = optText(body, "public_ipv4"); !ip.isEmpty())
        m_store.exec(QStringLiteral("UPDATE ai_servers SET public_ipv4 = ? WHERE account_id = ?"),
                     {ip, account.id});
    tx.commit();
    return ok(AiEndpoints::statusJson(m_ctx, account));
}

HttpResponse DevEndpoints::aiUsage(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const Account account = accountFor(text(body, "email"));
    const QString day = text(body, "day");
    // day must parse as an ISO YYYY-MM-DD date.
    if (!QDate::fromString(day, Qt::ISODate).isValid())
        throw ApiError{
            400, QStringLiteral("invalid_field"), {{QStringLiteral("field"), QStringLiteral("day")}}};
    Transaction tx(m_store);
    // INSERT OR REPLACE overwrites the whole row for that account and day rather than adding to
    // it; a missing cost or request_count stores 0.
    m_store.exec(QStringLiteral("INSERT OR REPLACE INTO ai_usage (account_id, day, cost, request_count) "
                                "VALUES (?, ?, ?, ?)"),
                 {account.id, day, body.value(QStringLiteral("cost")).toDouble(0),
                  qint64(body.value(QStringLiteral("request_count")).toDouble(0))});
    tx.commit();
    return okTrue();
}

HttpResponse DevEndpoints::aiSkill(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const Account account = accountFor(text(body, "email"));
    const QString skillId = text(body, "skill_id");
    const QString status = optText(body, "status");
    const QString lastError = optText(body, "last_error");
    Transaction tx(m_store);
    // An absent, null or empty status, or "removed", deletes the skill row; deleting a row that
    // does not exist still answers ok.
    if (status.isEmpty() || status == QLatin1String("removed")) {
        m_store.exec(QStringLiteral("DELETE FROM ai_skills WHERE account_id = ? AND skill_id = ?"),
                     {account.id, skillId});
    } else {
        // REPLACE rewrites the whole row, so settle_at_ms, outcome and outcome_error, which are
        // not listed here, go back to NULL. An empty last_error is stored as NULL.
        m_store.exec(
            QStringLiteral("INSERT OR REPLACE INTO ai_skills (account_id, skill_id, status, last_error, "
                           "updated_at) VALUES (?, ?, ?, ?, ?)"),
            {account.id, skillId, status, lastError.isEmpty() ? QVariant() : QVariant(lastError),
             m_ctx.now()});
    }
    tx.commit();
    return okTrue();
}
