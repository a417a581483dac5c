#pragma once

#include "sheets/sheet_controller.h"

#include <memory>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

class SecurityService;

// The security sheet: whether two-factor sign-in is on, and the ways to the two-factor and
// change-password sheets. The status is loaded as the sheet opens and again each time the two-factor
// sheet closes while this one is still open.
class SecuritySheetController : public SheetController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    // Unknown until a load succeeds; a failed load keeps the last one.
    Q_PROPERTY(TwoFactorState twoFactorState READ twoFactorState NOTIFY statusChanged)

public:
    enum TwoFactorState { Unknown, On, Off };
    Q_ENUM(TwoFactorState)

    explicit SecuritySheetController(QObject* parent = nullptr);
    explicit SecuritySheetController(std::shared_ptr<SecurityService> service, QObject* parent = nullptr);
    ~SecuritySheetController() override;

    bool loading() const { return m_loading; }
    TwoFactorState twoFactorState() const;

    Q_INVOKABLE void openTwoFactor();
    Q_INVOKABLE void openChangePassword();

    QCoro::Task<> load();
    QCoro::Task<> runTwoFactor();

Q_SIGNALS:
    void statusChanged();

protected:
    void opened() override;

private:
    std::shared_ptr<SecurityService> m_service;
    bool m_loading = true;
    std::optional<bool> m_enabled;
    bool m_twoFactorOpen = false;
};
