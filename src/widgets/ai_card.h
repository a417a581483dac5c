#pragma once

#include "services/ai_service.h"

#include <functional>
#include <memory>
#include <optional>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <QVariantList>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

class Clock;

// Where the AI card gets its collaborators; tests pass their own.
struct AiCardDependencies {
    std::function<QCoro::Task<AiStatus>()> getStatus;
    std::function<QCoro::Task<AiStatus>()> createDroplet;
    std::function<QCoro::Task<>()> deleteDroplet;
    std::function<QCoro::Task<>()> restartDroplet;
    std::function<QCoro::Task<std::optional<AiWeeklyUsage>>()> getWeeklyUsage;
    std::function<void()> clearCachedLevel;
    const Clock* clock = nullptr;
    int pollMs = 10'000;                              // the status poll while provisioning
    int tickMs = 1'000;                               // the progress redraw while provisioning
    static constexpr qint64 fullProgressMs = 180'000; // 0 to 99 % over three minutes

    // The product's: an AiService over the backend, the signed-in user's model-level cache.
    static AiCardDependencies standard();
};

// The AI tab's card: the AI server's state, reserving one and following its provisioning, the week's
// usage, restarting and deleting. It polls and ticks only while it is shown and the server is being
// provisioned; everything that arrives after it was hidden is dropped.
//
// Its waiting steps are static functions: after a wait they reach the card only through the guarded
// pointer they check, and use only the dependencies they were given before the first wait, so the
// card may go at any moment.
class AiCardController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(View view READ view NOTIFY statusChanged)
    Q_PROPERTY(int progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool reserving READ reserving NOTIFY busyChanged)
    Q_PROPERTY(bool restarting READ restarting NOTIFY busyChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY busyChanged)
    Q_PROPERTY(bool usageLoading READ usageLoading NOTIFY usageChanged)
    Q_PROPERTY(bool hasUsage READ hasUsage NOTIFY usageChanged)
    Q_PROPERTY(QString tierLabel READ tierLabel NOTIFY usageChanged)
    Q_PROPERTY(qint64 requestCount READ requestCount NOTIFY usageChanged)
    Q_PROPERTY(double usedFraction READ usedFraction NOTIFY usageChanged)
    Q_PROPERTY(int usedPercent READ usedPercent NOTIFY usageChanged)
    Q_PROPERTY(QString costText READ costText NOTIFY usageChanged)
    Q_PROPERTY(QVariantList dailyShares READ dailyShares NOTIFY usageChanged)
    Q_PROPERTY(double dailyAllowanceShare READ dailyAllowanceShare NOTIFY usageChanged)
    Q_PROPERTY(int todayIndex READ todayIndex NOTIFY usageChanged)

public:
    enum View { Loading, Ready, Provisioning, Missing, Unavailable };
    Q_ENUM(View)

    explicit AiCardController(QObject* parent = nullptr);
    AiCardController(AiCardDependencies dependencies, QObject* parent = nullptr);
    ~AiCardController() override;

    bool shown() const { return m_shown; }
    // Shown: loads afresh. Hidden: stops the poll and the ticker and drops late answers.
    void setShown(bool shown);

    View view() const;
    std::optional<AiStatus> status() const { return m_status; }
    int progress() const;
    bool reserving() const { return m_reserving; }
    bool restarting() const { return m_restarting; }
    bool deleting() const { return m_deleting; }
    bool usageLoading() const { return m_usageLoading; }
    bool hasUsage() const { return m_usage.has_value(); }
    QString tierLabel() const { return m_usage ? m_usage->tierLabel() : QString(); }
    qint64 requestCount() const { return m_usage ? m_usage->requestCount : 0; }
    double usedFraction() const { return m_usage ? m_usage->usedFraction() : 0; }
    int usedPercent() const;
    QString costText() const;
    // Each day's cost as a share of the tallest bar the chart needs (Monday first).
    QVariantList dailyShares() const;
    // The even daily share of the weekly limit, on the same scale.
    double dailyAllowanceShare() const;
    int todayIndex() const;
    bool polling() const { return m_poll.isActive(); }
    bool ticking() const { return m_tick.isActive(); }
    std::optional<QDateTime> provisioningStartedAt() const { return m_provisioningStartedAt; }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void reserve();
    Q_INVOKABLE void restart();
    // Asks in a dialog, and deletes the server when the user confirms while the card is shown.
    Q_INVOKABLE void askToDelete();
    Q_INVOKABLE void openChat();
    Q_INVOKABLE void openSmartTips();

    QCoro::Task<> loadStatus();
    QCoro::Task<> pollOnce();
    QCoro::Task<> loadUsage();
    QCoro::Task<> runReserve();
    QCoro::Task<> runRestart();
    QCoro::Task<> runAskToDelete();
    QCoro::Task<> runDelete();

Q_SIGNALS:
    void shownChanged();
    void statusChanged();
    void progressChanged();
    void busyChanged();
    void usageChanged();

private:
    using Deps = std::shared_ptr<const AiCardDependencies>;
    using Self = QPointer<AiCardController>;

    static QCoro::Task<> statusFlow(Self self, Deps deps, quint64 epoch);
    static QCoro::Task<> usageFlow(Self self, Deps deps, quint64 epoch);
    static QCoro::Task<> reserveFlow(Self self, Deps deps, quint64 epoch);
    static QCoro::Task<> restartFlow(Self self, Deps deps, quint64 epoch);
    static QCoro::Task<> askDeleteFlow(Self self, Deps deps, quint64 epoch);
    static QCoro::Task<> deleteFlow(Self self, Deps deps, quint64 epoch);
    // Stores a status and follows it: the poll while provisioning, the usage once ready.
    static QCoro::Task<> adoptFlow(Self self, Deps deps, quint64 epoch, AiStatus status);

    // Still shown, and shown since `epoch` began.
    bool current(quint64 epoch) const { return m_shown && epoch == m_epoch; }
    static bool current(const Self& self, quint64 epoch) { return self && self->current(epoch); }
    void store(const AiStatus& status);
    void trackProvisioning();
    void stopTimers();
    double chartScale() const;

    Deps m_deps;
    const Clock* m_clock;
    bool m_shown = false;
    quint64 m_epoch = 0;
    std::optional<AiStatus> m_status;
    std::optional<AiWeeklyUsage> m_usage;
    bool m_usageLoading = false;
    bool m_reserving = false;
    bool m_restarting = false;
    bool m_deleting = false;
    bool m_asking = false;
    QTimer m_poll;
    QTimer m_tick;
    std::optional<QDateTime> m_provisioningStartedAt;
};
