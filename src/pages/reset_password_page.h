#pragma once

#include <memory>
#include <QCoroFwd>
#include <QObject>
#include <QQmlEngine>

class AuthService;

// Sets a new password once a reset code was accepted; the user then signs in afresh.
class ResetPasswordPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int entryId READ entryId WRITE setEntryId NOTIFY entryIdChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(
        QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY confirmPasswordChanged)
    Q_PROPERTY(bool passwordObscured READ passwordObscured WRITE setPasswordObscured NOTIFY obscuringChanged)
    Q_PROPERTY(bool confirmObscured READ confirmObscured WRITE setConfirmObscured NOTIFY obscuringChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The error box: a catalogue id (errorKey) or, when that is empty, the backend's own text (errorText
    // is the shown text either way).
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY errorChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    // Catalogue ids of the field messages of the last submit; empty when valid.
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY validationChanged)
    Q_PROPERTY(QString confirmError READ confirmError NOTIFY validationChanged)

public:
    static constexpr int minimumPasswordLength = 8;
    static constexpr int updatedNoticeMs = 4000;

    explicit ResetPasswordPageController(QObject* parent = nullptr);
    explicit ResetPasswordPageController(std::shared_ptr<AuthService> auth, QObject* parent = nullptr);
    ~ResetPasswordPageController() override;

    int entryId() const { return m_entryId; }
    void setEntryId(int id);
    QString email() const { return m_email; }
    void setEmail(const QString& email);
    QString code() const { return m_code; }
    void setCode(const QString& code);
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    QString confirmPassword() const { return m_confirm; }
    void setConfirmPassword(const QString& confirm);
    bool passwordObscured() const { return m_passwordObscured; }
    void setPasswordObscured(bool obscured);
    bool confirmObscured() const { return m_confirmObscured; }
    void setConfirmObscured(bool obscured);
    bool busy() const { return m_busy; }
    QString errorKey() const { return m_errorKey; }
    QString errorText() const;
    QString passwordError() const { return m_passwordError; }
    QString confirmError() const { return m_confirmError; }

    // The catalogue id shown for a refused reset (the generic sentence for an unknown message).
    static QString keyForMessage(const QString& message);
    bool validate();

    Q_INVOKABLE void submit();
    QCoro::Task<void> runSubmit();

Q_SIGNALS:
    void entryIdChanged();
    void emailChanged();
    void codeChanged();
    void passwordChanged();
    void confirmPasswordChanged();
    void obscuringChanged();
    void busyChanged();
    void errorChanged();
    void validationChanged();

private:
    void setBusy(bool busy);
    void setError(const QString& key, const QString& text = {});

    std::shared_ptr<AuthService> m_auth;
    int m_entryId = 0;
    QString m_email;
    QString m_code;
    QString m_password;
    QString m_confirm;
    bool m_passwordObscured = true;
    bool m_confirmObscured = true;
    bool m_busy = false;
    QString m_errorKey;
    QString m_errorText;
    QString m_passwordError;
    QString m_confirmError;
};
