#include "widgets/device_limit_dialog.h"

#include "base/async.h"
#include "navigation/navigator.h"
#include "services/session.h"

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
    // The sign-in screen replaces every page, this dialog included.
    co_await Session::instance().end(Session::EndReason::NewAccount, {}, m_entryId);
}
