/*
 * Serves the account's AI server endpoints under /api/v1/ai. Every handler first resolves the
 * caller with requireUser, then reads or changes the ai_servers, ai_skills, ai_usage or accounts
 * rows keyed by that account's id. statusJson works out missing, provisioning or ready from the
 * stored ready_at and the context clock, so a server inserted by create reports provisioning until
 * provisioningSeconds have passed, and restart is refused in that window. Writes run inside a
 * Transaction that is committed before the response is built. The skills catalogue is a fixed
 * in-memory table, and an installed skill moves from installing to its stored outcome once its
 * wall-clock settle time has passed.
 */
#include "ai_endpoints.h"

#include "backend_request.h"
#include "backend_router.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace BackendCrypto;
using namespace Api;

namespace {

// The skills the catalogue offers; `featured` marks the ones shown first.
struct CatalogSkill {
    const char* id;
    const char* name;
    const char* description;
    const char* category;
    bool featured;
};
// The order here is the order of both the featured and the all arrays that skillsCatalog returns.
const CatalogSkill kCatalog[] = {
    {"web-research", "Web research", "Search the web and summarise what it finds.", "research", true},
    {"price-watch", "Price watch", "Watch product pages and report price or stock changes.", "shopping",
     true},
    {"inbox-digest", "Inbox digest", "Turn recurring e-mails into a short daily brief.", "productivity",
     true},
    {"pdf-tools", "PDF tools", "Read, split and summarise PDF documents.", "documents", false},
    {"calendar-helper", "Calendar helper", "Plan meetings and remind you of deadlines.", "productivity",
     false},
    {"translator", "Translator", "Translate texts between many languages.", "language", false},
};

// Converts one catalogue entry to its JSON form; install_target is a fixed scheme prefix joined to
// the skill id, so each skill installs by its own id.
QJsonObject skillJson(const CatalogSkill& s)
{
    return {{QStringLiteral("skill_id"), QString::fromLatin1(s.id)},
            {QStringLiteral("name"), QString::fromLatin1(s.name)},
            {QStringLiteral("description"), QString::fromLatin1(s.description)},
            {QStringLiteral("install_target"), QStringLiteral("clawhub:%1").arg(QString::fromLatin1(s.id))},
            {QStringLiteral("category"), QString::fromLatin1(s.category)},
            {QStringLiteral("featured"), s.featured}};
}

// The only values modelLevelPut accepts. The contains check is case-sensitive, so "Lite" or an
// empty string gets 400 invalid_level.
const QStringList kModelLevels = {QStringLiteral("lite"), QStringLiteral("standard"),
                                  QStringLiteral("advanced")};

// Takes the text before the first '@' (the whole string if there is none) and turns every
// character outside ASCII letters, digits and '_' into '_'. For example "ann.lee+x@host" gives
// "ann_lee_x". The result is cut to 16 characters.
QString nicknameFor(const QString& email)
{
    QString local = email.section(QLatin1Char('@'), 0, 0);
    // Static, so the pattern is compiled once and reused by every call.
    static const QRegularExpression re(QStringLiteral("[^a-zA-Z0-9_]"));
    local.replace(re, QStringLiteral("_"));
    // Only an empty local part, as in "@host", falls back to the fixed name. A local part made
    // only of punctuation becomes underscores, not empty.
    return local.isEmpty() ? QStringLiteral("qimouser") : local.left(16);
}

} // namespace

AiEndpoints::AiEndpoints(BackendContext& context)
    : m_ctx(context)
    , m_store(context.store())
{}

// GET and PUT on /ai/model-level share a path and are told apart by method.
void AiEndpoints::registerRoutes(BackendRouter& router)
{
    using A = AiEndpoints;
    const QString api = QStringLiteral("/api/v1");
    router.add("GET", api + "/ai/status", this, &A::status);
    router.add("POST", api + "/ai/droplets", this, &A::create);
    router.add("POST", api + "/ai/droplets/delete", this, &A::remove);
    router.add("POST", api + "/ai/droplets/restart", this, &A::restart);
    router.add("GET", api + "/ai/usage/weekly", this, &A::weeklyUsage);
    router.add("GET", api + "/ai/skills/catalog", this, &A::skillsCatalog);
    router.add("GET", api + "/ai/skills/installed", this, &A::skillsInstalled);
    router.add("GET", api + "/ai/model-level", this, &A::modelLevelGet);
    router.add("PUT", api + "/ai/model-level", this, &A::modelLevelPut);
}

// No row reports only status. Before ready_at it reports status and created_at, so the IP and
// admin token are withheld until ready. The test is strict: created at 1000 with 60 provisioning
// seconds, the server is still provisioning at 1059 and ready at 1060.
QJsonObject AiEndpoints::statusJson(BackendContext& context, const Account& account)
{
    const auto server =
        context.store().one(QStringLiteral("SELECT * FROM ai_servers WHERE account_id = ?"), {account.id});
    if (!server)
        return {{QStringLiteral("status"), QStringLiteral("missing")}};
    const qint64 createdAt = server->value(QStringLiteral("created_at")).toLongLong();
    if (context.now() < server->value(QStringLiteral("ready_at")).toLongLong())
        return {{QStringLiteral("status"), QStringLiteral("provisioning")},
                {QStringLiteral("created_at"), createdAt}};
    const QString ip = server->value(QStringLiteral("public_ipv4")).toString();
    QJsonObject irc{{QStringLiteral("host"), ip},
                    {QStringLiteral("port"), server->value(QStringLiteral("irc_port")).toInt()},
                    {QStringLiteral("channel"), server->value(QStringLiteral("irc_channel")).toString()},
                    {QStringLiteral("nickname"), nicknameFor(account.str("email"))}};
    // A development override (/dev/ai/irc) replaces members, or leaves them out when null.
    const QJsonObject overrides =
        QJsonDocument::fromJson(server->value(QStringLiteral("irc_overrides")).toString().toUtf8()).object();
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        if (it.value().isNull())
            irc.remove(it.key());
        else
            irc.insert(it.key(), it.value());
    }
    return {{QStringLiteral("status"), QStringLiteral("ready")},
            {QStringLiteral("created_at"), createdAt},
            {QStringLiteral("public_ipv4"), ip},
            {QStringLiteral("gateway_admin_token"),
             server->value(QStringLiteral("gateway_admin_token")).toString()},
            {QStringLiteral("irc"), irc}};
}

HttpResponse AiEndpoints::status(const HttpRequest& r)
{
    return ok(statusJson(m_ctx, m_ctx.requireUser(r)));
}

HttpResponse AiEndpoints::create(const HttpRequest& r)
{
    const Account account = m_ctx.requireUser(r);
    // The existence check and the insert share one transaction, so they commit together.
    Transaction tx(m_store);
    // Creating is idempotent: an existing server answers with its state.
    if (!m_store.one(QStringLiteral("SELECT 1 FROM ai_servers WHERE account_id = ?"), {account.id})) {
        const qint64 t = m_ctx.now();
        // ready_at is the creation time plus provisioningSeconds. The admin token is 24 random
        // bytes written as 48 hex digits.
        m_store.exec(
            QStringLiteral("INSERT INTO ai_servers (account_id, created_at, ready_at, public_ipv4, "
                           "gateway_admin_token, irc_port, irc_channel) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {account.id, t, t + m_ctx.options().provisioningSeconds, m_ctx.options().aiHost, randomHex(24),
             m_ctx.options().ircPort, QStringLiteral("#openclaw")});
    }
    tx.commit();
    return ok(statusJson(m_ctx, account));
}

HttpResponse AiEndpoints::remove(const HttpRequest& r)
{
    const Account account = m_ctx.requireUser(r);
    Transaction tx(m_store);
    // exec returns the number of rows deleted. Zero means there was no server, and the throw
    // leaves before the skills delete and the commit.
    if (m_store.exec(QStringLiteral("DELETE FROM ai_servers WHERE account_id = ?"), {account.id}) == 0)
        throw ApiError{404, QStringLiteral("no_ai_server")};
    // Installed skills are removed along with the server.
    m_store.exec(QStringLiteral("DELETE FROM ai_skills WHERE account_id = ?"), {account.id});
    tx.commit();
    return okTrue();
}

HttpResponse AiEndpoints::restart(const HttpRequest& r)
{
    const Account account = m_ctx.requireUser(r);
    const auto server =
        m_store.one(QStringLiteral("SELECT ready_at FROM ai_servers WHERE account_id = ?"), {account.id});
    if (!server)
        throw ApiError{404, QStringLiteral("no_ai_server")};
    // A restart only increments the restarts counter, and only once the server is ready. The same
    // strict before-ready_at test applies as in statusJson.
    if (m_ctx.now() < server->value(QStringLiteral("ready_at")).toLongLong())
        throw ApiError{409, QStringLiteral("not_ready")};
    Transaction tx(m_store);
    m_store.exec(QStringLiteral("UPDATE ai_servers SET restarts = restarts + 1 WHERE account_id = ?"),
                 {account.id});
    tx.commit();
    return okTrue();
}

HttpResponse AiEndpoints::weeklyUsage(const HttpRequest& r)
{
    const Account account = m_ctx.requireUser(r);
    // Dates must be ISO "yyyy-MM-dd". A missing or malformed parameter gives an invalid date and
    // so 400 invalid_range.
    const QDate start = QDate::fromString(r.query.queryItemValue(QStringLiteral("start")), Qt::ISODate);
    const QDate end = QDate::fromString(r.query.queryItemValue(QStringLiteral("end")), Qt::ISODate);
    // end is exclusive and the span must be 1 to 31 days. A start with an end seven days later
    // yields seven buckets, and end equal to start is refused.
    if (!start.isValid() || !end.isValid() || end <= start || start.daysTo(end) > 31)
        throw ApiError{400, QStringLiteral("invalid_range")};
    const QString plan = account.str("user_plan");
    const QDate today = QDateTime::fromSecsSinceEpoch(m_ctx.now(), Qt::UTC).date();
    QJsonArray buckets;
    // One query per day. A day with no usage row still gets a bucket with zero cost and zero
    // request_count.
    for (QDate day = start; day < end; day = day.addDays(1)) {
        const QString key = day.toString(Qt::ISODate);
        const auto row = m_store.one(
            QStringLiteral("SELECT cost, request_count FROM ai_usage WHERE account_id = ? AND day = ?"),
            {account.id, key});
        buckets.append(
            QJsonObject{{QStringLiteral("day"), key},
                        {QStringLiteral("cost"), row ? row->value(QStringLiteral("cost")).toDouble() : 0.0},
                        {QStringLiteral("request_count"),
                         row ? row->value(QStringLiteral("request_count")).toLongLong() : 0},
                        {QStringLiteral("user_plan"), plan}});
    }
    // partial is true when today's UTC date, taken from the server clock including its offset,
    // falls in the half-open range [start, end).
    return ok({{QStringLiteral("start"), start.toString(Qt::ISODate)},
               {QStringLiteral("end"), end.toString(Qt::ISODate)},
               {QStringLiteral("user_plan"), plan},
               {QStringLiteral("partial"), today >= start && today < end},
               {QStringLiteral("buckets"), buckets}});
}

HttpResponse AiEndpoints::skillsCatalog(const HttpRequest& r)
{
    // The account is not used; the call only makes the catalogue require a valid sign-in.
    m_ctx.requireUser(r);
    QJsonArray featured, all;
    for (const CatalogSkill& s : kCatalog) {
        if (s.featured)
            featured.append(skillJson(s));
        all.append(skillJson(s));
    }
    return ok({{QStringLiteral("featured"), featured}, {QStringLiteral("all"), all}});
}

HttpResponse AiEndpoints::skillsInstalled(const HttpRequest& r)
{
    const Account account = m_ctx.requireUser(r);
    QJsonArray skills;
    const auto rows =
        m_store.all(QStringLiteral("SELECT skill_id, status, last_error, settle_at_ms, outcome, "
                                   "outcome_error FROM ai_skills WHERE account_id = ? ORDER BY skill_id"),
                    {account.id});
    // An installation the gateway accepted settles once its time has come (wall-clock time, as the
    // gateway wrote it).
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    for (const QVariantMap& row : rows) {
        QString status = row.value(QStringLiteral("status")).toString();
        QVariant lastError = row.value(QStringLiteral("last_error"));
        const QVariant settleAt = row.value(QStringLiteral("settle_at_ms"));
        // A row settles only while it is installing and has a settle time at or before now. A null
        // settle_at_ms keeps it installing. The settled status is computed for this response only,
        // and the row is not updated.
        if (status == QLatin1String("installing") && !settleAt.isNull() && settleAt.toLongLong() <= nowMs) {
            status = row.value(QStringLiteral("outcome")).toString();
            lastError = row.value(QStringLiteral("outcome_error"));
        }
        QJsonObject entry{{QStringLiteral("skill_id"), row.value(QStringLiteral("skill_id")).toString()},
                          {QStringLiteral("status"), status}};
        // last_error is left out of the entry, not sent as null, when there is none.
        if (!lastError.isNull())
            entry.insert(QStringLiteral("last_error"), lastError.toString());
        skills.append(entry);
    }
    return ok({{QStringLiteral("skills"), skills}});
}

HttpResponse AiEndpoints::modelLevelGet(const HttpRequest& r)
{
    return ok({{QStringLiteral("level"), m_ctx.requireUser(r).str("model_level")}});
}

HttpResponse AiEndpoints::modelLevelPut(const HttpRequest& r)
{
    const Account account = m_ctx.requireUser(r);
    const QString level = text(jsonBody(r), "level");
    if (!kModelLevels.contains(level))
        throw ApiError{400, QStringLiteral("invalid_level")};
    Transaction tx(m_store);
    // The validated level is stored and echoed back as the response.
    m_store.exec(QStringLiteral("UPDATE accounts SET model_level = ? WHERE id = ?"), {level, account.id});
    tx.commit();
    return ok({{QStringLiteral("level"), level}});
}
