/*
 * Implements the two-factor sheet's stages on top of SheetController's open, busy and error state.
 * startEnrollment, verify and removalStep check the stage and the busy flag, then run coroutines
 * against the shared SecurityService. Those coroutines drop their results if the sheet closed
 * meanwhile. Verifying and turning off share submitCode, which differs only in the service call,
 * the final enabled value and the notice texts. The enrolment's QR source is published to QrCode
 * when an enrolment is stored. It is withdrawn when the enrolment is replaced, the sheet closes,
 * or the controller is destroyed.
 */
#include "sheets/two_factor_sheet.h"

#include "base/async.h"
#include "navigation/notices.h"
#include "pages/email_verify_page.h"
#include "platform/url_opener.h"
#include "widgets/qr_code.h"

TwoFactorSheetController::TwoFactorSheetController(QObject* parent)
    : TwoFactorSheetController(std::make_shared<SecurityService>(), parent)
{}

TwoFactorSheetController::TwoFactorSheetController(std::shared_ptr<SecurityService> service, QObject* parent)
    : SheetController(parent)
    , m_service(std::move(service))
{}

TwoFactorSheetController::~TwoFactorSheetController()
{
    // Withdraws any published QR source, so the provider does not keep it after the controller
    // goes.
    setEnrollment(std::nullopt);
}

void TwoFactorSheetController::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
}

void TwoFactorSheetController::setStage(Stage stage)
{
    if (m_stage == stage)
        return;
    m_stage = stage;
    Q_EMIT stageChanged();
}

void TwoFactorSheetController::setCode(const QString& text)
{
    const QString digits = EmailVerifyPageController::digitsOf(text);
    const bool changed = digits != m_code;
    // The code is kept as digitsOf filtered it, not as typed.
    m_code = digits;
    // Also when only the typed text differs: the field must show the digits kept.
    if (changed || digits != text)
        Q_EMIT codeChanged();
}

QString TwoFactorSheetController::grouped(const QString& secret)
{
    QString out;
    // Splits into groups of four: "ABCDEFGHIJ" becomes "ABCD EFGH IJ". The last group may be
    // shorter, and an empty secret gives an empty string.
    for (qsizetype i = 0; i < secret.size(); i += 4) {
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += secret.mid(i, 4);
    }
    return out;
}

QString TwoFactorSheetController::groupedSecret() const
{
    return grouped(secret());
}

void TwoFactorSheetController::setEnrollment(std::optional<TwoFactorEnrollment> enrollment)
{
    // The old source is withdrawn before a new one is published, so this controller has at most
    // one source published at a time.
    if (!m_qrSource.isEmpty())
        QrCode::withdraw(m_qrSource);
    m_qrSource.clear();
    m_enrollment = std::move(enrollment);
    // An enrolment without an otpauth address leaves qrSource empty.
    if (m_enrollment && !m_enrollment->otpauthUri.isEmpty())
        m_qrSource = QrCode::publish(m_enrollment->otpauthUri);
}

void TwoFactorSheetController::closed()
{
    // An enrolment started and never verified is simply dropped.
    setEnrollment(std::nullopt);
    // Cleared directly, without emitting codeChanged.
    m_code.clear();
}

std::optional<QString> TwoFactorSheetController::typedCode()
{
    const QString code = m_code.trimmed();
    // The trimmed length must equal codeLength (6). "12345" sets the error and gives nothing, so
    // submitCode returns before marking busy.
    if (code.size() != codeLength) {
        setErrorText(qtTrId("twoFactorEnterCode"));
        return std::nullopt;
    }
    return code;
}

void TwoFactorSheetController::startEnrollment()
{
    // Allowed only from Idle while two-factor is off.
    if (isOpen() && !busy() && m_stage == Idle && !m_enabled)
        startDetached(runStartEnrollment(), QStringLiteral("two-factor enrolment start"));
}

QCoro::Task<> TwoFactorSheetController::runStartEnrollment()
{
    QPointer<TwoFactorSheetController> self(this);
    const std::shared_ptr<SecurityService> service = m_service;
    setBusy(true);
    setErrorText({});
    try {
        TwoFactorEnrollment enrollment = co_await service->twoFactorEnrollStart();
        if (!stillOpen(self))
            co_return;
        setEnrollment(std::move(enrollment));
        // stageChanged also refreshes qrSource and groupedSecret, which setEnrollment has just
        // changed.
        m_stage = Enrolling;
        Q_EMIT stageChanged();
    } catch (const std::exception& e) {
        if (!stillOpen(self))
            co_return;
        setErrorText(SecurityService::messageOr(e, qtTrId("twoFactorEnrollmentStartFailed")));
    }
    setBusy(false);
}

void TwoFactorSheetController::verify()
{
    if (isOpen() && !busy() && m_stage == Enrolling)
        startDetached(runVerify(), QStringLiteral("two-factor enrolment verify"));
}

QCoro::Task<> TwoFactorSheetController::runVerify()
{
    co_await submitCode(&SecurityService::twoFactorEnrollVerify, true, "twoFactorEnabledSnack",
                        "twoFactorVerificationFailed");
}

QCoro::Task<> TwoFactorSheetController::submitCode(QCoro::Task<> (SecurityService::*send)(QString),
                                                   bool enabledAfter, const char* doneId,
                                                   const char* failedId)
{
    const std::optional<QString> code = typedCode();
    if (!code)
        co_return;
    QPointer<TwoFactorSheetController> self(this);
    const std::shared_ptr<SecurityService> service = m_service;
    setBusy(true);
    setErrorText({});
    try {
        // Calls the chosen member function on the copied service with the code taken before any
        // wait.
        co_await ((*service).*send)(*code);
        if (!stillOpen(self))
            co_return;
        setEnabled(enabledAfter);
        // Only a successful enable ends an enrolment; turning off has none to drop.
        if (enabledAfter)
            setEnrollment(std::nullopt);
        // Both paths return to Idle and empty the code field.
        setStage(Idle);
        setCode({});
        Notices::instance()->show(qtTrId(doneId));
    } catch (const std::exception& e) {
        if (!stillOpen(self))
            co_return;
        setErrorText(SecurityService::messageOr(e, qtTrId(failedId)));
    }
    setBusy(false);
}

void TwoFactorSheetController::removalStep()
{
    if (!isOpen() || busy())
        return;
    // The first press, from any other stage, just switches to Confirming and clears the code and
    // error.
    if (m_stage != Confirming) {
        setErrorText({});
        setCode({});
        setStage(Confirming);
        return;
    }
    // A press while already Confirming sends the code to turn two-factor off.
    startDetached(runRemoval(), QStringLiteral("two-factor removal"));
}

QCoro::Task<> TwoFactorSheetController::runRemoval()
{
    co_await submitCode(&SecurityService::twoFactorDisable, false, "twoFactorDisabledSnack",
                        "twoFactorDisableFailed");
}

void TwoFactorSheetController::copySecret()
{
    // Without a pending enrolment there is nothing to copy.
    if (secret().isEmpty())
        return;
    Clipboard::setText(secret());
    Notices::instance()->show(qtTrId("twoFactorSecretCopied"), copiedNoticeMs);
}
