/*
 * Holds the typed password, its confirmation and their masking flags, and checks them on submit.
 * Each setter goes through assign, so signals fire only on a real change; both masking flags share
 * one signal.
 */
#include "pages/password_form_page_controller.h"

void PasswordFormPageController::setPassword(const QString& password)
{
    assign(m_password, password, &PasswordFormPageController::passwordChanged);
}

void PasswordFormPageController::setConfirmPassword(const QString& confirm)
{
    assign(m_confirm, confirm, &PasswordFormPageController::confirmPasswordChanged);
}

void PasswordFormPageController::setPasswordObscured(bool obscured)
{
    assign(m_passwordObscured, obscured, &PasswordFormPageController::obscuringChanged);
}

void PasswordFormPageController::setConfirmObscured(bool obscured)
{
    assign(m_confirmObscured, obscured, &PasswordFormPageController::obscuringChanged);
}

bool PasswordFormPageController::checkPasswords(bool confirming)
{
    // Order decides the message: empty gives the required message, otherwise fewer than eight
    // characters gives the minimum message; "abc" fails on length, "abcdefgh" passes.
    if (m_password.isEmpty())
        m_passwordError = QStringLiteral(QT_TRID_NOOP("authPasswordRequired"));
    else if (m_password.size() < minimumPasswordLength)
        m_passwordError = QStringLiteral(QT_TRID_NOOP("authPasswordMinimum"));
    else
        m_passwordError.clear();

    // Cleared first so that a check without confirming drops any earlier confirmation message.
    m_confirmError.clear();
    if (confirming) {
        if (m_confirm.isEmpty())
            m_confirmError = QStringLiteral(QT_TRID_NOOP("authConfirmRequired"));
        else if (m_confirm != m_password)
            m_confirmError = QStringLiteral(QT_TRID_NOOP("authPasswordsMismatch"));
    }
    // Valid only when neither field has a message; no signal is emitted here, the calling page
    // does that.
    return m_passwordError.isEmpty() && m_confirmError.isEmpty();
}

bool PasswordFormPageController::clearConfirmError()
{
    if (m_confirmError.isEmpty())
        return false;
    m_confirmError.clear();
    return true;
}
