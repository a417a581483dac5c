/*
 * Declares the two-factor sign-in form, a FormPageController exposing email, password and code to
 * QML with change signals, plus submit and back for the view's buttons. One constructor takes the
 * AuthService, so another service can be supplied; the other creates its own.
 */
#pragma once

#include "pages/page_controller.h"

#include <memory>
#include <QCoroFwd>
#include <QQmlEngine>

class AuthService;

// Completes a sign-in that the backend answered with "totp_required", with the authenticator's code.
class TwoFactorLoginPageController : public FormPageController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    // Digits only, at most six.
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)

public:
    explicit TwoFactorLoginPageController(QObject* parent = nullptr);
    // The given service is shared with each running submit, which keeps its own copy.
    explicit TwoFactorLoginPageController(std::shared_ptr<AuthService> auth, QObject* parent = nullptr);
    ~TwoFactorLoginPageController() override;

    QString email() const { return m_email; }
    void setEmail(const QString& email);
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    QString code() const { return m_code; }
    void setCode(const QString& text);

    Q_INVOKABLE void submit();
    Q_INVOKABLE void back();
    // Public and returning its task, so the whole attempt can be awaited; submit starts it
    // detached.
    QCoro::Task<void> runSubmit();

Q_SIGNALS:
    void emailChanged();
    void passwordChanged();
    void codeChanged();

private:
    // Held as shared_ptr so the copy in runSubmit keeps the service alive after the screen is
    // gone.
    std::shared_ptr<AuthService> m_auth;
    QString m_email;
    QString m_password;
    QString m_code;
};
