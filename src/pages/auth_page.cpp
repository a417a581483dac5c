#include "pages/auth_page.h"

#include "base/async.h"
#include "base/build_settings.h"
#include "l10n/error_texts.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "platform/url_opener.h"
#include "services/auth_service.h"
#include "services/session.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>

namespace {
bool shown(const QPointer<AuthPageController>& self)
{
    return self && Navigator::instance()->contains(self->entryId());
}

// The request is only started; the code screen opens regardless and its resend link is the way to a
// new code, so a failure here has nothing to report.
QCoro::Task<> requestResetCode(std::shared_ptr<AuthService> auth, QString email)
{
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
    : QObject(parent)
    , m_auth(std::move(auth))
{}

AuthPageController::~AuthPageController() = default;

void AuthPageController::setEntryId(int id)
{
    if (m_entryId == id)
        return;
    m_entryId = id;
    Q_EMIT entryIdChanged();
}

void AuthPageController::setEmail(const QString& email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
}

void AuthPageController::setPassword(const QString& password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
}

void AuthPageController::setConfirmPassword(const QString& confirm)
{
    if (m_confirm == confirm)
        return;
    m_confirm = confirm;
    Q_EMIT confirmPasswordChanged();
}

void AuthPageController::setPasswordObscured(bool obscured)
{
    if (m_passwordObscured == obscured)
        return;
    m_passwordObscured = obscured;
    Q_EMIT obscuringChanged();
}

void AuthPageController::setConfirmObscured(bool obscured)
{
    if (m_confirmObscured == obscured)
        return;
    m_confirmObscured = obscured;
    Q_EMIT obscuringChanged();
}

void AuthPageController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void AuthPageController::setError(const QString& key, const QString& text)
{
    if (m_errorKey == key && m_errorText == text)
        return;
    m_errorKey = key;
    m_errorText = text;
    Q_EMIT errorChanged();
}

QString AuthPageController::errorText() const
{
    return m_errorKey.isEmpty() ? m_errorText : qtTrId(m_errorKey.toUtf8().constData());
}

bool AuthPageController::validate()
{
    const QString email = m_email.trimmed();
    if (email.isEmpty())
        m_emailError = QStringLiteral(QT_TRID_NOOP("authEmailRequired"));
    else if (!email.contains(QLatin1Char('@')))
        m_emailError = QStringLiteral(QT_TRID_NOOP("authValidEmail"));
    else
        m_emailError.clear();

    // The password is taken as typed: blanks count.
    if (m_password.isEmpty())
        m_passwordError = QStringLiteral(QT_TRID_NOOP("authPasswordRequired"));
    else if (m_password.size() < minimumPasswordLength)
        m_passwordError = QStringLiteral(QT_TRID_NOOP("authPasswordMinimum"));
    else
        m_passwordError.clear();

    m_confirmError.clear();
    if (m_mode == Mode::register_) {
        if (m_confirm.isEmpty())
            m_confirmError = QStringLiteral(QT_TRID_NOOP("authConfirmRequired"));
        else if (m_confirm != m_password)
            m_confirmError = QStringLiteral(QT_TRID_NOOP("authPasswordsMismatch"));
    }
    Q_EMIT validationChanged();
    return m_emailError.isEmpty() && m_passwordError.isEmpty() && m_confirmError.isEmpty();
}

void AuthPageController::submit()
{
    if (m_busy)
        return;
    startDetached(runSubmit(), QStringLiteral("Sign-in submit"));
}

QCoro::Task<> AuthPageController::runSubmit()
{
    if (m_busy || !validate())
        co_return;
    QPointer<AuthPageController> self(this);
    const std::shared_ptr<AuthService> auth = m_auth;
    setBusy(true);
    setError({});

    const QString email = m_email.trimmed();
    const QString password = m_password;
    const bool registering = m_mode == Mode::register_;

    try {
        if (!registering) {
            const QString token = co_await auth->login(email, password);
            if (!shown(self))
                co_return;
            co_await Session::instance().signIn(token);
            co_return;
        }
        co_await auth->registerAccount(email, password);
        if (!shown(self))
            co_return;
        // The registration already sent a code.
        Navigator::instance()->push(QStringLiteral("EmailVerifyPage"),
                                    {{QStringLiteral("email"), email},
                                     {QStringLiteral("purpose"), QStringLiteral("register")},
                                     {QStringLiteral("sendCodeOnOpen"), false}});
    } catch (const AuthException& e) {
        if (!shown(self))
            co_return;
        if (e.message == QLatin1String("email_not_verified")) {
            // A fresh code is sent as the code screen opens.
            Navigator::instance()->push(QStringLiteral("EmailVerifyPage"),
                                        {{QStringLiteral("email"), email},
                                         {QStringLiteral("purpose"), QStringLiteral("register")},
                                         {QStringLiteral("sendCodeOnOpen"), true}});
        } else if (e.message == QLatin1String("totp_required")) {
            Navigator::instance()->push(
                QStringLiteral("TwoFactorLoginPage"),
                {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
        } else {
            setError(ErrorTexts::idFor(e.message));
        }
    } catch (const ApiNetworkException&) {
        if (!shown(self))
            co_return;
        setError(QStringLiteral(QT_TRID_NOOP("authNetworkError")));
    } catch (const std::exception&) {
        if (!shown(self))
            co_return;
        setError(QStringLiteral(QT_TRID_NOOP("authGenericError")));
    }
    if (shown(self))
        setBusy(false);
}

void AuthPageController::forgotPassword()
{
    const QString email = m_email.trimmed();
    if (email.isEmpty()) {
        setError(QStringLiteral(QT_TRID_NOOP("authEnterEmailFirst")));
        return;
    }
    setError({});
    startDetached(requestResetCode(m_auth, email), QStringLiteral("Reset code request"));
    Navigator::instance()->push(QStringLiteral("EmailVerifyPage"),
                                {{QStringLiteral("email"), email},
                                 {QStringLiteral("purpose"), QStringLiteral("reset")},
                                 {QStringLiteral("sendCodeOnOpen"), false}});
}

void AuthPageController::toggleMode()
{
    m_mode = m_mode == Mode::login ? Mode::register_ : Mode::login;
    setError({});
    setConfirmPassword({});
    // The confirmation field goes away or comes back empty: its old message must not show.
    if (!m_confirmError.isEmpty()) {
        m_confirmError.clear();
        Q_EMIT validationChanged();
    }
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
    QString base = BuildSettings::current().backendBaseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + path);
    if (!url.isValid() || !UrlOpener::shared().open(url))
        Notices::instance()->show(qtTrId(failureKey));
}
