#pragma once

#include "pages/password_form_page_controller.h"

#include <memory>
#include <QCoroFwd>
#include <QQmlEngine>

class AuthService;

// Sets a new password once a reset code was accepted; the user then signs in afresh.
class ResetPasswordPageController : public PasswordFormPageController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    // Catalogue ids of the field messages of the last submit; empty when valid.

public:
    static constexpr int updatedNoticeMs = 4000;

    explicit ResetPasswordPageController(QObject* parent = nullptr);
    explicit ResetPasswordPageController(std::shared_ptr<AuthService> auth, QObject* parent = nullptr);
    ~ResetPasswordPageController() override;

    QString email() const { return m_email; }
    void setEmail(const QString& email);
    QString code() const { return m_code; }
    void setCode(const QString& code);

    bool validate();

    Q_INVOKABLE void submit();
    QCoro::Task<void> runSubmit();

Q_SIGNALS:
    void emailChanged();
    void codeChanged();

private:
    std::shared_ptr<AuthService> m_auth;
    QString m_email;
    QString m_code;
};
