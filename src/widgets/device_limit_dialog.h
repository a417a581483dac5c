#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

// The dialog shown when connecting fails because every device slot of the account is taken. Its one
// action starts over with a new account: the sign-in token goes, and the sign-in screen becomes the
// only page. Freeing a slot has to happen on another device, so that option is information only.
class DeviceLimitDialogController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int entryId READ entryId WRITE setEntryId NOTIFY entryIdChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit DeviceLimitDialogController(QObject* parent = nullptr);

    int entryId() const { return m_entryId; }
    void setEntryId(int id);
    bool busy() const { return m_busy; }

    // The first option. A second tap while the first one runs does nothing.
    Q_INVOKABLE void createNewAccount();
    // The close button; ignored while busy.
    Q_INVOKABLE void dismiss();

    // The new-account path itself, for callers that wait for it.
    QCoro::Task<> startNewAccount();

Q_SIGNALS:
    void entryIdChanged();
    void busyChanged();

private:
    void setBusy(bool busy);

    int m_entryId = 0;
    bool m_busy = false;
};
