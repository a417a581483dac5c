#include "pages/reset_password_page.h"

#include "base/async.h"
#include "l10n/error_texts.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "services/auth_service.h"

#include <QCoroTask>
#include <QPointer>

namespace {
bool shown(const QPointer<ResetPasswordPageController>& self)
{
    return self && Navigator::instance()->contains(self->entryId());
}
} // namespace

ResetPasswordPageController::ResetPasswordPageController(QObject* parent)
    : ResetPasswordPageController(std::make_shared<AuthService>(), parent)
{}

ResetPasswordPageController::ResetPasswordPageController(std::shared_ptr<AuthService> auth, QObject* parent)
    : QObject(parent)
    , m_auth(std::move(auth))
{}

ResetPasswordPageController::~ResetPasswordPageController() = default;

void ResetPasswordPageController::setEntryId(int id)
{
    if (m_entryId == id)
        return;
    m_entryId = id;
    Q_EMIT entryIdChanged();
}

void ResetPasswordPageController::setEmail(const QString& email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
}

void ResetPasswordPageController::setCode(const QString& code)
{
    if (m_code == code)
        return;
    m_code = code;
    Q_EMIT codeChanged();
}

void ResetPasswordPageController::setPassword(const QString& password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
}

void ResetPasswordPageController::setConfirmPassword(const QString& confirm)
{
    if (m_confirm == confirm)
        return;
    m_confirm = confirm;
    Q_EMIT confirmPasswordChanged();
}

void ResetPasswordPageController::setPasswordObscured(bool obscured)
{
    if (m_passwordObscured == obscured)
        return;
    m_passwordObscured = obscured;
    Q_EMIT obscuringChanged();
}

void ResetPasswordPageController::setConfirmObscured(bool obscured)
{
    if (m_confirmObscured == obscured)
        return;
    m_confirmObscured = obscured;
    Q_EMIT obscuringChanged();
}

void ResetPasswordPageController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void ResetPasswordPageController::setError(const QString& key, const QString& text)
{
    if (m_errorKey == key && m_errorText == text)
        return;
    m_errorKey = key;
    m_errorText = text;
    Q_EMIT errorChanged();
}

QString ResetPasswordPageController::errorText() const
{
    return m_errorKey.isEmpty() ? m_errorText : qtTrId(m_errorKey.toUtf8().constData());
}

bool ResetPasswordPageController::validate()
{
    if (m_password.isEmpty())
        m_passwordError = QStringLiteral(QT_TRID_NOOP("authPasswordRequired"));
    else if (m_password.size() < minimumPasswordLength)
        m_passwordError = QStringLiteral(QT_TRID_NOOP("authPasswordMinimum"));
    else
        m_passwordError.clear();

    if (m_confirm.isEmpty())
        m_confirmError = QStringLiteral(QT_TRID_NOOP("authConfirmRequired"));
    else if (m_confirm != m_password)
        m_confirmError = QStringLiteral(QT_TRID_NOOP("authPasswordsMismatch"));
    else
        m_confirmError.clear();

    Q_EMIT validationChanged();
    return m_passwordError.isEmpty() && m_confirmError.isEmpty();
}

QString ResetPasswordPageController::keyForMessage(const QString& message)
{
    // Here an expired code can only be replaced by going back for a new one.
    return ErrorTexts::idFor(message, {{"invalid or expired code", QT_TRID_NOOP("resetCodeExpired")}});
}

void ResetPasswordPageController::submit()
{
    startDetached(runSubmit(), QStringLiteral("Password reset submit"));
}

QCoro::Task<> ResetPasswordPageController::runSubmit()
{
    if (m_busy || !validate())
        co_return;
    QPointer<ResetPasswordPageController> self(this);
    const std::shared_ptr<AuthService> auth = m_auth;
    // Copies: the call may outlive this screen.
    const QString email = m_email;
    const QString code = m_code;
    const QString password = m_password;
    setBusy(true);
    setError({});
    try {
        co_await auth->resetPassword(email, code, password);
        if (!shown(self))
            co_return;
        // Not signed in automatically: a fresh sign-in screen is the only page left.
        Notices::instance()->show(qtTrId("resetPasswordUpdated"), updatedNoticeMs);
        Navigator::instance()->replaceAll(QStringLiteral("AuthPage"));
        co_return;
    } catch (const AuthException& e) {
        if (!shown(self))
            co_return;
        setError(keyForMessage(e.message));
    } catch (const std::exception&) {
        if (!shown(self))
            co_return;
        setError(QStringLiteral(QT_TRID_NOOP("authGenericError")));
    }
    setBusy(false);
}
