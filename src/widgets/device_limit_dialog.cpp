#include "widgets/device_limit_dialog.h"

#include "base/async.h"
#include "base/logging.h"
#include "navigation/navigator.h"
#include "services/app_state.h"
#include "services/auth_service.h"

#include <QPointer>

DeviceLimitDialogController::DeviceLimitDialogController(QObject* parent)
    : QObject(parent)
{}

void DeviceLimitDialogController::setEntryId(int id)
{
    if (m_entryId == id)
        return;
    m_entryId = id;
    Q_EMIT entryIdChanged();
}

void DeviceLimitDialogController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void DeviceLimitDialogController::createNewAccount()
{
    if (m_busy)
        return;
    startDetached(startNewAccount(), QStringLiteral("device-limit new account"));
}

void DeviceLimitDialogController::dismiss()
{
    if (m_busy)
        return;
    Navigator::instance()->close(m_entryId);
}

QCoro::Task<> DeviceLimitDialogController::startNewAccount()
{
    if (m_busy)
        co_return;
    // Set before the first wait: a second tap arriving meanwhile sees it.
    setBusy(true);
    QPointer<DeviceLimitDialogController> self(this);
    const int entryId = m_entryId;
    try {
        co_await AuthService().clearToken();
    } catch (const std::exception& e) {
        // The store could not delete it; the next sign-in overwrites it. The session still ends here.
        qCWarning(lcAuth).noquote() << "[auth] clearing the stored token failed:" << e.what();
    }
    AppState::instance().authToken.reset();
    if (!self || !Navigator::instance()->contains(entryId))
        co_return;
    Navigator::instance()->replaceAll(QStringLiteral("AuthPage"));
    // The dialog is gone with the stack; `self` with it.
}

QCoro::Task<> showDeviceLimitDialog()
{
    co_await Navigator::instance()->pushAndWait(QStringLiteral("DeviceLimitDialog"), {},
                                                Navigator::Kind::Dialog);
}
