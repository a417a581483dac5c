/*
 * Drives the e-mail code screen: filtering typed digits, submitting the code, and a timed resend
 * link. setCode() keeps at most six digits and starts runSubmit() when a changed code reaches six.
 * The "reset" purpose leads to the password reset screen, and "register" signs the session in.
 * open() runs once, deferred from componentComplete(). It either sends a code at once or starts
 * the resend countdown that tick() lowers once per timer period. runResend() and runSubmit() copy
 * what they need before awaiting. Afterwards they check stillShown before touching the screen.
 */
#include "pages/email_verify_page.h"

#include "base/async.h"
#include "l10n/error_texts.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "navigation/routes.h"
#include "services/auth_service.h"
#include "services/session.h"

#include <QCoroTask>
#include <QPointer>

EmailVerifyPageController::EmailVerifyPageController(QObject* parent)
    : EmailVerifyPageController(std::make_shared<AuthService>(), defaultTickMs, parent)
{}

EmailVerifyPageController::EmailVerifyPageController(std::shared_ptr<AuthService> auth, int tickMs,
                                                     QObject* parent)
    : FormPageController(parent)
    , m_auth(std::move(auth))
{
    // tickMs is the length of one countdown step; tests can shorten it.
    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, &EmailVerifyPageController::tick);
}

// The timer is a member: it stops with the screen.
EmailVerifyPageController::~EmailVerifyPageController() = default;

void EmailVerifyPageController::setEmail(const QString& email)
{
    assign(m_email, email, &EmailVerifyPageController::emailChanged);
}

void EmailVerifyPageController::setPurpose(const QString& purpose)
{
    // Anything but exactly "reset" becomes "register", e.g. "" or "Reset".
    const QString value = purpose == QLatin1String("reset") ? purpose : QStringLiteral("register");
    if (m_purpose == value)
        return;
    m_purpose = value;
    Q_EMIT purposeChanged();
}

void EmailVerifyPageController::setSendCodeOnOpen(bool send)
{
    assign(m_sendCodeOnOpen, send, &EmailVerifyPageController::sendCodeOnOpenChanged);
}

QString EmailVerifyPageController::digitsOf(const QString& text)
{
    QString digits;
    // Non-digits are skipped and the loop ends at six kept digits: "12-34 5678" gives "123456".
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
    // Only a change submits, so writing the same six digits again does not send the code twice.
    if (changed && m_code.size() == codeLength)
        startDetached(runSubmit(), QStringLiteral("Code submit"));
}

void EmailVerifyPageController::setResending(bool resending)
{
    assign(m_resending, resending, &EmailVerifyPageController::resendingChanged);
}

void EmailVerifyPageController::setResendSeconds(int seconds)
{
    assign(m_resendSeconds, seconds, &EmailVerifyPageController::resendSecondsChanged);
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
        // m_resendSeconds starts at resendPauseSeconds and runResend() returns at once unless it
        // is 0, so it is zeroed first.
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
    // Stops once this page left the navigator or the count is 0; the check comes before the
    // decrement, so the tick after reaching 0 stops the timer.
    if (!Navigator::instance()->contains(entryId()) || m_resendSeconds == 0) {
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
    // Copies taken before the await: the page may close or change its fields while the request
    // runs.
    QPointer<EmailVerifyPageController> self(this);
    const std::shared_ptr<AuthService> auth = m_auth;
    const QString email = m_email;
    const VerifyPurpose purpose =
        m_purpose == QLatin1String("reset") ? VerifyPurpose::reset : VerifyPurpose::register_;
    setResending(true);
    setError({});
    try {
        co_await auth->resendCode(email, purpose);
        // The countdown starts only after a successful send; after a failure resendSeconds stays 0
        // and the link works again.
        if (stillShown(self)) {
            startResendCountdown();
            if (!silent)
                Notices::instance()->show(qtTrId("verifyCodeResent").arg(email));
        }
    } catch (const std::exception& e) {
        if (stillShown(self))
            setError(failureKey(e, QT_TRID_NOOP("verifyResendError")));
    }
    // resending is cleared whenever the object still exists, even if the screen is no longer
    // shown.
    if (self)
        self->setResending(false);
}

QCoro::Task<> EmailVerifyPageController::runSubmit()
{
    // A submit already running ignores a second complete code.
    if (busy())
        co_return;
    QPointer<EmailVerifyPageController> self(this);
    const std::shared_ptr<AuthService> auth = m_auth;
    const QString email = m_email;
    const QString code = m_code;
    setBusy(true);
    setError({});
    try {
        // On success the page is replaced by the reset password screen with the email and code;
        // busy is not cleared, as this entry goes away.
        if (m_purpose == QLatin1String("reset")) {
            co_await auth->verifyResetCode(email, code);
            if (!stillShown(self))
                co_return;
            Navigator::instance()->replace(
                entryId(), Route::ResetPasswordPage,
                {{QStringLiteral("email"), email}, {QStringLiteral("code"), code}});
            co_return;
        }
        const QString token = co_await auth->verifyEmail(email, code);
        if (!stillShown(self))
            co_return;
        // Signed in: going back must not lead to the sign-in screen.
        co_await Session::instance().signIn(token);
        co_return;
    } catch (const std::exception& e) {
        if (!stillShown(self))
            co_return;
        setError(failureKey(e));
    }
    // Reached only after a failure, since each success path returns; clearing lets the next six
    // typed digits submit again.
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
    closePage();
}
