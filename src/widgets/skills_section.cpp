/*
 * Drives the skills section from four injected backend calls. Showing it resets all state and runs
 * a load that checks the AI backend, then fetches the catalog and the installed list; installs and
 * a timer-driven poll refresh the per-skill states afterwards. The waiting work runs in static
 * flows given the controller pointer, the dependencies and the epoch; after each wait,
 * current(self, epoch) decides whether the result still applies, and setShown bumps m_epoch on
 * every change. apply merges server states with locally pending installs and local refusals, and
 * lists and toVariant turn them into what QML shows.
 */
#include "widgets/skills_section.h"

#include "base/async.h"
#include "base/build_settings.h"
#include "base/clock.h"

#include <QPointer>
#include <QVariantMap>

// The production dependencies, each call going to a fresh SkillsService; the poll interval comes
// from the build settings.
SkillsSectionDependencies SkillsSectionDependencies::standard()
{
    SkillsSectionDependencies d;
    d.aiBackendStatus = []() -> QCoro::Task<AiBackendStatus> {
        co_return co_await SkillsService().aiBackendStatus();
    };
    d.fetchCatalog = []() -> QCoro::Task<SkillsCatalog> {
        co_return co_await SkillsService().fetchCatalog();
    };
    d.fetchInstalled = []() -> QCoro::Task<QList<InstalledSkill>> {
        co_return co_await SkillsService().fetchInstalled();
    };
    d.installSkill = [](QString skillId, QString installTarget) -> QCoro::Task<> {
        co_await SkillsService().installSkill(std::move(skillId), std::move(installTarget));
    };
    d.pollMs = BuildSettings::current().skillsPollMs;
    return d;
}

SkillsSectionController::SkillsSectionController(QObject* parent)
    : SkillsSectionController(SkillsSectionDependencies::standard(), parent)
{}

// The dependencies are held as one shared const object; with no injected clock the system clock is
// used.
SkillsSectionController::SkillsSectionController(SkillsSectionDependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::make_shared<const SkillsSectionDependencies>(std::move(dependencies)))
    , m_clock(m_deps->clock ? m_deps->clock : &Clock::system())
{
    m_poll.setInterval(m_deps->pollMs);
    // Each timer tick starts one detached poll; startPolling starts the timer, and pollOnce,
    // pollFlow and setShown stop it.
    connect(&m_poll, &QTimer::timeout, this,
            [this] { startDetached(pollOnce(), QStringLiteral("[skills] installed poll")); });
}

SkillsSectionController::~SkillsSectionController() = default;

void SkillsSectionController::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Hiding stops polling and bumps the epoch so flows in flight are ignored, while the last
    // content stays. Showing clears everything and emits first, so the view reads Loading before
    // the load begins.
    ++m_epoch;
    m_poll.stop();
    if (shown) {
        m_loading = true;
        m_status = AiBackendStatus::error;
        m_catalog.reset();
        m_loadFailed = false;
        m_states.clear();
        m_errors.clear();
        m_installFailed.clear();
        m_pending.clear();
        Q_EMIT contentChanged();
        startDetached(load(), QStringLiteral("[skills] load"));
    }
    Q_EMIT shownChanged();
}

SkillsSectionController::View SkillsSectionController::view() const
{
    // Checked in this order: loading first, then a provisioning backend, then any other backend
    // state that is not ready (a failed status check included), then a failed or missing catalog.
    if (m_loading)
        return Loading;
    if (m_status == AiBackendStatus::provisioning)
        return SettingUp;
    if (m_status != AiBackendStatus::ready)
        return ReserveFirst;
    if (m_loadFailed || !m_catalog)
        return LoadError;
    return Skills;
}

void SkillsSectionController::setQuery(const QString& text)
{
    if (text == m_query)
        return;
    m_query = text;
    Q_EMIT contentChanged();
}

SkillInstallState SkillsSectionController::stateFor(const QString& skillId) const
{
    const auto it = m_states.constFind(skillId);
    if (it == m_states.cend())
        return SkillInstallState::notInstalled;
    // Installing, and any value outside the three cases, ends up as installing after the switch.
    switch (*it) {
    case InstalledSkillStatus::installed:
        return SkillInstallState::installed;
    case InstalledSkillStatus::error:
        return SkillInstallState::error;
    case InstalledSkillStatus::installing:
        break;
    }
    return SkillInstallState::installing;
}

bool SkillsSectionController::matches(const Skill& skill, const QString& normalizedQuery)
{
    // The query arrives already trimmed and lower-cased; an empty one matches every skill.
    return normalizedQuery.isEmpty() || skill.name.toLower().contains(normalizedQuery) ||
           skill.description.toLower().contains(normalizedQuery);
}

SkillsSectionController::Lists
SkillsSectionController::buildLists(const SkillsCatalog& catalog,
                                    const std::function<SkillInstallState(QString)>& state,
                                    const QString& query)
{
    const QString q = query.trimmed().toLower();
    Lists out;
    QSet<QString> seen;
    // A skill is marked seen even when the query filters it out, so it never reappears in a later
    // list.
    const auto place = [&](const Skill& skill, QList<Skill>& into) {
        seen.insert(skill.skillId);
        if (matches(skill, q))
            into.append(skill);
    };
    // Installed skills come first, taken from featured and then all; the remaining featured ones
    // follow, then the rest. Example: an installed skill in both featured and all appears once,
    // under installed; an uninstalled one in both appears under featured only.
    for (const QList<Skill>* source : {&catalog.featured, &catalog.all})
        for (const Skill& skill : *source)
            if (!seen.contains(skill.skillId) && state(skill.skillId) == SkillInstallState::installed)
                place(skill, out.installed);
    for (const Skill& skill : catalog.featured)
        if (!seen.contains(skill.skillId))
            place(skill, out.featured);
    for (const Skill& skill : catalog.all)
        if (!seen.contains(skill.skillId))
            place(skill, out.all);
    return out;
}

SkillsSectionController::Lists SkillsSectionController::lists() const
{
    // Only the Skills view has lists, and that view implies m_catalog is set.
    if (view() != Skills)
        return {};
    return buildLists(
        *m_catalog, [this](const QString& id) { return stateFor(id); }, m_query);
}

// toVariant turns a SkillInstallState into a CardState through its integer value, which relies on
// these pairs being equal.
static_assert(int(SkillInstallState::notInstalled) == SkillsSectionController::NotInstalled &&
              int(SkillInstallState::installing) == SkillsSectionController::Installing &&
              int(SkillInstallState::installed) == SkillsSectionController::Installed &&
              int(SkillInstallState::error) == SkillsSectionController::InstallError);

QVariantList SkillsSectionController::toVariant(const QList<Skill>& skills) const
{
    QVariantList out;
    for (const Skill& skill : skills) {
        const SkillInstallState state = stateFor(skill.skillId);
        QString errorText;
        // A refused install call shows the translated generic text; otherwise the server's last
        // error is shown, empty when it gave none.
        if (state == SkillInstallState::error)
            errorText = m_installFailed.contains(skill.skillId) ? qtTrId("skillsInstallFailed")
                                                                : m_errors.value(skill.skillId);
        out.append(QVariantMap{{QStringLiteral("skillId"), skill.skillId},
                               {QStringLiteral("name"), skill.name},
                               {QStringLiteral("description"), skill.description},
                               {QStringLiteral("state"), int(CardState(int(state)))},
                               {QStringLiteral("errorText"), errorText}});
    }
    return out;
}

void SkillsSectionController::apply(const QList<InstalledSkill>& installed)
{
    // The server list replaces all states and errors, then the locally known installs and refusals
    // are laid over it.
    m_states.clear();
    m_errors.clear();
    for (const InstalledSkill& skill : installed) {
        m_states.insert(skill.skillId, skill.status);
        if (skill.status == InstalledSkillStatus::error && skill.lastError)
            m_errors.insert(skill.skillId, *skill.lastError);
    }
    // An installation started here that the server does not list as finished is still running,
    // even when the server does not list it yet.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        // value defaults to installing, but the contains check still requires the server to list
        // the skill before it leaves m_pending.
        const InstalledSkillStatus state = m_states.value(*it, InstalledSkillStatus::installing);
        if (m_states.contains(*it) && state != InstalledSkillStatus::installing) {
            it = m_pending.erase(it);
        } else {
            m_states.insert(*it, InstalledSkillStatus::installing);
            ++it;
        }
    }
    // A refusal seen here stays on its card until the server says something about that skill.
    for (auto it = m_installFailed.begin(); it != m_installFailed.end();) {
        // Any server entry for the skill, whatever its state, clears the local refusal.
        if (m_states.contains(*it)) {
            it = m_installFailed.erase(it);
        } else {
            m_states.insert(*it, InstalledSkillStatus::error);
            ++it;
        }
    }
}

void SkillsSectionController::reload()
{
    // Ignored while hidden; a load while shown keeps the current epoch, so its results still
    // apply.
    if (m_shown)
        startDetached(load(), QStringLiteral("[skills] load"));
}

QCoro::Task<> SkillsSectionController::load()
{
    return loadFlow(this, m_deps, m_epoch);
}

QCoro::Task<> SkillsSectionController::loadFlow(Self self, Deps deps, quint64 epoch)
{
    AiBackendStatus status = AiBackendStatus::error;
    try {
        // A throwing status check counts as error, which the view shows as ReserveFirst.
        status = co_await deps->aiBackendStatus();
    } catch (const std::exception&) {
        status = AiBackendStatus::error;
    }
    if (!current(self, epoch))
        co_return;
    // A backend that is not ready ends the load without a catalog, and this is not counted as a
    // load failure.
    if (status != AiBackendStatus::ready) {
        self->m_status = status;
        self->m_loading = false;
        self->m_loadFailed = false;
        Q_EMIT self->contentChanged();
        co_return;
    }
    SkillsCatalog catalog;
    bool catalogFailed = false;
    try {
        catalog = co_await deps->fetchCatalog();
    } catch (const std::exception&) {
        catalogFailed = true;
    }
    if (!current(self, epoch))
        co_return;
    // A catalog failure keeps the status but sets m_loadFailed, which gives the LoadError view.
    if (catalogFailed) {
        self->m_status = status;
        self->m_loading = false;
        self->m_loadFailed = true;
        Q_EMIT self->contentChanged();
        co_return;
    }
    QList<InstalledSkill> installed;
    try {
        installed = co_await deps->fetchInstalled();
    } catch (const std::exception&) {
        installed.clear(); // read as an empty list
    }
    if (!current(self, epoch))
        co_return;
    self->m_status = status;
    // Catalog and installed states are taken over together, only after all three steps.
    self->m_catalog = catalog;
    self->apply(installed);
    self->m_loading = false;
    self->m_loadFailed = false;
    // Installations still running on the server (started before this section was shown) are
    // followed as if started here.
    for (const InstalledSkill& skill : installed)
        if (skill.status == InstalledSkillStatus::installing)
            self->m_pending.insert(skill.skillId);
    // A poll already running keeps its deadline; otherwise startPolling sets a new one.
    if (!self->m_pending.isEmpty() && !self->m_poll.isActive())
        self->startPolling();
    Q_EMIT self->contentChanged();
}

void SkillsSectionController::install(const QString& skillId)
{
    // Installs are accepted only while the skills list is shown; a tap on an installing or
    // installed skill is ignored, while a failed or uninstalled one may be tried again.
    if (!m_shown || view() != Skills)
        return;
    const SkillInstallState state = stateFor(skillId);
    if (state == SkillInstallState::installing || state == SkillInstallState::installed)
        return;
    startDetached(runInstall(skillId), QStringLiteral("[skills] install"));
}

QCoro::Task<> SkillsSectionController::runInstall(QString skillId)
{
    return installFlow(this, m_deps, m_epoch, skillId, installTargetOf(skillId));
}

QCoro::Task<> SkillsSectionController::installFlow(Self self, Deps deps, quint64 epoch, QString skillId,
                                                   QString target)
{
    // The card turns to installing and loses any old error before the call is made, and being
    // pending makes apply keep it installing.
    self->m_pending.insert(skillId);
    self->m_states.insert(skillId, InstalledSkillStatus::installing);
    self->m_errors.remove(skillId);
    self->m_installFailed.remove(skillId);
    Q_EMIT self->contentChanged();
    bool failed = false;
    try {
        co_await deps->installSkill(skillId, target);
    } catch (const std::exception&) {
        failed = true;
    }
    if (!current(self, epoch))
        co_return;
    // On success the outcome is learnt by polling, and startPolling also moves the deadline.
    if (!failed) {
        self->startPolling();
        co_return;
    }
    // A refused call leaves pending and is recorded in m_installFailed, so later polls keep it as
    // an error until the server reports the skill.
    self->m_pending.remove(skillId);
    self->m_states.insert(skillId, InstalledSkillStatus::error);
    self->m_installFailed.insert(skillId);
    Q_EMIT self->contentChanged();
}

QString SkillsSectionController::installTargetOf(const QString& skillId) const
{
    // Featured is searched before all; without a catalog, or for a skill not in it, the id itself
    // is the target.
    if (m_catalog)
        for (const QList<Skill>* source : {&m_catalog->featured, &m_catalog->all})
            for (const Skill& skill : *source)
                if (skill.skillId == skillId)
                    return skill.installTarget;
    return skillId;
}

void SkillsSectionController::startPolling()
{
    // Every call moves the deadline to now plus pollLimitMs; QTimer::start restarts an active
    // timer.
    m_pollDeadlineMs = m_clock->nowMs() + m_deps->pollLimitMs;
    m_poll.start();
}

QCoro::Task<> SkillsSectionController::pollOnce()
{
    // While hidden or past the deadline the timer stops, and a task that finishes at once is
    // returned for the caller to start.
    if (!m_shown || m_clock->nowMs() > m_pollDeadlineMs) {
        m_poll.stop();
        return []() -> QCoro::Task<> { co_return; }();
    }
    return pollFlow(this, m_deps, m_epoch);
}

QCoro::Task<> SkillsSectionController::pollFlow(Self self, Deps deps, quint64 epoch)
{
    QList<InstalledSkill> installed;
    try {
        installed = co_await deps->fetchInstalled();
    } catch (const std::exception&) {
        co_return; // the next tick tries again
    }
    if (!current(self, epoch))
        co_return;
    self->apply(installed);
    // Polling ends once apply has let every pending install go; a failed fetch returns earlier and
    // leaves the timer running.
    if (self->m_pending.isEmpty())
        self->m_poll.stop();
    Q_EMIT self->contentChanged();
}
