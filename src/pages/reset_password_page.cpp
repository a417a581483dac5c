/*
 * Submits a password reset with the entered email, code and new password, then leaves a fresh
 * sign-in screen as the only page. Submit validates both passwords, emits validationChanged, and
 * runs the request as a detached coroutine; the busy flag blocks a second submit while one runs. A
 * failed request shows a catalogue id, with an expired code mapped to its own message.
 */
#include "pages/reset_password_page.h"

#include "base/async.h"
#include "l10n/error_texts.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "navigation/routes.h"
#include "services/auth_service.h"

#include <QCoroTask>
#include <QPointer>

namespace {
// Here an expired code can only be replaced by going back for a new one.
const ErrorTexts::Overrides expiredCodeText{{"invalid or expired code", QT_TRID_NOOP("resetCodeExpired")}};
} // namespace

ResetPasswordPageController::ResetPasswordPageController(QObject* parent)
    : ResetPasswordPageController(std::make_shared<AuthService>(), parent)
{}

ResetPasswordPageController::ResetPasswordPageController(std::shared_ptr<AuthService> auth, QObject* parent)
    : PasswordFormPageController(parent)
    , m_auth(std::move(auth))
{}

ResetPasswordPageController::~ResetPasswordPageController() = default;

void ResetPasswordPageController::setEmail(const QString& email)
{
    assign(m_email, email, &ResetPasswordPageController::emailChanged);
}

void ResetPasswordPageController::setCode(const QString& code)
{
    assign(m_code, code, &ResetPasswordPageController::codeChanged);
}

bool ResetPasswordPageController::validate()
{
    const bool valid = checkPasswords(true);
    Q_EMIT validationChanged();
    return valid;
}

void ResetPasswordPageController::submit()
{
    startDetached(runSubmit(), QStringLiteral("Password reset submit"));
}

QCoro::Task<> ResetPasswordPageController::runSubmit()
{
    // Validation runs only when not busy, so a tap during a request neither submits nor changes
    // the field messages.
    if (busy() || !validate())
        co_return;
    QPointer<ResetPasswordPageController> self(this);
    const std::shared_ptr<AuthService> auth = m_auth;
    // Copies: the call may outlive this screen.
    const QString email = m_email;
    const QString code = m_code;
    const QString password = this->password();
    setBusy(true);
    // An earlier request's error is cleared as the new one starts.
    setError({});
    try {
        co_await auth->resetPassword(email, code, password);
        if (!stillShown(self))
            co_return;
        // Not signed in automatically: a fresh sign-in screen is the only page left.
        Notices::instance()->show(qtTrId("resetPasswordUpdated"), updatedNoticeMs);
        // Returns without clearing busy: the page has been replaced, so nothing can submit from it
        // again.
        Navigator::instance()->replaceAll(Route::AuthPage);
        co_return;
    } catch (const std::exception& e) {
        if (!stillShown(self))
            co_return;
        // A refusal carrying the expired-code message maps to resetCodeExpired; other refusals use
        // the shared table and any other error the generic id.
        setError(failureKey(e, ErrorTexts::genericId, expiredCodeText));
    }
    // Reached only after a failure on a page still shown, so the form can be submitted again.
    setBusy(false);
}
