#pragma once

#include "services/skills_service.h"

#include <functional>
#include <memory>
#include <optional>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QTimer>
#include <QVariantList>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

class Clock;

enum class SkillInstallState { notInstalled, installing, installed, error };

// Where the skills section gets its collaborators; tests pass their own.
struct SkillsSectionDependencies {
    std::function<QCoro::Task<AiBackendStatus>()> aiBackendStatus;
    std::function<QCoro::Task<SkillsCatalog>()> fetchCatalog;
    std::function<QCoro::Task<QList<InstalledSkill>>()> fetchInstalled;
    std::function<QCoro::Task<>(QString skillId, QString installTarget)> installSkill;
    const Clock* clock = nullptr;
    int pollMs = 5'000;        // the installed list while installations run
    int pollLimitMs = 360'000; // from the latest installation on

    // The product's: a SkillsService over the backend and the user's gateway.
    static SkillsSectionDependencies standard();
};

// The skills of the user's AI server: the catalogue in three lists (installed, featured, all) with a
// search, installing onto the server and following the installations until they settle.
//
// Its waiting steps are static functions: after a wait they reach the section only through the
// guarded pointer they check, and use only the dependencies they were given before the first wait.
class SkillsSectionController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(View view READ view NOTIFY contentChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY contentChanged)
    Q_PROPERTY(QVariantList installedSkills READ installedSkills NOTIFY contentChanged)
    Q_PROPERTY(QVariantList featuredSkills READ featuredSkills NOTIFY contentChanged)
    Q_PROPERTY(QVariantList allSkills READ allSkills NOTIFY contentChanged)

public:
    enum View { Loading, SettingUp, ReserveFirst, LoadError, Skills };
    Q_ENUM(View)
    // A card's `state`: SkillInstallState's values in its order, as the view tells them apart.
    enum CardState { NotInstalled, Installing, Installed, InstallError };
    Q_ENUM(CardState)

    // The three lists as built for one search.
    struct Lists {
        QList<Skill> installed;
        QList<Skill> featured;
        QList<Skill> all;
    };

    explicit SkillsSectionController(QObject* parent = nullptr);
    SkillsSectionController(SkillsSectionDependencies dependencies, QObject* parent = nullptr);
    ~SkillsSectionController() override;

    bool shown() const { return m_shown; }
    void setShown(bool shown);
    View view() const;
    QString query() const { return m_query; }
    void setQuery(const QString& text);

    SkillInstallState stateFor(const QString& skillId) const;
    QSet<QString> pending() const { return m_pending; }
    bool polling() const { return m_poll.isActive(); }
    QVariantList installedSkills() const { return toVariant(lists().installed); }
    QVariantList featuredSkills() const { return toVariant(lists().featured); }
    QVariantList allSkills() const { return toVariant(lists().all); }

    // Installed first (from featured, then all), then featured, then all; each skill once, the search
    // applied after placing (a hidden skill does not turn up lower down).
    static Lists buildLists(const SkillsCatalog& catalog,
                            const std::function<SkillInstallState(QString)>& state, const QString& query);
    // Trimmed, lower-cased; empty matches everything.
    static bool matches(const Skill& skill, const QString& normalizedQuery);

    Q_INVOKABLE void reload();
    Q_INVOKABLE void install(const QString& skillId);

    QCoro::Task<> load();
    QCoro::Task<> runInstall(QString skillId);
    QCoro::Task<> pollOnce();

Q_SIGNALS:
    void shownChanged();
    void contentChanged();

private:
    using Deps = std::shared_ptr<const SkillsSectionDependencies>;
    using Self = QPointer<SkillsSectionController>;

    static QCoro::Task<> loadFlow(Self self, Deps deps, quint64 epoch);
    static QCoro::Task<> installFlow(Self self, Deps deps, quint64 epoch, QString skillId, QString target);
    static QCoro::Task<> pollFlow(Self self, Deps deps, quint64 epoch);

    bool current(quint64 epoch) const { return m_shown && epoch == m_epoch; }
    static bool current(const Self& self, quint64 epoch) { return self && self->current(epoch); }
    Lists lists() const;
    QVariantList toVariant(const QList<Skill>& skills) const;
    void apply(const QList<InstalledSkill>& installed);
    void startPolling();
    QString installTargetOf(const QString& skillId) const;

    Deps m_deps;
    const Clock* m_clock;
    bool m_shown = false;
    quint64 m_epoch = 0;
    bool m_loading = true;
    AiBackendStatus m_status = AiBackendStatus::error;
    std::optional<SkillsCatalog> m_catalog;
    bool m_loadFailed = false;
    QString m_query;
    QHash<QString, InstalledSkillStatus> m_states;
    QHash<QString, QString> m_errors; // the server's `last_error`
    QSet<QString> m_installFailed;    // refused here: "Install failed"
    QSet<QString> m_pending;
    QTimer m_poll;
    qint64 m_pollDeadlineMs = 0;
};
