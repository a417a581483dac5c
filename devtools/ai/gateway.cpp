/*
 * Serves a small HTTPS API with two POST endpoints, skill install and model level, backed by the
 * backend's SQLite database. handle() checks the path, the method, then a bearer token that must
 * match an ai_servers row for this gateway's own address, and passes the matching account id to
 * install() or modelLevel(). The database is opened on first use under a connection name unique to
 * this instance, and every response carries the configured reply delay.
 */
#include "gateway.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QUuid>

namespace {
// Errors are answered as a JSON object holding only the error code.
HttpResponse reply(int status, const QJsonObject& body)
{
    return HttpResponse::json(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

HttpResponse refuse(int status, const QString& code)
{
    return reply(status, {{QStringLiteral("error"), code}});
}

// The only levels modelLevel() accepts.
const QStringList kModelLevels = {QStringLiteral("lite"), QStringLiteral("standard"),
                                  QStringLiteral("advanced")};
} // namespace

// A per-instance connection name keeps several gateways in one process from sharing or clashing in
// the QSqlDatabase registry.
Gateway::Gateway(Options options)
    : m_options(std::move(options))
    , m_connection(QStringLiteral("devai-gateway-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

Gateway::~Gateway()
{
    // The server goes first so no handler runs while the database closes; the handle is cleared
    // before removeDatabase(), which expects no live copies of the connection.
    m_server.reset();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool Gateway::start(const QSslCertificate& certificate, const QSslKey& key, QString* error)
{
    m_server = std::make_unique<HttpServer>([this](const HttpRequest& r) {
        HttpResponse response = handle(r);
        response.delayMs = m_options.replyDelayMs;
        return response;
    });
    m_server->setTls(certificate, key);
    return m_server->listen(QHostAddress(m_options.address), port, error);
}

bool Gateway::openDatabase(QString* error)
{
    // Until the backend has created its file, every request that reaches the database check gets
    // 503.
    if (m_db.isOpen())
        return true;
    // The backend creates its database; until it has, there is nobody to ask.
    if (m_options.backendDb.isEmpty() || !QFile::exists(m_options.backendDb)) {
        *error = QStringLiteral("no backend database");
        return false;
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(m_options.backendDb);
    // Waits up to 5 seconds on a lock the backend holds instead of failing at once.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_db.open()) {
        *error = m_db.lastError().text();
        return false;
    }
    return true;
}

// Returns the account id, -1 for a missing, empty or unknown token, and -2 with error set when the
// database cannot be used.
qint64 Gateway::accountFor(const QByteArray& authorization, QString* error)
{
    static const QByteArray scheme = "Bearer ";
    if (!authorization.startsWith(scheme) || authorization.size() == scheme.size())
        return -1;
    if (!openDatabase(error))
        return -2;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "SELECT account_id FROM ai_servers WHERE gateway_admin_token = ? AND public_ipv4 = ?"));
    query.addBindValue(QString::fromUtf8(authorization.mid(scheme.size())));
    query.addBindValue(m_options.address);
    if (!query.exec()) {
        *error = query.lastError().text();
        return -2;
    }
    // Only the first matching row is read.
    return query.next() ? query.value(0).toLongLong() : -1;
}

HttpResponse Gateway::handle(const HttpRequest& request)
{
    const bool known =
        request.path == QLatin1String("/skills/install") || request.path == QLatin1String("/model-level");
    if (!known)
        return refuse(404, QStringLiteral("not_found"));
    if (request.method != "POST")
        return refuse(405, QStringLiteral("method_not_allowed"));
    QString error;
    const qint64 account = accountFor(request.header("authorization"), &error);
    // Database trouble is a 503 logged to stderr, kept apart from a bad token's 401.
    if (account == -2) {
        QTextStream(stderr) << "zembrio-devai: gateway: " << error << Qt::endl;
        return refuse(503, QStringLiteral("unavailable"));
    }
    if (account < 0)
        return refuse(401, QStringLiteral("unauthorized"));
    // A body that is not a JSON object, an empty one included, is a 400.
    const QJsonDocument doc = QJsonDocument::fromJson(request.body);
    if (!doc.isObject())
        return refuse(400, QStringLiteral("invalid_json"));
    return request.path == QLatin1String("/skills/install") ? install(account, doc.object())
                                                            : modelLevel(account, doc.object());
}

HttpResponse Gateway::install(qint64 account, const QJsonObject& body)
{
    const QJsonValue skillId = body.value(QStringLiteral("skill_id"));
    const QJsonValue target = body.value(QStringLiteral("install_target"));
    if (!skillId.isString() || skillId.toString().isEmpty() || !target.isString())
        return refuse(400, QStringLiteral("invalid_request"));
    // updated_at is stored in seconds and settle_at_ms in milliseconds, the latter being now plus
    // installDelayMs.
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const auto failure = m_options.failingSkills.constFind(skillId.toString());
    QSqlQuery query(m_db);
    // The row is written as installing together with the outcome it is to take and the time it
    // settles, so this request needs no follow-up.
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO ai_skills (account_id, skill_id, status, "
                                 "last_error, updated_at, settle_at_ms, "
                                 "outcome, outcome_error) VALUES (?, ?, 'installing', NULL, ?, ?, ?, ?)"));
    query.addBindValue(account);
    query.addBindValue(skillId.toString());
    query.addBindValue(nowMs / 1000);
    query.addBindValue(nowMs + m_options.installDelayMs);
    query.addBindValue(failure == m_options.failingSkills.cend() ? QStringLiteral("installed")
                                                                 : QStringLiteral("error"));
    // outcome_error is NULL for a skill that installs and the configured message for one named in
    // failingSkills.
    query.addBindValue(failure == m_options.failingSkills.cend() ? QVariant() : QVariant(*failure));
    if (!query.exec()) {
        QTextStream(stderr) << "zembrio-devai: gateway: " << query.lastError().text() << Qt::endl;
        return refuse(503, QStringLiteral("unavailable"));
    }
    return reply(200, {{QStringLiteral("skill_id"), skillId},
                       {QStringLiteral("status"), QStringLiteral("installing")}});
}

HttpResponse Gateway::modelLevel(qint64 account, const QJsonObject& body)
{
    const QString level = body.value(QStringLiteral("level")).toString();
    if (!kModelLevels.contains(level))
        return refuse(400, QStringLiteral("invalid_level"));
    QSqlQuery query(m_db);
    // Updates every ai_servers row of the account; an account with no row still gets 200, since
    // the update itself succeeds.
    query.prepare(QStringLiteral("UPDATE ai_servers SET applied_model_level = ? WHERE account_id = ?"));
    query.addBindValue(level);
    query.addBindValue(account);
    if (!query.exec()) {
        QTextStream(stderr) << "zembrio-devai: gateway: " << query.lastError().text() << Qt::endl;
        return refuse(503, QStringLiteral("unavailable"));
    }
    return reply(200, {{QStringLiteral("level"), level}});
}
