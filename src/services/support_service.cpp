/*
 * Sends the help page's support request to the backend as JSON with the signed-in token, and turns
 * a refusal into a SupportServiceException carrying user-facing text. The two form checks return
 * catalogue ids that the caller translates, not translated text.
 */
#include "services/support_service.h"

#include "services/app_state.h"
#include "services/droplet_client.h"

#include "l10n/error_texts.h"

SupportServiceException::SupportServiceException(const QString& text)
    : ZembrioError(QStringLiteral("SupportServiceException: ") + text)
    , message(text)
{}

SupportService::SupportService(HTTPClient client)
    : m_client(std::move(client))
{}

QString SupportService::messageForReply(const ApiResponse& reply)
{
    const std::optional<QString> code = Api::errorCode(reply.body);
    // A body without a recognised error code falls back to the generic text with the HTTP status.
    return code ? ErrorTexts::textFor(*code) : ErrorTexts::requestFailed(reply.statusCode);
}

QCoro::Task<> SupportService::submitRequest(QString alternativeEmail, QString description)
{
    const QString token = AppState::instance().authToken.value_or(QString());
    // Without a token, the request fails before anything is sent.
    if (token.isEmpty())
        throw SupportServiceException(ErrorTexts::textFor(QStringLiteral("not_signed_in")));

    // Members in this order: description, then alternative_email.
    const QByteArray body = DropletClient::encode(
        {{QStringLiteral("description"), description}, {QStringLiteral("alternative_email"), alternativeEmail}});
    const HttpHeaders headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token},
                              {QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    const ApiResponse reply = co_await m_client.post(supportPath, body, headers);
    if (!reply.isSuccess())
        throw SupportServiceException(messageForReply(reply));
}

QString SupportService::descriptionProblem(const QString& description)
{
    const QString text = description.trimmed();
    // Texts made only of whitespace, such as "   ", count as empty.
    if (text.isEmpty())
        return QStringLiteral(QT_TRID_NOOP("helpSupportDescriptionRequired"));
    // size() counts UTF-16 code units, so 4001 of them after trimming are too many.
    if (text.size() > descriptionMaxChars)
        return QStringLiteral(QT_TRID_NOOP("helpSupportDescriptionTooLong"));
    return {};
}

QString SupportService::alternativeEmailProblem(const QString& email)
{
    const QString text = email.trimmed();
    if (text.isEmpty())
        return QStringLiteral(QT_TRID_NOOP("helpSupportAlternativeEmailRequired"));
    bool hasSpace = false;
    for (const QChar c : text)
        hasSpace = hasSpace || c.isSpace();
    if (text.size() > emailMaxChars || !text.contains(QLatin1Char('@')) || hasSpace)
        return QStringLiteral(QT_TRID_NOOP("authValidEmail"));
    return {};
}
