/*
 * Runs the sign-in and registration form: validation on submit, then a login or registration
 * request whose outcome either signs in, pushes a follow-up screen (code check, two-factor) or
 * sets a message. Work after each await goes through stillShown(self), since the page can be
 * closed while a request is out. The password handling and busy/error state come from
 * PasswordFormPageController.
 */
#include "pages/auth_page.h"

#include "base/async.h"
#include "base/build_settings.h"
#include "l10n/error_texts.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "navigation/routes.h"
#include "platform/url_opener.h"
#include "services/auth_service.h"
#include "services/session.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>

namespace {
// The request is only started; the code screen opens regardless and its resend link is the way to a
// new code, so a failure here has nothing to report.
QCoro::Task<> requestResetCode(std::shared_ptr<AuthService> auth, QString email)
{
    // Any failure is swallowed on purpose; the task must not end in an exception.
    try {
        co_await auth->forgotPassword(email);
    } catch (...) {
    }
}
} // namespace

AuthPageController::AuthPageController(QObject* parent)
    : AuthPageController(std::make_shared<AuthService>(), parent)
{}

AuthPageController::AuthPageController(std::shared_ptr<AuthService> auth, QObject* parent)
    : PasswordFormPageController(parent)
    , m_auth(std::move(auth))
{}

AuthPageController::~AuthPageController() = default;

void AuthPageController::setEmail(const QString& email)
{
    // assign() stores the value and emits emailChanged only on a real change, as its use here
    // suggests.
    assign(m_email, email, &AuthPageController::emailChanged);
}

bool AuthPageController::validate()
{
    // Messages are catalogue ids, marked but not translated here. Example: "" gives
    // authEmailRequired, "name" gives authValidEmail, " a@b " passes after trimming.
    const QString email = m_email.trimmed();
    if (email.isEmpty())
        m_emailError = QStringLiteral(QT_TRID_NOOP("authEmailRequired"));
    else if (!email.contains(QLatin1Char('@')))
        m_emailError = QStringLiteral(QT_TRID_NOOP("authValidEmail"));
    else
        m_emailError.clear();

    // The password checks run even when the e-mail failed, so every field's message is published
    // in one go.
    const bool passwordsValid = checkPasswords(m_mode == Mode::register_);
    Q_EMIT validationChanged();
    return m_emailError.isEmpty() && passwordsValid;
}

void AuthPageController::submit()
{
    // runSubmit() checks again, since it is public and can be started directly.
    if (busy())
        return;
    startDetached(runSubmit(), QStringLiteral("Sign-in submit"));
}

QCoro::Task<> AuthPageController::runSubmit()
{
    if (busy() || !validate())
        co_return;
    // The shared_ptr copy keeps the service alive across the awaits even if the controller is
    // destroyed meanwhile.
    QPointer<AuthPageController> self(this);
    const std::shared_ptr<AuthService> auth = m_auth;
    setBusy(true);
    setError({});

    // Values are taken before the first await, so later typing does not change what is sent.
    const QString email = m_email.trimmed();
    const QString password = this->password();
    const bool registering = m_mode == Mode::register_;

    try {
        if (!registering) {
            const QString token = co_await auth->login(email, password);
            if (!stillShown(self))
                co_return;
            // After a successful login the method returns from here, without reaching the
            // setBusy(false) at the end.
            co_await Session::instance().signIn(token);
            co_return;
        }
        co_await auth->registerAccount(email, password);
        if (!stillShown(self))
            co_return;
        // The registration already sent a code.
        Navigator::instance()->push(Route::EmailVerifyPage,
                                    {{QStringLiteral("email"), email},
                                     {QStringLiteral("purpose"), QStringLiteral("register")},
                                     {QStringLiteral("sendCodeOnOpen"), false}});
    } catch (const AuthException& e) {
        if (!stillShown(self))
            co_return;
        // The server's error text picks the next screen; only the listed codes navigate, all
        // others become a form message.
        if (e.message == QLatin1String("email_not_verified")) {
            // A fresh code is sent as the code screen opens.
            Navigator::instance()->push(Route::EmailVerifyPage,
                                        {{QStringLiteral("email"), email},
                                         {QStringLiteral("purpose"), QStringLiteral("register")},
                                         {QStringLiteral("sendCodeOnOpen"), true}});
        } else if (e.message == QLatin1String("totp_required")) {
            // The password goes along so the two-factor page can repeat the login with the code.
            Navigator::instance()->push(Route::TwoFactorLoginPage, {{QStringLiteral("email"), email},
                                                                    {QStringLiteral("password"), password}});
        } else {
            setError(ErrorTexts::idFor(e.message));
        }
    } catch (const ApiNetworkException&) {
        if (!stillShown(self))
            co_return;
        setError(QStringLiteral(QT_TRID_NOOP("authNetworkError")));
    } catch (const std::exception&) {
        if (!stillShown(self))
            co_return;
        setError(QStringLiteral(QT_TRID_NOOP("authGenericError")));
    }
    // Reached after registration and after every handled error, so the form becomes usable again.
    if (stillShown(self))
        setBusy(false);
}

void AuthPageController::forgotPassword()
{
    // Only emptiness is checked here, not the '@' rule of validate().
    const QString email = m_email.trimmed();
    if (email.isEmpty()) {
        setError(QStringLiteral(QT_TRID_NOOP("authEnterEmailFirst")));
        return;
    }
    setError({});
    // The code screen is pushed at once, without waiting for the request; its own resend covers a
    // failed request.
    startDetached(requestResetCode(m_auth, email), QStringLiteral("Reset code request"));
    Navigator::instance()->push(Route::EmailVerifyPage, {{QStringLiteral("email"), email},
                                                         {QStringLiteral("purpose"), QStringLiteral("reset")},
                                                         {QStringLiteral("sendCodeOnOpen"), false}});
}

void AuthPageController::toggleMode()
{
    m_mode = m_mode == Mode::login ? Mode::register_ : Mode::login;
    setError({});
    // The confirmation is emptied on each toggle, so switching back and forth never carries an old
    // value.
    setConfirmPassword({});
    // The confirmation field goes away or comes back empty: its old message must not show.
    if (clearConfirmError())
        Q_EMIT validationChanged();
    Q_EMIT modeChanged();
}

void AuthPageController::openTerms()
{
    openLegalPage(QStringLiteral("/terms.html"), QT_TRID_NOOP("aboutTermsOpenFailed"));
}

void AuthPageController::openPrivacy()
{
    openLegalPage(QStringLiteral("/privacy.html"), QT_TRID_NOOP("aboutPrivacyOpenFailed"));
}

void AuthPageController::openLegalPage(const QString& path, const char* failureKey)
{
    // Trailing slashes are stripped so the path's leading slash is the only one: a base ending in
    // "//" loses both.
    QString base = BuildSettings::current().backendBaseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + path);
    // qtTrId translates at run time the id that the callers marked with QT_TRID_NOOP.
    if (!url.isValid() || !UrlOpener::shared().open(url))
        Notices::instance()->show(qtTrId(failureKey));
}
