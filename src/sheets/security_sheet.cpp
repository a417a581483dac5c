/*
 * Drives the security sheet's two-factor status on top of SheetController's open and error state.
 * opened() starts load(), which sets the loading flag, asks the service, and stores the answer
 * only if the sheet is still open. openTwoFactor() pushes the two-factor sheet and waits for it to
 * close. While it waits, m_twoFactorOpen blocks a second push, and once it closes the status is
 * loaded again.
 */
#include "sheets/security_sheet.h"

#include "base/async.h"
#include "navigation/navigator.h"
#include "navigation/routes.h"
#include "services/security_service.h"

SecuritySheetController::SecuritySheetController(QObject* parent)
    : SecuritySheetController(std::make_shared<SecurityService>(), parent)
{}

SecuritySheetController::SecuritySheetController(std::shared_ptr<SecurityService> service, QObject* parent)
    : SheetController(parent)
    , m_service(std::move(service))
{}

SecuritySheetController::~SecuritySheetController() = default;

SecuritySheetController::TwoFactorState SecuritySheetController::twoFactorState() const
{
    // m_enabled stays empty until some load succeeds, so the state reads Unknown until then.
    if (!m_enabled)
        return Unknown;
    return *m_enabled ? On : Off;
}

void SecuritySheetController::opened()
{
    startDetached(load(), QStringLiteral("security sheet status"));
}

QCoro::Task<> SecuritySheetController::load()
{
    QPointer<SecuritySheetController> self(this);
    // The service pointer is copied into the coroutine frame so the service stays alive across the
    // wait even if this controller is destroyed meanwhile.
    const std::shared_ptr<SecurityService> service = m_service;
    m_loading = true;
    Q_EMIT statusChanged();
    setErrorText({});
    QString error;
    std::optional<bool> enabled;
    try {
        enabled = co_await service->twoFactorStatus();
    } catch (const std::exception& e) {
        error = SecurityService::messageOr(e, qtTrId("securityLoad2faFailed"));
    }
    if (!stillOpen(self))
        co_return;
    // A failed load leaves `enabled` empty, so the last known status is kept rather than falling
    // back to Unknown.
    if (enabled)
        m_enabled = enabled;
    m_loading = false;
    setErrorText(error);
    Q_EMIT statusChanged();
}

void SecuritySheetController::openTwoFactor()
{
    if (!isOpen() || m_loading || m_twoFactorOpen)
        return;
    startDetached(runTwoFactor(), QStringLiteral("security sheet two-factor"));
}

QCoro::Task<> SecuritySheetController::runTwoFactor()
{
    QPointer<SecuritySheetController> self(this);
    m_twoFactorOpen = true;
    // Built before the wait: g++ 12 cannot keep a braced list across a co_await.
    const QVariantMap properties{{QStringLiteral("twoFactorOn"), m_enabled.value_or(false)}};
    co_await Navigator::instance()->pushAndWait(Route::TwoFactorSheet, properties, Navigator::Kind::Sheet);
    // If the sheet was closed or destroyed while the two-factor sheet was up, nothing is reloaded.
    if (!stillOpen(self))
        co_return;
    m_twoFactorOpen = false;
    co_await load();
}

void SecuritySheetController::openChangePassword()
{
    if (isOpen())
        Navigator::instance()->push(Route::ChangePasswordSheet, {}, Navigator::Kind::Sheet);
}
