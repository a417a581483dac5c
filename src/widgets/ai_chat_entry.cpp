/*
 * Reads the AI server's state for the home screen's chat entry and reserves a server on request.
 * runRefresh maps the outcome of an IRC config fetch to a State. runReserve posts a droplet
 * request and then awaits runRefresh. openChat acts only on Ready. Both tasks set m_busy, and
 * refresh and reserve check it before starting either one.
 */
#include "widgets/ai_chat_entry.h"

#include "base/async.h"
#include "base/logging.h"
#include "navigation/navigator.h"
#include "services/ai_status_exception.h"
#include "services/app_state.h"
#include "services/irc_config_service.h"

#include <QPointer>

AiChatEntryController::AiChatEntryController(QObject* parent)
    : AiChatEntryController(HTTPClient(), parent)
{}

AiChatEntryController::AiChatEntryController(HTTPClient client, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
{}

void AiChatEntryController::setState(State state)
{
    m_state = state;
    Q_EMIT stateChanged();
}

HttpHeaders AiChatEntryController::headers() const
{
    HttpHeaders h;
    h.insert(QStringLiteral("Authorization"),
             QStringLiteral("Bearer ") + AppState::instance().authToken.value_or(QString()));
    return h;
}

void AiChatEntryController::refresh()
{
    if (!m_busy)
        startDetached(runRefresh(), QStringLiteral("[ai] chat entry status"));
}

QCoro::Task<> AiChatEntryController::runRefresh()
{
    QPointer<AiChatEntryController> self(this);
    // Set and announced before the first wait, so busy shows at once and refresh declines to start
    // a second run meanwhile.
    m_busy = true;
    Q_EMIT stateChanged();
    // Stays Unavailable for any error, and for an exception status other than missing or
    // provisioning.
    State next = Unavailable;
    try {
        IrcConfigService service(m_client);
        co_await service.fetchConfig(AppState::instance().authToken.value_or(QString()));
        // Ready only when the fetch returns without throwing; the fetched config itself is not
        // used here.
        next = Ready;
    } catch (const AiStatusException& e) {
        if (e.status == QLatin1String("missing"))
            next = Missing;
        else if (e.status == QLatin1String("provisioning"))
            next = Provisioning;
    } catch (const std::exception& e) {
        qCWarning(lcAi).noquote() << QStringLiteral("[ai] getStatus error: %1").arg(errorText(e));
    }
    // The controller may have been destroyed during the wait; then no member is touched.
    if (!self)
        co_return;
    m_busy = false;
    setState(next);
}

void AiChatEntryController::reserve()
{
    if (!m_busy)
        startDetached(runReserve(), QStringLiteral("[ai] chat entry reserve"));
}

QCoro::Task<> AiChatEntryController::runReserve()
{
    QPointer<AiChatEntryController> self(this);
    m_busy = true;
    m_reserveFailed = false;
    Q_EMIT stateChanged();
    qCInfo(lcAi).noquote() << "[ai] createDroplet";
    bool failed = false;
    try {
        const ApiResponse reply =
            co_await m_client.post(QStringLiteral("/api/v1/ai/droplets"), QByteArray(), headers());
        failed = !reply.isSuccess();
    } catch (const std::exception& e) {
        qCWarning(lcAi).noquote() << QStringLiteral("[ai] createDroplet error: %1").arg(errorText(e));
        failed = true;
    }
    if (!self)
        co_return;
    m_busy = false;
    // Kept through the refresh that follows, which never resets it.
    m_reserveFailed = failed;
    co_await runRefresh();
}

void AiChatEntryController::openChat()
{
    if (m_state == Ready)
        Navigator::instance()->push(QStringLiteral("ChatPage"));
}
