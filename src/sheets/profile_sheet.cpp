/*
 * Backs the profile sheet: the signed-in user's name and email, rows that open other views through
 * the Navigator, account deletion and sign-out. open marks the sheet open and fetches the account
 * record once per opening. The record is used only to learn whether the user is a test user, which
 * unlocks the tweaks row. Each action is ignored while the sheet is not open.
 */
#include "sheets/profile_sheet.h"

#include "base/async.h"
#include "base/logging.h"
#include "navigation/navigator.h"
#include "navigation/routes.h"
#include "services/account_service.h"
#include "services/auth_service.h"
#include "services/session.h"

#include <QPointer>

ProfileSheetController::ProfileSheetController(QObject* parent)
    : ProfileSheetController(
          []() -> QCoro::Task<AccountInfo> { co_return co_await AccountService().fetchMe(); }, parent)
{}

ProfileSheetController::ProfileSheetController(FetchMe fetchMe, QObject* parent)
    : QObject(parent)
    , m_fetchMe(std::move(fetchMe))
{}

ProfileSheetController::~ProfileSheetController() = default;

void ProfileSheetController::setEntryId(int id)
{
    if (m_entryId == id)
        return;
    m_entryId = id;
    Q_EMIT entryIdChanged();
}

QString ProfileSheetController::displayName() const
{
    // Falls back to the translated generic account label when no display name is known.
    return AuthService::currentUserDisplayName().value_or(qtTrId("profileAccount"));
}

QString ProfileSheetController::email() const
{
    return AuthService::currentUserEmail().value_or(QString());
}

void ProfileSheetController::open()
{
    if (m_open)
        return;
    m_open = true;
    startDetached(loadAccount(), QStringLiteral("profile sheet account"));
}

void ProfileSheetController::close()
{
    m_open = false;
}

QCoro::Task<> ProfileSheetController::loadAccount()
{
    QPointer<ProfileSheetController> self(this);
    try {
        const AccountInfo info = co_await m_fetchMe();
        // A reply that arrives after close or destruction is dropped.
        if (!self || !m_open)
            co_return;
        // The signal is emitted only on an actual change.
        if (m_isTestUser != info.isTestUser) {
            m_isTestUser = info.isTestUser;
            Q_EMIT isTestUserChanged();
        }
    } catch (const std::exception&) {
        // Without the record the tweaks row stays hidden; nothing to tell the user.
    }
}

// Unknown actions map to an empty string, which openRow treats as nothing to open. Only
// helpSupport is reported as a page; every other action opens as a sheet.
QString ProfileSheetController::viewFor(const QString& action, bool* asPage)
{
    // Built once, on the first call, as a function-local static.
    static const QHash<QString, QString> views{
        {QStringLiteral("devices"), Route::DevicesSheet},
        {QStringLiteral("security"), Route::SecuritySheet},
        {QStringLiteral("notifications"), Route::NotificationSettingsSheet},
        {QStringLiteral("language"), Route::LanguageSheet},
        {QStringLiteral("helpSupport"), Route::HelpSupportPage},
        {QStringLiteral("tweaks"), Route::TweaksSheet},
        {QStringLiteral("about"), Route::AboutSheet},
    };
    if (asPage)
        *asPage = action == QLatin1String("helpSupport");
    return views.value(action);
}

void ProfileSheetController::openRow(const QString& action)
{
    // The tweaks row is refused for users who are not test users, and stays refused until the
    // account record has loaded.
    if (!m_open || (action == QLatin1String("tweaks") && !m_isTestUser))
        return;
    bool asPage = false;
    const QString view = viewFor(action, &asPage);
    if (view.isEmpty())
        return;
    // A view this build does not have yet opens nothing rather than an empty layer.
    if (Navigator::sourceFor(view).isEmpty()) {
        qCWarning(lcDebug).noquote() << QStringLiteral("profile: no view %1 in this build").arg(view);
        return;
    }
    Navigator::instance()->push(view, {}, asPage ? Navigator::Kind::Page : Navigator::Kind::Sheet);
}

void ProfileSheetController::openDeleteAccount()
{
    if (m_open)
        Navigator::instance()->push(Route::DeleteAccountSheet, {}, Navigator::Kind::Sheet);
}

void ProfileSheetController::signOut()
{
    if (!m_open || m_signingOut)
        return;
    // Set before the session ends so repeated presses start only one sign-out.
    m_signingOut = true;
    // No backend call and no question: the token goes and the sign-in screen is shown alone.
    startDetached(Session::instance().end(Session::EndReason::SignedOut, {}, m_entryId),
                  QStringLiteral("sign out"));
}
