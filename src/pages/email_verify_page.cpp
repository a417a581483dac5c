#include "pages/email_verify_page.h"

#include "base/async.h"
#include "l10n/error_texts.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "services/auth_service.h"
#include "services/session.h"

#include <QCoroTask>
#include <QPointer>

namespace {
bool shown(const QPointer<EmailVerifyPageController>& self)
{
    return self && Navigator::instance()->contains(self->entryId());
}
} // namespace

EmailVerifyPageController::EmailVerifyPageController(QObject* parent)
    : EmailVerifyPageController(std::make_shared<AuthService>(), defaultTickMs, parent)
{}

EmailVerifyPageController::EmailVerifyPageController(std::shared_ptr<AuthService> auth, int tickMs,
                                                     QObject* parent)
    : QObject(parent)
    , m_auth(std::move(auth))
{
    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, &EmailVerifyPageController::tick);
}

// The timer is a member: it stops with the screen.
EmailVerifyPageController::~EmailVerifyPageController() = default;

void EmailVerifyPageController::setEntryId(int id)
{
    if (m_entryId == id)
        return;
    m_entryId = id;
    Q_EMIT entryIdChanged();
}

void EmailVerifyPageController::setEmail(const QString& email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
}

void EmailVerifyPageController::setPurpose(const QString& purpose)
{
    const QString value = purpose == QLatin1String("reset") ? purpose : QStringLiteral("register");
    if (m_purpose == value)
        return;
    m_purpose = value;
    Q_EMIT purposeChanged();
}

void EmailVerifyPageController::setSendCodeOnOpen(bool send)
{
    if (m_sendCodeOnOpen == send)
        return;
    m_sendCodeOnOpen = send;
    Q_EMIT sendCodeOnOpenChanged();
}

QString EmailVerifyPageController::digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
        if (digits.size() == codeLength)
            break;
    }
    return digits;
}

void EmailVerifyPageController::setCode(const QString& text)
{
    const QString digits = digitsOf(text);
    const bool changed = digits != m_code;
    m_code = digits;
    // Also when only dropped characters differ, so the input field shows the filtered text again.
    if (changed || digits != text)
        Q_EMIT codeChanged();
    if (changed && m_code.size() == codeLength)
        startDetached(runSubmit(), QStringLiteral("Code submit"));
}

void EmailVerifyPageController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void EmailVerifyPageController::setResending(bool resending)
{
    if (m_resending == resending)
        return;
    m_resending = resending;
    Q_EMIT resendingChanged();
}

void EmailVerifyPageController::setError(const QString& key, const QString& text)
{
    if (m_errorKey == key && m_errorText == text)
        return;
    m_errorKey = key;
    m_errorText = text;
    Q_EMIT errorChanged();
}

QString EmailVerifyPageController::errorText() const
{
    return m_errorKey.isEmpty() ? m_errorText : qtTrId(m_errorKey.toUtf8().constData());
}

QString EmailVerifyPageController::keyForMessage(const QString& message)
{
    return ErrorTexts::idFor(message);
}

void EmailVerifyPageController::setResendSeconds(int seconds)
{
    if (m_resendSeconds == seconds)
        return;
    m_resendSeconds = seconds;
    Q_EMIT resendSecondsChanged();
}

void EmailVerifyPageController::componentComplete()
{
    // After the first frame: the view is complete and its parameters are set.
    QTimer::singleShot(0, this, &EmailVerifyPageController::open);
}

void EmailVerifyPageController::open()
{
    if (m_opened)
        return;
    m_opened = true;
    if (m_sendCodeOnOpen) {
        setResendSeconds(0);
        startDetached(runResend(true), QStringLiteral("Code send on open"));
    } else {
        // The code was just sent by whoever opened this screen.
        startResendCountdown();
        Q_EMIT focusRequested();
    }
}

void EmailVerifyPageController::startResendCountdown()
{
    m_timer.stop();
    setResendSeconds(resendPauseSeconds);
    m_timer.start();
}

void EmailVerifyPageController::tick()
{
    if (!Navigator::instance()->contains(m_entryId) || m_resendSeconds == 0) {
        m_timer.stop();
        return;
    }
    setResendSeconds(m_resendSeconds - 1);
}

void EmailVerifyPageController::resend()
{
    startDetached(runResend(false), QStringLiteral("Code resend"));
}

QCoro::Task<> EmailVerifyPageController::runResend(bool silent)
{
    // One send at a time: a second tap while the first is on its way would mail two codes.
    if (m_resendSeconds != 0 || m_resending)
        co_return;
    QPointer<EmailVerifyPageController> self(this);
    const std::shared_ptr<AuthService> auth = m_auth;
    const QString email = m_email;
    const VerifyPurpose purpose =
        m_purpose == QLatin1String("reset") ? VerifyPurpose::reset : VerifyPurpose::register_;
    setResending(true);
    setError({});
    try {
        co_await auth->resendCode(email, purpose);
        if (shown(self)) {
            startResendCountdown();
            if (!silent)
                Notices::instance()->show(qtTrId("verifyCodeResent").arg(email));
        }
    } catch (const AuthException& e) {
        if (shown(self)) {
            setError(keyForMessage(e.message));
        }
    } catch (const std::exception&) {
        if (shown(self))
            setError(QStringLiteral(QT_TRID_NOOP("verifyResendError")));
    }
    if (self)
        self->setResending(false);
}

QCoro::Task<> EmailVerifyPageController::runSubmit()
{
    if (m_busy)
        co_return;
    QPointer<EmailVerifyPageController> self(this);
    const std::shared_ptr<AuthService> auth = m_auth;
    const QString email = m_email;
    const QString code = m_code;
    setBusy(true);
    setError({});
    try {
        if (m_purpose == QLatin1String("reset")) {
            co_await auth->verifyResetCode(email, code);
            if (!shown(self))
                co_return;
            Navigator::instance()->replace(
                m_entryId, QStringLiteral("ResetPasswordPage"),
                {{QStringLiteral("email"), email}, {QStringLiteral("code"), code}});
            co_return;
        }
        const QString token = co_await auth->verifyEmail(email, code);
        if (!shown(self))
            co_return;
        // Signed in: going back must not lead to the sign-in screen.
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
    clearDigits();
    setBusy(false);
    // After the input is enabled again, so it can take the focus.
    Q_EMIT focusRequested();
}

void EmailVerifyPageController::clearDigits()
{
    if (m_code.isEmpty())
        return;
    m_code.clear();
    Q_EMIT codeChanged();
}

void EmailVerifyPageController::back()
{
    Navigator::instance()->close(m_entryId);
}
