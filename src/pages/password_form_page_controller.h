#pragma once

#include "pages/page_controller.h"

// A form page with a new password and its confirmation (sign-in and registration, password reset):
// the typed texts, whether each is shown as dots, and the field messages of the last submit.
class PasswordFormPageController : public FormPageController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(
        QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY confirmPasswordChanged)
    Q_PROPERTY(bool passwordObscured READ passwordObscured WRITE setPasswordObscured NOTIFY obscuringChanged)
    Q_PROPERTY(bool confirmObscured READ confirmObscured WRITE setConfirmObscured NOTIFY obscuringChanged)
    // Catalogue ids of the field messages of the last submit; empty when the field was valid.
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY validationChanged)
    Q_PROPERTY(QString confirmError READ confirmError NOTIFY validationChanged)

public:
    static constexpr int minimumPasswordLength = 8;

    using FormPageController::FormPageController;

    QString password() const { return m_password; }
    void setPassword(const QString& password);
    QString confirmPassword() const { return m_confirm; }
    void setConfirmPassword(const QString& confirm);
    bool passwordObscured() const { return m_passwordObscured; }
    void setPasswordObscured(bool obscured);
    bool confirmObscured() const { return m_confirmObscured; }
    void setConfirmObscured(bool obscured);
    QString passwordError() const { return m_passwordError; }
    QString confirmError() const { return m_confirmError; }

Q_SIGNALS:
    void passwordChanged();
    void confirmPasswordChanged();
    void obscuringChanged();
    // The field messages changed (the page's own fields' messages included).
    void validationChanged();

protected:
    // Sets the password's message and, when `confirming`, the confirmation's (otherwise none); true
    // when both are valid. The page emits validationChanged once its other fields are checked too.
    // The password is taken as typed: blanks count.
    bool checkPasswords(bool confirming);
    // The confirmation's message goes (its field went away or was emptied); true when there was one.
    bool clearConfirmError();

private:
    QString m_password;
    QString m_confirm;
    bool m_passwordObscured = true;
    bool m_confirmObscured = true;
    QString m_passwordError;
    QString m_confirmError;
};
