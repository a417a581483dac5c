#pragma once

#include "pages/page_controller.h"

#include <memory>
#include <QCoroFwd>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QTimer>

class AuthService;

// The six-digit e-mail code: verifies a new account (purpose "register") or proves ownership of the
// address before a password reset (purpose "reset"). Submits by itself at six digits; resends with a
// pause between sends.
class EmailVerifyPageController : public FormPageController, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    // "register" or "reset".
    Q_PROPERTY(QString purpose READ purpose WRITE setPurpose NOTIFY purposeChanged)
    Q_PROPERTY(bool sendCodeOnOpen READ sendCodeOnOpen WRITE setSendCodeOnOpen NOTIFY sendCodeOnOpenChanged)
    // Digits only, at most six; anything else written here is dropped.
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(int resendSeconds READ resendSeconds NOTIFY resendSecondsChanged)
    // A code is on its way; the resend link waits for its answer rather than ignore a tap.
    Q_PROPERTY(bool resending READ resending NOTIFY resendingChanged)

public:
    static constexpr int codeLength = 6;
    static constexpr int resendPauseSeconds = 60;
    static constexpr int defaultTickMs = 1000;

    explicit EmailVerifyPageController(QObject* parent = nullptr);
    // `tickMs`: the length of one countdown second.
    explicit EmailVerifyPageController(std::shared_ptr<AuthService> auth, int tickMs = defaultTickMs,
                                       QObject* parent = nullptr);
    ~EmailVerifyPageController() override;

    QString email() const { return m_email; }
    void setEmail(const QString& email);
    QString purpose() const { return m_purpose; }
    void setPurpose(const QString& purpose);
    bool sendCodeOnOpen() const { return m_sendCodeOnOpen; }
    void setSendCodeOnOpen(bool send);
    QString code() const { return m_code; }
    void setCode(const QString& text);
    int resendSeconds() const { return m_resendSeconds; }
    bool resending() const { return m_resending; }
    bool countdownRunning() const { return m_timer.isActive(); }

    // The digits of a typed or pasted text, at most six.
    static QString digitsOf(const QString& text);

    // What happens as the screen opens (QML calls it after the first frame).
    Q_INVOKABLE void open();
    // The "Resend code" link.
    Q_INVOKABLE void resend();
    Q_INVOKABLE void back();

    QCoro::Task<void> runResend(bool silent);
    QCoro::Task<void> runSubmit();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void emailChanged();
    void purposeChanged();
    void sendCodeOnOpenChanged();
    void codeChanged();
    void resendSecondsChanged();
    void resendingChanged();
    // The code input should take the keyboard focus.
    void focusRequested();

private:
    void startResendCountdown();
    void tick();
    void setResendSeconds(int seconds);
    void setResending(bool resending);
    void clearDigits();

    std::shared_ptr<AuthService> m_auth;
    QString m_email;
    QString m_purpose = QStringLiteral("register");
    bool m_sendCodeOnOpen = false;
    QString m_code;
    bool m_resending = false;
    bool m_opened = false;
    int m_resendSeconds = resendPauseSeconds;
    QTimer m_timer;
};
