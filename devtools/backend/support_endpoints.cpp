/*
 * Handles POST /api/v1/support: it resolves the requesting account through the context, checks the
 * description and alternative e-mail from the JSON body, stores one support_requests row and
 * answers with the new row id. The checks run in a fixed order, and the first one that fails
 * decides the error code, raised as an ApiError with status 400.
 */
#include "support_endpoints.h"

#include "backend_request.h"
#include "backend_router.h"

using namespace Api;

SupportEndpoints::SupportEndpoints(BackendContext& context)
    : m_ctx(context)
    , m_store(context.store())
{}

void SupportEndpoints::registerRoutes(BackendRouter& router)
{
    router.add("POST", QStringLiteral("/api/v1/support"), this, &SupportEndpoints::support);
}

HttpResponse SupportEndpoints::support(const HttpRequest& r)
{
    const Account account = m_ctx.requireUser(r);
    const QJsonObject body = jsonBody(r);
    // Both fields are trimmed before checking, so whitespace-only text counts as missing and
    // lengths are measured without surrounding spaces.
    const QString description = optText(body, "description").trimmed();
    const QString email = optText(body, "alternative_email").trimmed();
    if (description.isEmpty())
        throw ApiError{400, QStringLiteral("description_required")};
    if (description.size() > kSupportDescriptionMax)
        throw ApiError{400, QStringLiteral("description_too_long")};
    if (email.isEmpty())
        throw ApiError{400, QStringLiteral("alternative_email_required")};
    if (email.size() > kEmailMax)
        throw ApiError{400, QStringLiteral("alternative_email_too_long")};
    if (!isValidEmail(email))
        throw ApiError{400, QStringLiteral("invalid_alternative_email")};
    // The insert and the last_insert_rowid read share one transaction, so the id returned belongs
    // to this row; commit is reached only when both statements ran without throwing.
    Transaction tx(m_store);
    m_store.exec(QStringLiteral(
                     "INSERT INTO support_requests (account_id, description, alternative_email, created_at) "
                     "VALUES (?, ?, ?, ?)"),
                 {account.id, description, email, m_ctx.now()});
    const auto id = m_store.one(QStringLiteral("SELECT last_insert_rowid() AS id"));
    tx.commit();
    return ok(
        {{QStringLiteral("ok"), true}, {QStringLiteral("id"), id->value(QStringLiteral("id")).toLongLong()}});
}
