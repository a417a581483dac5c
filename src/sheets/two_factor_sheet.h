#pragma once

#include "services/security_service.h"
#include "sheets/sheet_controller.h"

#include <memory>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

// The two-factor sheet: turns authenticator sign-in on (enrolment: QR code or the secret typed by
// hand, then a code) and off (a code again). Stages: idle → enrolling → idle once verified; idle →
// confirming → idle once removed; failures keep the stage. Leaving a stage means closing the sheet.
//
// The enrolment's secret and address stay in this object's memory and the QR provider's: nothing of
// them is logged or written anywhere, and both are dropped when the enrolment ends or the sheet goes.
class TwoFactorSheetController : public SheetController {
    Q_OBJECT
    QML_ELEMENT
    // Set by the opener: whether two-factor is on now.
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(Stage stage READ stage NOTIFY stageChanged)
    // Digits only, at most six.
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    // The pending enrolment: its QR image source and its secret in groups of four for typing.
    Q_PROPERTY(QString qrSource READ qrSource NOTIFY stageChanged)
    Q_PROPERTY(QString groupedSecret READ groupedSecret NOTIFY stageChanged)

public:
    enum Stage { Idle, Enrolling, Confirming };
    Q_ENUM(Stage)

    static constexpr int copiedNoticeMs = 2000;
    static constexpr int codeLength = 6;

    explicit TwoFactorSheetController(QObject* parent = nullptr);
    explicit TwoFactorSheetController(std::shared_ptr<SecurityService> service, QObject* parent = nullptr);
    ~TwoFactorSheetController() override;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    Stage stage() const { return m_stage; }
    QString code() const { return m_code; }
    void setCode(const QString& text);
    QString qrSource() const { return m_qrSource; }
    QString groupedSecret() const;
    // The secret as the backend gave it (what the copy button copies).
    QString secret() const { return m_enrollment ? m_enrollment->secret : QString(); }

    static QString grouped(const QString& secret);

    Q_INVOKABLE void startEnrollment();
    Q_INVOKABLE void verify();
    // The Turn off button and the removal panel's button: the first press shows the removal panel,
    // the second sends the code.
    Q_INVOKABLE void removalStep();
    Q_INVOKABLE void copySecret();

    QCoro::Task<> runStartEnrollment();
    QCoro::Task<> runVerify();
    QCoro::Task<> runRemoval();

Q_SIGNALS:
    void enabledChanged();
    void stageChanged();
    void codeChanged();

protected:
    void closed() override;

private:
    void setStage(Stage stage);
    void setEnrollment(std::optional<TwoFactorEnrollment> enrollment);
    // The trimmed code when it has six characters; otherwise sets the error and gives nothing.
    std::optional<QString> typedCode();
    // Sends the typed code; on success the switch becomes `enabledAfter` and `doneId` is shown, on a
    // failure the backend's sentence or `failedId`.
    QCoro::Task<> submitCode(QCoro::Task<> (SecurityService::*send)(QString), bool enabledAfter,
                             const char* doneId, const char* failedId);

    std::shared_ptr<SecurityService> m_service;
    bool m_enabled = false;
    Stage m_stage = Idle;
    QString m_code;
    std::optional<TwoFactorEnrollment> m_enrollment;
    QString m_qrSource;
};
