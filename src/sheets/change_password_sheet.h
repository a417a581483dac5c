#pragma once

#include "sheets/sheet_controller.h"

#include <memory>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

class SecurityService;

// The change-password sheet: current, new and confirmation fields, checked when the button is
// pressed. A changed password ends the session everywhere, this one included: the sheet closes and
// the session ends as an invalidation does, so the user signs in again with the new password.
class ChangePasswordSheetController : public SheetController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int entryId READ entryId WRITE setEntryId NOTIFY entryIdChanged)
    Q_PROPERTY(QString currentPassword MEMBER m_current NOTIFY fieldsChanged)
    Q_PROPERTY(QString newPassword MEMBER m_new NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmPassword MEMBER m_confirm NOTIFY fieldsChanged)
    // The message under each field; empty when it passed.
    Q_PROPERTY(QString currentError READ currentError NOTIFY validationChanged)
    Q_PROPERTY(QString newError READ newError NOTIFY validationChanged)
    Q_PROPERTY(QString confirmError READ confirmError NOTIFY validationChanged)

public:
    static constexpr int minimumLength = 8;

    explicit ChangePasswordSheetController(QObject* parent = nullptr);
    ChangePasswordSheetController(std::shared_ptr<SecurityService> service, QObject* parent = nullptr);
    ~ChangePasswordSheetController() override;

    int entryId() const { return m_entryId; }
    void setEntryId(int id);
    QString currentError() const { return m_currentError; }
    QString newError() const { return m_newError; }
    QString confirmError() const { return m_confirmError; }
    void setFields(const QString& current, const QString& newPassword, const QString& confirm);

    // True when every field passes; sets the messages under the fields.
    bool validate();

    Q_INVOKABLE void submit();
    QCoro::Task<> runSubmit();

Q_SIGNALS:
    void entryIdChanged();
    void fieldsChanged();
    void validationChanged();

protected:
    void closed() override;

private:
    std::shared_ptr<SecurityService> m_service;
    int m_entryId = 0;
    QString m_current;
    QString m_new;
    QString m_confirm;
    QString m_currentError;
    QString m_newError;
    QString m_confirmError;
};
