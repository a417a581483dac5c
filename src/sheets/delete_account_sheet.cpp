/*
 * Runs account deletion as a coroutine. submit starts runSubmit detached. runSubmit checks the
 * password, waits on a confirm dialog pushed through the Navigator, calls the security service's
 * deleteAccount and, on success, runs tearDown. m_asking covers the dialog wait and the sheet's
 * busy flag covers the backend call, so presses during either are ignored. After each await,
 * stillOpen on a QPointer to the controller decides whether the coroutine may go on touching
 * members.
 */
#include "sheets/delete_account_sheet.h"

#include "base/async.h"
#include "base/logging.h"
#include "navigation/navigator.h"
#include "navigation/routes.h"
#include "services/ai_model_service.h"
#include "services/security_service.h"
#include "services/session.h"

// The default wiring makes its own SecurityService and clears the cached level through a temporary
// AiModelService.
DeleteAccountSheetController::DeleteAccountSheetController(QObject* parent)
    : DeleteAccountSheetController(
          std::make_shared<SecurityService>(), [] { AiModelService().clearCachedLevel(); }, parent)
{}

DeleteAccountSheetController::DeleteAccountSheetController(std::shared_ptr<SecurityService> service,
                                                           ClearCachedLevel clearCachedLevel, QObject* parent)
    : SheetController(parent)
    , m_service(std::move(service))
    , m_clearCachedLevel(std::move(clearCachedLevel))
{}

DeleteAccountSheetController::~DeleteAccountSheetController() = default;

void DeleteAccountSheetController::setPassword(const QString& password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
}

void DeleteAccountSheetController::closed()
{
    setPassword({});
}

void DeleteAccountSheetController::submit()
{
    // The same checks are repeated at the top of runSubmit, since runSubmit is public and can also
    // be awaited directly.
    if (isOpen() && !busy() && !m_asking)
        startDetached(runSubmit(), QStringLiteral("delete account"));
}

QCoro::Task<> DeleteAccountSheetController::runSubmit()
{
    if (busy() || m_asking)
        co_return;
    // Not trimmed: any text goes on, and the backend's answer decides.
    if (m_password.isEmpty()) {
        setErrorText(qtTrId("deleteAccountEnterPassword"));
        co_return;
    }
    QPointer<DeleteAccountSheetController> self(this);
    // Copied into a local before the first await so the service stays alive through the call even
    // if the controller is destroyed.
    const std::shared_ptr<SecurityService> service = m_service;
    m_asking = true;
    const QVariantMap dialog{{QStringLiteral("namePrefix"), QStringLiteral("delete_confirm")},
                             {QStringLiteral("title"), qtTrId("deleteAccountConfirmTitle")},
                             {QStringLiteral("text"), qtTrId("deleteAccountConfirmBody")},
                             {QStringLiteral("confirmText"), qtTrId("deleteAccountConfirmButton")}};
    const QVariant confirmed =
        co_await Navigator::instance()->pushAndWait(Route::ConfirmDialog, dialog, Navigator::Kind::Dialog);
    // Stops before touching any member when the sheet closed or was destroyed while the dialog was
    // up.
    if (!stillOpen(self))
        co_return;
    m_asking = false;
    if (!confirmed.toBool())
        co_return;

    // busy is not cleared after a successful deletion: the session end replaces the screen.
    setBusy(true);
    setErrorText({});
    try {
        co_await service->deleteAccount(m_password);
    } catch (const std::exception& e) {
        if (!stillOpen(self))
            co_return;
        // The password stays in the field for another try.
        setErrorText(SecurityService::messageOr(e, qtTrId("deleteAccountFailed")));
        setBusy(false);
        co_return;
    }
    if (!stillOpen(self))
        co_return;
    co_await tearDown();
}

QCoro::Task<> DeleteAccountSheetController::tearDown()
{
    try {
        // An empty function skips this step, and a throw is only logged, so the session still
        // ends.
        if (m_clearCachedLevel)
            m_clearCachedLevel();
    } catch (const std::exception& e) {
        qCWarning(lcAiModel).noquote()
            << QStringLiteral("[ai-model] removing the cached level failed: %1").arg(::errorText(e));
    }
    // Stops the tunnel, deletes the stored token and shows the sign-in screen alone.
    co_await Session::instance().end(Session::EndReason::AccountDeleted);
}
