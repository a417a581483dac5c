#pragma once

#include <memory>
#include <QCoroFwd>
#include <QObject>
#include <QQmlEngine>

class AuthService;

// Completes a sign-in that the backend answered with "totp_required", with the authenticator's code.
class TwoFactorLoginPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int entryId READ entryId WRITE setEntryId NOTIFY entryIdChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    // Digits only, at most six.
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The error under the code: a catalogue id (errorKey) or, when that is empty, the backend's own
    // text (errorText is the shown text either way).
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY errorChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)

public:
    explicit TwoFactorLoginPageController(QObject* parent = nullptr);
    explicit TwoFactorLoginPageController(std::shared_ptr<AuthService> auth, QObject* parent = nullptr);
    ~TwoFactorLoginPageController() override;

    int entryId() const { return m_entryId; }
    void setEntryId(int id);
    QString email() const { return m_email; }
    void setEmail(const QString& email);
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    QString code() const { return m_code; }
    void setCode(const QString& text);
    bool busy() const { return m_busy; }
    QString errorKey() const { return m_errorKey; }
    QString errorText() const;

    // The catalogue id shown for a refused sign-in (the generic sentence for an unknown message).
    static QString keyForMessage(const QString& message);

    Q_INVOKABLE void submit();
    Q_INVOKABLE void back();
    QCoro::Task<void> runSubmit();

Q_SIGNALS:
    void entryIdChanged();
    void emailChanged();
    void passwordChanged();
    void codeChanged();
    void busyChanged();
    void errorChanged();

private:
    void setBusy(bool busy);
    void setError(const QString& key, const QString& text = {});

    std::shared_ptr<AuthService> m_auth;
    int m_entryId = 0;
    QString m_email;
    QString m_password;
    QString m_code;
    bool m_busy = false;
    QString m_errorKey;
    QString m_errorText;
};
