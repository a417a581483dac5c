/*
 * Maps a service exception to its error code and to the sentence a user reads. errorCodeOf tries
 * the known exception types one by one with dynamic_cast and returns the code or message field of
 * the first that matches. Network failures get a fixed code, and any other exception gets an empty
 * string. userTextFor returns the ready sentence of the security and support exceptions, and
 * otherwise asks ErrorTexts for the text of the code errorCodeOf finds.
 */
#include "services/error_code.h"

#include "l10n/error_texts.h"
#include "services/account_service.h"
#include "services/ai_model_service.h"
#include "services/ai_service.h"
#include "services/api_clients.h"
#include "services/auth_service.h"
#include "services/browser_proxy_platform.h"
#include "services/device_service.h"
#include "services/push_notification_service.h"
#include "services/security_service.h"
#include "services/skills_service.h"
#include "services/support_service.h"
#include "services/vpn_credential_service.h"

QString errorCodeOf(const std::exception& error)
{
    // The first cast that matches decides; some types return their `code` field and others their
    // `message`.
    if (const auto* e = dynamic_cast<const VpnCredentialException*>(&error))
        return e->code;
    if (const auto* e = dynamic_cast<const AuthException*>(&error))
        return e->message;
    if (const auto* e = dynamic_cast<const DeviceServiceException*>(&error))
        return e->message;
    if (const auto* e = dynamic_cast<const PushNotificationException*>(&error))
        return e->message;
    if (const auto* e = dynamic_cast<const BrowserProxyException*>(&error))
        return e->code;
    if (const auto* e = dynamic_cast<const AccountException*>(&error))
        return e->code;
    if (const auto* e = dynamic_cast<const AiServiceException*>(&error))
        return e->message;
    if (const auto* e = dynamic_cast<const AiModelException*>(&error))
        return e->code;
    if (const auto* e = dynamic_cast<const SkillsException*>(&error))
        return e->code;
    // A network failure has no field read here; every one gets the same code.
    if (dynamic_cast<const ApiNetworkException*>(&error))
        return QStringLiteral("network_connection_issue");
    return {};
}

QString userTextFor(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const SecurityServiceException*>(&error))
        return e->message;
    if (const auto* e = dynamic_cast<const SupportServiceException*>(&error))
        return e->message;
    // An empty code from errorCodeOf is passed to ErrorTexts as well.
    return ErrorTexts::textFor(errorCodeOf(error));
}
