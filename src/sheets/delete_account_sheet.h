#pragma once

#include "sheets/sheet_controller.h"

#include <functional>
#include <memory>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

class SecurityService;

// Deleting the account for good: the password, a confirming dialog, the backend's deletion, then the
// local teardown in this order: the user's cached AI model level, the session (the tunnel stops, the
// stored token goes), and the sign-in screen alone. The device secret, the language and the other
// preferences stay.
class DeleteAccountSheetController : public SheetController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString password MEMBER m_password NOTIFY passwordChanged)

public:
    using ClearCachedLevel = std::function<void()>;

    explicit DeleteAccountSheetController(QObject* parent = nullptr);
    DeleteAccountSheetController(std::shared_ptr<SecurityService> service, ClearCachedLevel clearCachedLevel,
                                 QObject* parent = nullptr);
    ~DeleteAccountSheetController() override;

    void setPassword(const QString& password);

    Q_INVOKABLE void submit();
    QCoro::Task<> runSubmit();
    // After the backend deleted the account.
    QCoro::Task<> tearDown();

Q_SIGNALS:
    void passwordChanged();

protected:
    void closed() override;

private:
    std::shared_ptr<SecurityService> m_service;
    ClearCachedLevel m_clearCachedLevel;
    QString m_password;
    bool m_asking = false;
};
