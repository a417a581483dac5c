/*
 * Maps error codes from the backend and the services to catalogue ids and translated texts. A code
 * is resolved against the caller's override list first, then a shared table, then the generic id.
 * Only the last step logs, and only for a non-empty code. textFor() and requestFailed() turn ids
 * into text through qtTrId, so they follow whatever translator is installed when they are called.
 */
#include "l10n/error_texts.h"

#include "base/logging.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// Codes as the backend and the services write them (a few are sentences), and the catalogue id shown
// for each. Several codes share a text: what the user can do about them is the same.
const QHash<QString, const char*>& table()
{
    // A function-local static, built once on the first call and shared after that. Keys are
    // matched exactly and case-sensitively, so "Invalid email or password" would miss its row and
    // fall back to the generic text. QT_TRID_NOOP only marks each id for catalogue extraction; the
    // value stored is the id string itself.
    static const QHash<QString, const char*> rows{
        {QStringLiteral("already_enrolled"), QT_TRID_NOOP("errorAlreadyEnrolled")},
        {QStringLiteral("already_verified"), QT_TRID_NOOP("verifyAlreadyVerified")},
        {QStringLiteral("alternative_email_required"), QT_TRID_NOOP("helpSupportAlternativeEmailRequired")},
        {QStringLiteral("alternative_email_too_long"), QT_TRID_NOOP("errorAlternativeEmailTooLong")},
        {QStringLiteral("description_required"), QT_TRID_NOOP("helpSupportDescriptionRequired")},
        {QStringLiteral("description_too_long"), QT_TRID_NOOP("helpSupportDescriptionTooLong")},
        {QStringLiteral("device_limit_exceeded"), QT_TRID_NOOP("deviceLimitTitle")},
        {QStringLiteral("device_not_initialized"), QT_TRID_NOOP("authDeviceNotReady")},
        {QStringLiteral("email_already_registered"), QT_TRID_NOOP("errorEmailAlreadyRegistered")},
        {QStringLiteral("invalid email or password"), QT_TRID_NOOP("errorInvalidCredentials")},
        {QStringLiteral("invalid or expired code"), QT_TRID_NOOP("verifyInvalidCode")},
        {QStringLiteral("invalid_alternative_email"), QT_TRID_NOOP("errorInvalidAlternativeEmail")},
        {QStringLiteral("invalid_auth"), QT_TRID_NOOP("errorSessionExpired")},
        {QStringLiteral("invalid_code"), QT_TRID_NOOP("errorInvalidCode")},
        {QStringLiteral("invalid_device"), QT_TRID_NOOP("authDeviceFailed")},
        {QStringLiteral("invalid_email"), QT_TRID_NOOP("authValidEmail")},
        {QStringLiteral("invalid_password"), QT_TRID_NOOP("errorPasswordIncorrect")},
        {QStringLiteral("missing_auth"), QT_TRID_NOOP("errorSessionExpired")},
        {QStringLiteral("missing_device"), QT_TRID_NOOP("authDeviceFailed")},
        {QStringLiteral("network_connection_issue"), QT_TRID_NOOP("authNetworkError")},
        {QStringLiteral("no_pending_enrollment"), QT_TRID_NOOP("errorNoPendingEnrollment")},
        {QStringLiteral("not_enrolled"), QT_TRID_NOOP("errorNotEnrolled")},
        {QStringLiteral("not_signed_in"), QT_TRID_NOOP("errorSignInFirst")},
        {QStringLiteral("old password is incorrect"), QT_TRID_NOOP("errorOldPasswordIncorrect")},
        {QStringLiteral("password must be at least 8 characters"), QT_TRID_NOOP("resetPasswordTooShort")},
        {QStringLiteral("password_too_long"), QT_TRID_NOOP("errorPasswordTooLong")},
        {QStringLiteral("push_unavailable"), QT_TRID_NOOP("errorPushUnavailable")},
        // A refusal whose reply named no code, as the devices service and the sign-in service say it.
        {QStringLiteral("request_failed"), QT_TRID_NOOP("authGenericError")},
        {QStringLiteral("Something went wrong. Please try again."), QT_TRID_NOOP("authGenericError")},
        // The client holds no token or device secret for the call: a fresh start sets them up again.
        {QStringLiteral("state_not_initialized"), QT_TRID_NOOP("authDeviceNotReady")},
        {QStringLiteral("totp_invalid"), QT_TRID_NOOP("twoFactorLoginInvalidCode")},
        {QStringLiteral("totp_required"), QT_TRID_NOOP("twoFactorLoginCodeRequired")},
        {QStringLiteral("unlink_limit_reached"), QT_TRID_NOOP("devicesUnlinkLimitReached")},
    };
    return rows;
}

} // namespace

namespace ErrorTexts {

// Looks only at the shared table: a code that exists only as a screen override still reads as
// unknown here.
bool isKnown(const QString& code)
{
    return table().contains(code);
}

// Override rows are scanned in order and the first matching code wins; they take priority even
// over a code the table also has. For example, "invalid_code" with the override {"invalid_code",
// "resetCodeExpired"} gives "resetCodeExpired", and without it gives "errorInvalidCode".
QString idFor(const QString& code, Overrides overrides)
{
    for (const Override& row : overrides)
        if (code == QLatin1String(row.code))
            return QString::fromLatin1(row.id);
    if (const auto it = table().constFind(code); it != table().cend())
        return QString::fromLatin1(it.value());
    // An empty code means the reply carried no code at all: it gets the generic text without a log
    // line.
    if (code.isEmpty())
        return QString::fromLatin1(genericId);
    // Unknown codes are logged escaped and cut to their first 200 characters, so a long or odd
    // reply cannot flood or break the log.
    qCWarning(lcDebug).noquote() << QStringLiteral(
                                        "[errors] no text for the code \"%1\"; showing the generic one")
                                        .arg(Log::escaped(code.left(200)));
    return QString::fromLatin1(genericId);
}

QString textFor(const QString& code, Overrides overrides)
{
    // The id is converted to UTF-8 because qtTrId takes a C string. The lookup uses the translator
    // installed at the time of the call.
    return qtTrId(idFor(code, overrides).toUtf8().constData());
}

QString requestFailed(int status)
{
    // The catalogue text is expected to hold one placeholder, which receives the status number;
    // for example, 503 fills it with "503".
    return qtTrId("errorRequestFailed").arg(status);
}

} // namespace ErrorTexts
