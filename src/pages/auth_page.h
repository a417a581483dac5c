#pragma once

#include <memory>
#include <QCoroFwd>
#include <QObject>
#include <QQmlEngine>

class AuthService;

// Sign-in and registration with e-mail and password. Fields are validated only on submit; a failure
// ends in a message above the button and a usable form with the typed values kept.
class AuthPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int entryId READ entryId WRITE setEntryId NOTIFY entryIdChanged)
    Q_PROPERTY(bool registerMode READ registerMode NOTIFY modeChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(
        QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY confirmPasswordChanged)
    Q_PROPERTY(bool passwordObscured READ passwordObscured WRITE setPasswordObscured NOTIFY obscuringChanged)
    Q_PROPERTY(bool confirmObscured READ confirmObscured WRITE setConfirmObscured NOTIFY obscuringChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The error box: a catalogue id (errorKey) or, when that is empty, a text as received (errorText).
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY errorChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    // Catalogue ids of the field messages of the last submit; empty when the field was valid.
    Q_PROPERTY(QString emailError READ emailError NOTIFY validationChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY validationChanged)
    Q_PROPERTY(QString confirmError READ confirmError NOTIFY validationChanged)

public:
    enum class Mode { login, register_ };

    static constexpr int minimumPasswordLength = 8;

    explicit AuthPageController(QObject* parent = nullptr);
    explicit AuthPageController(std::shared_ptr<AuthService> auth, QObject* parent = nullptr);
    ~AuthPageController() override;

    int entryId() const { return m_entryId; }
    void setEntryId(int id);
    Mode mode() const { return m_mode; }
    bool registerMode() const { return m_mode == Mode::register_; }
    QString email() const { return m_email; }
    void setEmail(const QString& email);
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
    // What the error box shows, in the current language.
    QString errorText() const;
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }
    QString confirmError() const { return m_confirmError; }

    // Runs the field rules of the current mode and publishes their messages.
    bool validate();

    Q_INVOKABLE void submit();
    Q_INVOKABLE void forgotPassword();
    Q_INVOKABLE void toggleMode();
    Q_INVOKABLE void openTerms();
    Q_INVOKABLE void openPrivacy();

    QCoro::Task<void> runSubmit();

Q_SIGNALS:
    void entryIdChanged();
    void modeChanged();
    void emailChanged();
    void passwordChanged();
    void confirmPasswordChanged();
    void obscuringChanged();
    void busyChanged();
    void errorChanged();
    void validationChanged();

private:
    void setBusy(bool busy);
    void setError(const QString& key, const QString& text = {});
    void openLegalPage(const QString& path, const char* failureKey);

    std::shared_ptr<AuthService> m_auth;
    int m_entryId = 0;
    Mode m_mode = Mode::login;
    QString m_email;
    QString m_password;
    QString m_confirm;
    bool m_passwordObscured = true;
    bool m_confirmObscured = true;
    bool m_busy = false;
    QString m_errorKey;
    QString m_errorText;
    QString m_emailError;
    QString m_passwordError;
    QString m_confirmError;
};
