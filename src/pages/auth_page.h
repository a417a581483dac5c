#pragma once

#include "pages/password_form_page_controller.h"

#include <memory>
#include <QCoroFwd>
#include <QQmlEngine>

class AuthService;

// Sign-in and registration with e-mail and password. Fields are validated only on submit; a failure
// ends in a message above the button and a usable form with the typed values kept.
class AuthPageController : public PasswordFormPageController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool registerMode READ registerMode NOTIFY modeChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    // Catalogue ids of the field messages of the last submit; empty when the field was valid.
    Q_PROPERTY(QString emailError READ emailError NOTIFY validationChanged)

public:
    enum class Mode { login, register_ };

    explicit AuthPageController(QObject* parent = nullptr);
    explicit AuthPageController(std::shared_ptr<AuthService> auth, QObject* parent = nullptr);
    ~AuthPageController() override;

    Mode mode() const { return m_mode; }
    bool registerMode() const { return m_mode == Mode::register_; }
    QString email() const { return m_email; }
    void setEmail(const QString& email);
    QString emailError() const { return m_emailError; }

    // Runs the field rules of the current mode and publishes their messages.
    bool validate();

    Q_INVOKABLE void submit();
    Q_INVOKABLE void forgotPassword();
    Q_INVOKABLE void toggleMode();
    Q_INVOKABLE void openTerms();
    Q_INVOKABLE void openPrivacy();

    QCoro::Task<void> runSubmit();

Q_SIGNALS:
    void modeChanged();
    void emailChanged();

private:
    void openLegalPage(const QString& path, const char* failureKey);

    std::shared_ptr<AuthService> m_auth;
    Mode m_mode = Mode::login;
    QString m_email;
    QString m_emailError;
};
