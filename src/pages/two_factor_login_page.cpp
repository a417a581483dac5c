/*
 * Collects an email, a password and a six-digit code for a second sign-in step, sends all three to
 * the AuthService's login and hands the returned token to the Session. A failure shows as an error
 * key and leaves the form ready for another try. submit runs runSubmit detached, and runSubmit's
 * busy check lets only one attempt run at a time.
 */
#include "pages/two_factor_login_page.h"

#include "base/async.h"
#include "l10n/error_texts.h"
#include "navigation/navigator.h"
#include "pages/email_verify_page.h"
#include "services/auth_service.h"
#include "services/session.h"

#include <QCoroTask>
#include <QPointer>

// Without an injected service the screen makes its own AuthService and delegates to the
// two-argument constructor.
TwoFactorLoginPageController::TwoFactorLoginPageController(QObject* parent)
    : TwoFactorLoginPageController(std::make_shared<AuthService>(), parent)
{}

TwoFactorLoginPageController::TwoFactorLoginPageController(std::shared_ptr<AuthService> auth, QObject* parent)
    : FormPageController(parent)
    , m_auth(std::move(auth))
{}

TwoFactorLoginPageController::~TwoFactorLoginPageController() = default;

void TwoFactorLoginPageController::setEmail(const QString& email)
{
    assign(m_email, email, &TwoFactorLoginPageController::emailChanged);
}

void TwoFactorLoginPageController::setPassword(const QString& password)
{
    assign(m_password, password, &TwoFactorLoginPageController::passwordChanged);
}

void TwoFactorLoginPageController::setCode(const QString& text)
{
    // The stored code is the typed text after digitsOf. codeChanged also fires when the cleaned
    // value equals m_code but differs from what was typed, so the view's field is rewritten to the
    // cleaned digits.
    const QString digits = EmailVerifyPageController::digitsOf(text);
    const bool changed = digits != m_code;
    m_code = digits;
    if (changed || digits != text)
        Q_EMIT codeChanged();
}

void TwoFactorLoginPageController::submit()
{
    startDetached(runSubmit(), QStringLiteral("Two-factor submit"));
}

QCoro::Task<> TwoFactorLoginPageController::runSubmit()
{
    if (busy())
        co_return;
    const QString code = m_code.trimmed();
    // For example, five digits set the length error key without calling the service.
    if (code.size() != 6) {
        setError(QStringLiteral(QT_TRID_NOOP("twoFactorLoginCodeLength")));
        co_return;
    }
    // The screen may be destroyed while login awaits, so stillShown(self) is checked after each
    // await before any member is touched.
    QPointer<TwoFactorLoginPageController> self(this);
    const std::shared_ptr<AuthService> auth = m_auth;
    // Copies: the call may outlive this screen.
    const QString email = m_email;
    const QString password = m_password;
    // busy is set before the first await, so a second submit returns at the busy check above.
    setBusy(true);
    setError({});
    try {
        const QString token = co_await auth->login(email, password, code);
        if (!stillShown(self))
            co_return;
        // On success busy stays set; only the failure path below clears it.
        co_await Session::instance().signIn(token);
        co_return;
    } catch (const std::exception& e) {
        if (!stillShown(self))
            co_return;
        // The message shown is the key failureKey picks for the caught exception.
        setError(failureKey(e));
    }
    // The typed code stays for another try.
    setBusy(false);
}

void TwoFactorLoginPageController::back()
{
    closePage();
}
