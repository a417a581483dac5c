#pragma once

#include <QObject>
#include <QQmlEngine>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

#include <functional>

struct AccountInfo;

// The profile sheet: who is signed in, the rows to the account and settings sheets, sign-out and
// the way to deleting the account. The developer tweaks row shows only for test users, as the
// backend's account record says each time the sheet opens.
class ProfileSheetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int entryId READ entryId WRITE setEntryId NOTIFY entryIdChanged)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(bool isTestUser READ isTestUser NOTIFY isTestUserChanged)

public:
    using FetchMe = std::function<QCoro::Task<AccountInfo>()>;

    explicit ProfileSheetController(QObject* parent = nullptr);
    explicit ProfileSheetController(FetchMe fetchMe, QObject* parent = nullptr);
    ~ProfileSheetController() override;

    int entryId() const { return m_entryId; }
    void setEntryId(int id);
    // The part of the address before "@", first letter upper-cased; "Account" when there is none.
    QString displayName() const;
    QString email() const;
    bool isTestUser() const { return m_isTestUser; }

    // The view calls these as it appears and goes.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // A menu row: "devices", "security", "notifications", "language", "helpSupport", "tweaks", "about".
    Q_INVOKABLE void openRow(const QString& action);
    Q_INVOKABLE void openDeleteAccount();
    Q_INVOKABLE void signOut();

    // The view a row opens, and how; empty for an unknown action.
    static QString viewFor(const QString& action, bool* asPage = nullptr);

    QCoro::Task<> loadAccount();

Q_SIGNALS:
    void entryIdChanged();
    void isTestUserChanged();

private:
    FetchMe m_fetchMe;
    int m_entryId = 0;
    bool m_open = false;
    bool m_isTestUser = false;
    bool m_signingOut = false;
};
