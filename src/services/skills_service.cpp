/*
 * Fetches the skills catalogue and the user's installed skills from the backend with the signed-in
 * token, and turns their JSON replies into Skill and InstalledSkill lists. Installing a skill
 * skips the backend: the AI status source supplies the server's address and gateway admin token,
 * and the install request is posted straight to that gateway's port. Type checks on members run
 * even for members whose values are dropped, so a wrongly typed member fails the whole parse.
 * Every failed request becomes a SkillsException whose code carries the HTTP status.
 */
#include "services/skills_service.h"

#include "base/logging.h"
#include "services/app_state.h"
#include "services/jwt_claims.h"

#include <QJsonArray>

namespace {
QString text(const QJsonObject& object, const char* name)
{
    return Json::member(object, QLatin1String(name), QJsonValue::String, "a text").toString();
}

void checkType(const QJsonObject& object, const char* name, QJsonValue::Type type, const char* typeName)
{
    Json::member(object, QLatin1String(name), type, typeName);
}

// The objects of an array member (absent: none); other members are skipped.
QList<QJsonObject> objects(const QJsonObject& reply, const char* name)
{
    checkType(reply, name, QJsonValue::Array, "an array");
    QList<QJsonObject> out;
    for (const QJsonValue& v : reply.value(QLatin1String(name)).toArray())
        if (v.isObject())
            out.append(v.toObject());
    return out;
}

QList<Skill> skills(const QJsonObject& reply, const char* name)
{
    QList<Skill> out;
    for (const QJsonObject& entry : objects(reply, name)) {
        Skill skill;
        skill.skillId = text(entry, "skill_id");
        skill.name = text(entry, "name");
        skill.description = text(entry, "description");
        const QString target = text(entry, "install_target");
        // An empty or absent target falls back to the id. For example, skill_id "weather" with
        // install_target "" gives installTarget "weather".
        skill.installTarget = target.isEmpty() ? skill.skillId : target;
        // category and featured are only type-checked, never stored: a wrongly typed value still
        // fails the whole catalogue.
        checkType(entry, "category", QJsonValue::String, "a text");
        checkType(entry, "featured", QJsonValue::Bool, "a boolean");
        // Entries without an id are dropped only after their checks have run, so a bad member in a
        // dropped entry still throws.
        if (!skill.skillId.isEmpty())
            out.append(skill);
    }
    return out;
}
} // namespace

// m_status may be built from m_client, so m_client must stay declared before m_status in the
// class.
SkillsService::SkillsService(HTTPClient client, AiStatusSource status, DropletPost post)
    : m_client(std::move(client))
    , m_status(status ? std::move(status) : AiService::statusSource(m_client))
    , m_post(post ? std::move(post) : DropletPost(defaultDropletPost))
{}

HttpHeaders SkillsService::headers() const
{
    HttpHeaders h;
    const QString token = AppState::instance().authToken.value_or(QString());
    // With no token, the request goes out without an Authorization header.
    if (!token.isEmpty())
        h.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    return h;
}

SkillsCatalog SkillsService::parseCatalog(const QByteArray& body)
{
    const QJsonObject reply = Json::parseObject(body);
    // The two lists are parsed independently, so one skill may appear in both.
    return {skills(reply, "featured"), skills(reply, "all")};
}

QList<InstalledSkill> SkillsService::parseInstalled(const QByteArray& body)
{
    const QJsonObject reply = Json::parseObject(body);
    QList<InstalledSkill> out;
    for (const QJsonObject& entry : objects(reply, "skills")) {
        InstalledSkill skill;
        skill.skillId = text(entry, "skill_id");
        checkType(entry, "status", QJsonValue::String, "a text");
        const QString status = text(entry, "status");
        // Any other status, or none at all, reads as installing. For example, "queued" gives
        // installing.
        skill.status = status == QLatin1String("installed") ? InstalledSkillStatus::installed
                       : status == QLatin1String("error")   ? InstalledSkillStatus::error
                                                            : InstalledSkillStatus::installing;
        checkType(entry, "last_error", QJsonValue::String, "a text");
        // A null or absent last_error leaves lastError empty.
        if (entry.value(QStringLiteral("last_error")).isString())
            skill.lastError = entry.value(QStringLiteral("last_error")).toString();
        if (!skill.skillId.isEmpty())
            out.append(skill);
    }
    return out;
}

QCoro::Task<SkillsCatalog> SkillsService::fetchCatalog()
{
    const ApiResponse reply = co_await m_client.get(catalogPath, headers());
    if (!reply.isSuccess())
        throw SkillsException(QStringLiteral("catalog_failed_%1").arg(reply.statusCode));
    co_return parseCatalog(reply.body);
}

QCoro::Task<QList<InstalledSkill>> SkillsService::fetchInstalled()
{
    const ApiResponse reply = co_await m_client.get(installedPath, headers());
    if (!reply.isSuccess())
        throw SkillsException(QStringLiteral("installed_failed_%1").arg(reply.statusCode));
    co_return parseInstalled(reply.body);
}

QCoro::Task<AiBackendStatus> SkillsService::aiBackendStatus()
{
    const AiStatus status = co_await m_status();
    co_return status.status;
}

QCoro::Task<> SkillsService::installSkill(QString skillId, QString installTarget)
{
    const AiStatus status = co_await m_status();
    // The address and admin token below are dereferenced only after this check passes.
    if (!status.gatewayUsable())
        throw SkillsException(QStringLiteral("droplet_not_ready"));
    const QString url =
        QStringLiteral("https://%1:%2/skills/install").arg(*status.publicIpv4).arg(gatewayPort);
    qCInfo(lcSkills).noquote() << QStringLiteral("[skills] install %1 → %2").arg(skillId, url);
    JsonMembers body;
    body.append({QStringLiteral("skill_id"), skillId});
    body.append({QStringLiteral("install_target"), installTarget});
    const int code = co_await m_post(url, *status.gatewayAdminToken, std::move(body));
    // Any 2xx counts as accepted. A 404 throws "install_failed_404".
    if (code < 200 || code > 299)
        throw SkillsException(QStringLiteral("install_failed_%1").arg(code));
}
