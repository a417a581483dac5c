/*
 * Drives the AI card: its status view, the provisioning progress bar, the weekly usage chart, and
 * the reserve, restart and delete actions. Each async flow is a static coroutine that takes the
 * card, the shared dependencies and the epoch at its start. After each wait it checks
 * current(self, epoch) before touching the card. setShown bumps the epoch, so flows from an
 * earlier showing carry an old one. The status is polled only while the backend is provisioning,
 * and a second timer re-emits progressChanged so the bar advances between polls.
 */
#include "widgets/ai_card.h"

#include "base/async.h"
#include "base/build_settings.h"
#include "base/clock.h"
#include "base/logging.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "navigation/routes.h"
#include "services/ai_model_service.h"
#include "services/error_code.h"

#include <cmath>
#include <QPointer>

AiCardDependencies AiCardDependencies::standard()
{
    AiCardDependencies d;
    d.getStatus = []() -> QCoro::Task<AiStatus> { co_return co_await AiService().getStatus(); };
    d.createDroplet = []() -> QCoro::Task<AiStatus> { co_return co_await AiService().createDroplet(); };
    d.deleteDroplet = []() -> QCoro::Task<> { co_await AiService().deleteDroplet(); };
    d.restartDroplet = []() -> QCoro::Task<> { co_await AiService().restartDroplet(); };
    d.getWeeklyUsage = []() -> QCoro::Task<std::optional<AiWeeklyUsage>> {
        co_return co_await AiService().getWeeklyUsage();
    };
    d.clearCachedLevel = [] { AiModelService().clearCachedLevel(); };
    d.pollMs = BuildSettings::current().aiStatusPollMs;
    return d;
}

AiCardController::AiCardController(QObject* parent)
    : AiCardController(AiCardDependencies::standard(), parent)
{}

AiCardController::AiCardController(AiCardDependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::make_shared<const AiCardDependencies>(std::move(dependencies)))
    , m_clock(m_deps->clock ? m_deps->clock : &Clock::system())
{
    m_poll.setInterval(m_deps->pollMs);
    m_tick.setInterval(m_deps->tickMs);
    connect(&m_poll, &QTimer::timeout, this,
            [this] { startDetached(pollOnce(), QStringLiteral("[ai] card status poll")); });
    connect(&m_tick, &QTimer::timeout, this, [this] {
        // The ticker only re-emits progress while provisioning; progress() reads the clock itself
        // on each call.
        if (m_status && m_status->status == AiBackendStatus::provisioning)
            Q_EMIT progressChanged();
    });
}

AiCardController::~AiCardController() = default;

void AiCardController::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Any flow started before this keeps the old epoch.
    ++m_epoch;
    stopTimers();
    if (shown) {
        // Afresh, as if the card had just been created.
        m_status.reset();
        m_usage.reset();
        m_usageLoading = m_reserving = m_restarting = m_deleting = false;
        m_provisioningStartedAt.reset();
        Q_EMIT statusChanged();
        Q_EMIT usageChanged();
        Q_EMIT busyChanged();
        startDetached(loadStatus(), QStringLiteral("[ai] card status"));
    }
    Q_EMIT shownChanged();
}

AiCardController::View AiCardController::view() const
{
    if (!m_status)
        return Loading;
    switch (m_status->status) {
    case AiBackendStatus::ready:
        return Ready;
    case AiBackendStatus::provisioning:
        return Provisioning;
    case AiBackendStatus::missing:
        return Missing;
    case AiBackendStatus::error:
        break;
    }
    // The error status maps to Unavailable, as does any value not handled in the switch.
    return Unavailable;
}

int AiCardController::progress() const
{
    if (!m_provisioningStartedAt)
        return 0;
    const qint64 elapsed = m_provisioningStartedAt->msecsTo(m_clock->now());
    // A start time at or after now gives 0.
    if (elapsed <= 0)
        return 0;
    // Grows linearly over fullProgressMs, is floored, then is capped at 99 so the bar never reads
    // done while still provisioning. With a quarter of fullProgressMs elapsed, it gives 25.
    const double percent = std::floor(double(elapsed) / double(AiCardDependencies::fullProgressMs) * 100.0);
    return int(std::clamp(percent, 0.0, 99.0));
}

int AiCardController::usedPercent() const
{
    // Rounded and clamped to 0–100; a fraction of 0.456 shows 46.
    return int(std::lround(std::clamp(usedFraction() * 100.0, 0.0, 100.0)));
}

QString AiCardController::costText() const
{
    if (!m_usage)
        return {};
    // Two decimals each: cost 3.5 against limit 20 gives "3.50 / 20.00".
    return QStringLiteral("%1 / %2").arg(QString::number(m_usage->cost, 'f', 2),
                                         QString::number(m_usage->weeklyLimit, 'f', 2));
}

double AiCardController::chartScale() const
{
    // The scale is the larger of the daily allowance (weekly limit / 7) and the highest day's
    // cost, so the allowance line and every bar fit. A limit of 14 with a 3.0 day gives 3.0.
    double top = m_usage && m_usage->weeklyLimit > 0 ? m_usage->weeklyLimit / 7.0 : 0.0;
    if (m_usage)
        for (double cost : m_usage->dailyCost)
            top = std::max(top, cost);
    return top;
}

QVariantList AiCardController::dailyShares() const
{
    QVariantList out;
    const double scale = chartScale();
    for (int day = 0; day < 7; ++day) {
        const double cost = m_usage ? m_usage->dailyCost[size_t(day)] : 0.0;
        // With scale 3.0, a 1.5 day gives 0.5; a zero or negative cost, or a zero scale, gives 0.
        out.append(scale > 0 && cost > 0 ? std::clamp(cost / scale, 0.0, 1.0) : 0.0);
    }
    return out;
}

double AiCardController::dailyAllowanceShare() const
{
    const double scale = chartScale();
    // With limit 14 and scale 3.0, the allowance line sits at 2 / 3.0 ≈ 0.667.
    return m_usage && scale > 0 && m_usage->weeklyLimit > 0 ? m_usage->weeklyLimit / 7.0 / scale : 0.0;
}

int AiCardController::todayIndex() const
{
    // Takes the UTC date, so Monday gives 0 and Sunday 6.
    return m_clock->now().toUTC().date().dayOfWeek() - 1;
}

void AiCardController::store(const AiStatus& status)
{
    m_status = status;
    trackProvisioning();
    Q_EMIT statusChanged();
    Q_EMIT progressChanged();
}

void AiCardController::trackProvisioning()
{
    if (m_status && m_status->status == AiBackendStatus::provisioning) {
        // The server's creation time wins. Without one, the first local sighting is kept across
        // polls, so progress does not restart at each poll.
        if (m_status->createdAt)
            m_provisioningStartedAt = m_status->createdAt;
        else if (!m_provisioningStartedAt)
            m_provisioningStartedAt = m_clock->now();
        // Started only if idle, so repeated polls do not restart its interval.
        if (!m_tick.isActive())
            m_tick.start();
    } else {
        // Any other status clears the start time, so a later provisioning is measured afresh.
        m_provisioningStartedAt.reset();
        m_tick.stop();
    }
}

void AiCardController::stopTimers()
{
    m_poll.stop();
    m_tick.stop();
}

void AiCardController::reload()
{
    if (m_shown)
        startDetached(loadStatus(), QStringLiteral("[ai] card status"));
}

QCoro::Task<> AiCardController::loadStatus()
{
    return statusFlow(this, m_deps, m_epoch);
}

QCoro::Task<> AiCardController::pollOnce()
{
    // Same flow as loadStatus; the poll timer uses this name.
    return statusFlow(this, m_deps, m_epoch);
}

QCoro::Task<> AiCardController::statusFlow(Self self, Deps deps, quint64 epoch)
{
    // getStatus failures are not caught here, and the stored status is left as it was.
    const AiStatus status = co_await deps->getStatus();
    if (current(self, epoch))
        co_await adoptFlow(self, deps, epoch, status);
}

QCoro::Task<> AiCardController::adoptFlow(Self self, Deps deps, quint64 epoch, AiStatus status)
{
    // store runs trackProvisioning, which starts or stops the ticker, before the poll is decided.
    self->store(status);
    // Polled while provisioning only; a running poll keeps its pace.
    if (status.status != AiBackendStatus::provisioning)
        self->m_poll.stop();
    else if (!self->m_poll.isActive())
        self->m_poll.start();
    // Usage is loaded on every ready status, including one returned by reserve.
    if (status.status == AiBackendStatus::ready)
        co_await usageFlow(self, deps, epoch);
}

QCoro::Task<> AiCardController::loadUsage()
{
    return usageFlow(this, m_deps, m_epoch);
}

QCoro::Task<> AiCardController::usageFlow(Self self, Deps deps, quint64 epoch)
{
    // If the epoch changes meanwhile, this flag is left set; setShown resets it on the next
    // showing.
    self->m_usageLoading = true;
    Q_EMIT self->usageChanged();
    const std::optional<AiWeeklyUsage> usage = co_await deps->getWeeklyUsage();
    if (!current(self, epoch))
        co_return;
    // An empty usage replaces the previous figures, so the cost text and the chart go empty.
    self->m_usage = usage;
    self->m_usageLoading = false;
    Q_EMIT self->usageChanged();
}

void AiCardController::reserve()
{
    if (m_shown && !m_reserving)
        startDetached(runReserve(), QStringLiteral("[ai] card reserve"));
}

QCoro::Task<> AiCardController::runReserve()
{
    return reserveFlow(this, m_deps, m_epoch);
}

QCoro::Task<> AiCardController::reserveFlow(Self self, Deps deps, quint64 epoch)
{
    self->m_reserving = true;
    Q_EMIT self->busyChanged();
    const AiStatus status = co_await deps->createDroplet();
    if (!current(self, epoch))
        co_return;
    self->m_reserving = false;
    Q_EMIT self->busyChanged();
    // An error status from creating is shown as a notice and not stored, so the previous view
    // stays.
    if (status.status == AiBackendStatus::error) {
        Notices::instance()->show(qtTrId("aiBackendReserveFailed"));
        co_return;
    }
    // Otherwise the status is adopted as if loaded, which starts polling when it is provisioning.
    co_await adoptFlow(self, deps, epoch, status);
}

void AiCardController::restart()
{
    if (m_shown && !m_restarting)
        startDetached(runRestart(), QStringLiteral("[ai] card restart"));
}

QCoro::Task<> AiCardController::runRestart()
{
    return restartFlow(this, m_deps, m_epoch);
}

QCoro::Task<> AiCardController::restartFlow(Self self, Deps deps, quint64 epoch)
{
    self->m_restarting = true;
    Q_EMIT self->busyChanged();
    QString failure;
    bool failed = false;
    try {
        co_await deps->restartDroplet();
    } catch (const std::exception& e) {
        failed = true;
        qCWarning(lcAi).noquote() << QStringLiteral("[ai] restart failed: %1").arg(errorText(e));
        // The log gets errorText and the notice gets userTextFor, the text meant for the user.
        failure = userTextFor(e);
    }
    // The notice belongs to the window, not the card: it shows even when the card went meanwhile.
    Notices::instance()->show(failed ? qtTrId("aiBackendRestartFailed").arg(failure)
                                     : qtTrId("aiBackendRestartingSnack"));
    // When the epoch changed, the busy flag is left for setShown to reset.
    if (!current(self, epoch))
        co_return;
    self->m_restarting = false;
    Q_EMIT self->busyChanged();
}

void AiCardController::askToDelete()
{
    // m_asking keeps a second dialog from opening while one is waiting.
    if (m_shown && !m_deleting && !m_asking)
        startDetached(runAskToDelete(), QStringLiteral("[ai] card delete"));
}

QCoro::Task<> AiCardController::runAskToDelete()
{
    return askDeleteFlow(this, m_deps, m_epoch);
}

QCoro::Task<> AiCardController::askDeleteFlow(Self self, Deps deps, quint64 epoch)
{
    self->m_asking = true;
    const QVariant confirmed =
        co_await Navigator::instance()->pushAndWait(Route::AiDeleteDialog, {}, Navigator::Kind::Dialog);
    // Only the card's existence is checked here, because m_asking must be cleared even after a
    // hide; setShown does not reset it.
    if (!self)
        co_return;
    self->m_asking = false;
    // Deletes only if confirmed and the card was not hidden or shown again while the dialog was
    // up.
    if (confirmed.toBool() && current(self, epoch) && !self->m_deleting)
        co_await deleteFlow(self, deps, epoch);
}

QCoro::Task<> AiCardController::runDelete()
{
    // Skips the confirmation dialog and deletes at once.
    return deleteFlow(this, m_deps, m_epoch);
}

QCoro::Task<> AiCardController::deleteFlow(Self self, Deps deps, quint64 epoch)
{
    self->m_deleting = true;
    Q_EMIT self->busyChanged();
    try {
        co_await deps->deleteDroplet();
        // The server is gone whether or not the card still is: its model level goes with it.
        if (deps->clearCachedLevel)
            deps->clearCachedLevel();
        if (!current(self, epoch))
            co_return;
        // The status is fetched again rather than assumed to be missing.
        const AiStatus status = co_await deps->getStatus();
        if (!current(self, epoch))
            co_return;
        // The poll timer and the ticker are left as they were.
        self->m_status = status;
        Q_EMIT self->statusChanged();
        Q_EMIT self->progressChanged();
    } catch (const std::exception& e) {
        qCWarning(lcAi).noquote() << QStringLiteral("[ai] delete failed: %1").arg(errorText(e));
        // The failure notice shows whatever the epoch now is.
        Notices::instance()->show(qtTrId("aiBackendDeleteFailed").arg(userTextFor(e)));
    }
    if (!current(self, epoch))
        co_return;
    self->m_deleting = false;
    Q_EMIT self->busyChanged();
}

void AiCardController::openChat()
{
    // Both navigation actions do nothing unless the status is ready.
    if (view() == Ready)
        Navigator::instance()->push(Route::ChatPage);
}

void AiCardController::openSmartTips()
{
    if (view() == Ready)
        Navigator::instance()->push(Route::SmartTipsPage);
}
