#include "pages/two_factor_login_page.h"

#include "base/async.h"
#include "l10n/error_texts.h"
#include "navigation/navigator.h"
#include "pages/email_verify_page.h"
#include "services/auth_service.h"
#include "services/session.h"

#include <QCoroTask>
#include <QPointer>

namespace {
bool shown(const QPointer<TwoFactorLoginPageController>& self)
{
    return self && Navigator::instance()->contains(self->entryId());
}
} // namespace

TwoFactorLoginPageController::TwoFactorLoginPageController(QObject* parent)
    : TwoFactorLoginPageController(std::make_shared<AuthService>(), parent)
{}

TwoFactorLoginPageController::TwoFactorLoginPageController(std::shared_ptr<AuthService> auth, QObject* parent)
    : QObject(parent)
    , m_auth(std::move(auth))
{}

TwoFactorLoginPageController::~TwoFactorLoginPageController() = default;

void TwoFactorLoginPageController::setEntryId(int id)
{
    if (m_entryId == id)
        return;
    m_entryId = id;
    Q_EMIT entryIdChanged();
}

void TwoFactorLoginPageController::setEmail(const QString& email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
}

void TwoFactorLoginPageController::setPassword(const QString& password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
}

void TwoFactorLoginPageController::setCode(const QString& text)
{
    const QString digits = EmailVerifyPageController::digitsOf(text);
    const bool changed = digits != m_code;
    m_code = digits;
    if (changed || digits != text)
        Q_EMIT codeChanged();
}

void TwoFactorLoginPageController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void TwoFactorLoginPageController::setError(const QString& key, const QString& text)
{
    if (m_errorKey == key && m_errorText == text)
        return;
    m_errorKey = key;
    m_errorText = text;
    Q_EMIT errorChanged();
}

QString TwoFactorLoginPageController::errorText() const
{
    return m_errorKey.isEmpty() ? m_errorText : qtTrId(m_errorKey.toUtf8().constData());
}

QString TwoFactorLoginPageController::keyForMessage(const QString& message)
{
    return ErrorTexts::idFor(message);
}

void TwoFactorLoginPageController::submit()
{
    startDetached(runSubmit(), QStringLiteral("Two-factor submit"));
}

QCoro::Task<> TwoFactorLoginPageController::runSubmit()
{
    if (m_busy)
        co_return;
    const QString code = m_code.trimmed();
    if (code.size() != 6) {
        setError(QStringLiteral(QT_TRID_NOOP("twoFactorLoginCodeLength")));
        co_return;
    }
    QPointer<TwoFactorLoginPageController> self(this);
    const std::shared_ptr<AuthService> auth = m_auth;
    // Copies: the call may outlive this screen.
    const QString email = m_email;
    const QString password = m_password;
    setBusy(true);
    setError({});
    try {
        const QString token = co_await auth->login(email, password, code);
        if (!shown(self))
            co_return;
        co_await Session::instance().signIn(token);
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
    // The typed code stays for another try.
    setBusy(false);
}

void TwoFactorLoginPageController::back()
{
    Navigator::instance()->close(m_entryId);
}
