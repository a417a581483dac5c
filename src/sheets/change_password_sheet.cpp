/*
 * Backs the change-password sheet. The view pushes the three fields; submit validates them and
 * calls the security service, and a success closes the sheet's navigator entry and invalidates the
 * session. Busy state, error text and the open check come from SheetController. The submit
 * coroutine holds a QPointer and its own copy of the service pointer, so it can check that the
 * sheet is still open after awaiting.
 */
#include "sheets/change_password_sheet.h"

#include "base/async.h"
#include "navigation/navigator.h"
#include "services/security_service.h"
#include "services/session_manager.h"

ChangePasswordSheetController::ChangePasswordSheetController(QObject* parent)
    : ChangePasswordSheetController(std::make_shared<SecurityService>(), parent)
{}

ChangePasswordSheetController::ChangePasswordSheetController(std::shared_ptr<SecurityService> service,
                                                             QObject* parent)
    : SheetController(parent)
    , m_service(std::move(service))
{}

ChangePasswordSheetController::~ChangePasswordSheetController() = default;

void ChangePasswordSheetController::setEntryId(int id)
{
    // No signal when the id is unchanged.
    if (m_entryId == id)
        return;
    m_entryId = id;
    Q_EMIT entryIdChanged();
}

void ChangePasswordSheetController::setFields(const QString& current, const QString& newPassword,
                                              const QString& confirm)
{
    m_current = current;
    m_new = newPassword;
    m_confirm = confirm;
    Q_EMIT fieldsChanged();
}

void ChangePasswordSheetController::closed()
{
    // Clearing on close keeps a reopened sheet from showing the old passwords.
    setFields({}, {}, {});
}

bool ChangePasswordSheetController::validate()
{
    // Lengths in UTF-16 units; exact, case-sensitive comparisons; nothing trimmed.
    m_currentError = m_current.isEmpty() ? qtTrId("changePasswordRequired") : QString();
    // Example: "abc1234" (7 units) fails the length check; an 8-character new password equal to
    // the current one gets the must-differ message instead.
    if (m_new.size() < minimumLength)
        m_newError = qtTrId("changePasswordAtLeast8");
    else if (m_new == m_current)
        m_newError = qtTrId("changePasswordMustDiffer");
    else
        m_newError.clear();
    // Compared with the new password even when that one is invalid; an empty confirmation matches
    // an empty new password.
    m_confirmError = m_confirm != m_new ? qtTrId("authPasswordsMismatch") : QString();
    Q_EMIT validationChanged();
    return m_currentError.isEmpty() && m_newError.isEmpty() && m_confirmError.isEmpty();
}

void ChangePasswordSheetController::submit()
{
    // Busy is checked here and again in runSubmit, which also validates before starting.
    if (isOpen() && !busy())
        startDetached(runSubmit(), QStringLiteral("change password"));
}

QCoro::Task<> ChangePasswordSheetController::runSubmit()
{
    if (busy() || !validate())
        co_return;
    QPointer<ChangePasswordSheetController> self(this);
    // Copied because the controller may be gone once the call resumes.
    const std::shared_ptr<SecurityService> service = m_service;
    // Captured before the await, so the entry closed is the one open at submit time.
    const int entry = m_entryId;
    setBusy(true);
    setErrorText({});
    try {
        co_await service->changePassword(m_current, m_new);
    } catch (const std::exception& e) {
        if (!stillOpen(self))
            co_return;
        setErrorText(SecurityService::messageOr(e, qtTrId("changePasswordUpdateFailed")));
        // Busy is cleared only on failure; on success the entry is closed instead.
        setBusy(false);
        co_return;
    }
    if (!stillOpen(self))
        co_return;
    // Every session of the account ended with the old password, this one too: leave as an
    // invalidation does, through the start-up verification screen to the sign-in screen.
    Navigator::instance()->close(entry);
    // The controller may already be destroyed by the close, so this goes through the singleton and
    // not through self.
    co_await SessionManager::instance().invalidateSession();
}
