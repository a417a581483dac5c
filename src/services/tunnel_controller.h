#pragma once

#include "base/scope_exit.h"
#include "models/vpn_state.h"
#include "services/metrics_sampler.h"
#include "services/vpn_platform.h"

#include <functional>
#include <memory>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

class Clock;
class VpnSessionNotificationService;

// The message for a tunnel that could not carry (VpnPlatform::isTunnelFailureCode), in the language in
// effect: the home screen and the browser show the same words for the same failure.
QString tunnelFailureText(const QString& code);

// What went wrong when the tunnel was switched or its state read again, as TunnelController reports it.
// What the user sees then (a notice, a dialog, another page) is the application's policy.
struct TunnelFailure {
    enum class Kind {
        Platform,        // the core refused or failed; `code` is the VpnPlatformException's
        Credential,      // no tunnel credential; `code` is the VpnCredentialException's
        Unexpected,      // anything else: a reply of the wrong shape, a switch that ended nowhere
        StateUnreadable, // the state, read again, still cannot be read
    };
    Kind kind = Kind::Unexpected;
    QString code;
};

// How often TunnelController reads the tunnel's state; tests shorten it.
struct TunnelPollTiming {
    static constexpr int defaultWatchedPollMs = 1000;
    static constexpr int defaultUnwatchedPollMs = 5000;
    int watchedPollMs = defaultWatchedPollMs;     // while anyone shows the tunnel's state
    int unwatchedPollMs = defaultUnwatchedPollMs; // otherwise: the tray and the warnings still follow
};

// The one owner of the tunnel in this process: the state shown everywhere (home screen, tray,
// renewal page), the status and metrics poll, the connect toggle with its failure reactions, the one
// credential cache (inside its VpnPlatform) and the expiry warnings. Views observe it and call it;
// none of them keeps tunnel state of its own.
//
// Warnings follow the state the core confirms: they are scheduled whenever the tunnel becomes
// connected (by a toggle, a poll or a renewal) and cancelled whenever it stops being connected.
class TunnelController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // What the statistics show. Published as samples arrive only while someone shows them, so the
    // charts are not redrawn for samples nobody sees.
    Q_PROPERTY(QVariantMap shownMetrics READ shownMetrics NOTIFY shownStatsChanged)
    Q_PROPERTY(QVariantList uploadSamples READ uploadSamples NOTIFY shownStatsChanged)
    Q_PROPERTY(QVariantList downloadSamples READ downloadSamples NOTIFY shownStatsChanged)
    Q_PROPERTY(QVariantList latencySamples READ latencySamples NOTIFY shownStatsChanged)

public:
    // Unknown: the core's answer could not be read; a toggle then only reads the state again.
    enum State { Disconnected, Connecting, Connected, Disconnecting, Unknown };
    Q_ENUM(State)

    using Timing = TunnelPollTiming;
    // Reacts to a failure; the toggle stays busy until the reaction completes (a dialog that must be
    // answered before another connect).
    using FailureHandler = std::function<QCoro::Task<>(TunnelFailure)>;

    // Null `vpn`: a handle on the process's core channel. `warnings` and `clock` are not owned; null
    // means the process-wide ones. Not default-constructible on purpose: QML must take the process's
    // instance through create().
    explicit TunnelController(std::shared_ptr<VpnPlatform> vpn,
                              VpnSessionNotificationService* warnings = nullptr, const Clock* clock = nullptr,
                              Timing timing = Timing{}, QObject* parent = nullptr);
    ~TunnelController() override;

    // The process's controller, made by the start sequence (or on first use); the QML singleton
    // returns it.
    static TunnelController* instance();
    static void setInstance(TunnelController* controller);
    static TunnelController* create(QQmlEngine*, QJSEngine*);

    // Installed by the application's policy; without one the user is not told of a failure.
    void setFailureHandler(FailureHandler handler) { m_failureHandler = std::move(handler); }

    // Follows the core's state from now on: waits for the core to push each change, or, with a core
    // that cannot push, reads it once and keeps polling. Runs once.
    void start();
    // `who` shows the tunnel's state (the home screen in a visible window, an open tray menu): poll
    // once a second while anyone does, every few seconds otherwise. A watcher that is destroyed stops
    // watching.
    void setWatching(QObject* who, bool watching);
    // `who` shows the statistics: the metrics are fetched with each poll, and every sample published as
    // it arrives, only while anyone does. Showing them fetches a sample at once.
    void setShowingStats(QObject* who, bool showing);
    bool isShowingStats() const { return !m_statsViewers.isEmpty(); }
    bool isWatched() const { return !m_watchers.isEmpty(); }
    int pollIntervalMs() const { return m_pollTimer.interval(); }
    // True while the timer runs: polling the state (a core that cannot push), or the figures shown.
    bool isPolling() const { return m_pollTimer.isActive(); }
    // True while the core pushes its state.
    bool isFollowingPushes() const { return m_pushing; }

    State state() const { return State(int(m_state)); }
    VpnConnectionState connectionState() const { return m_state; }
    bool connected() const { return m_state == VpnConnectionState::connected; }
    bool busy() const { return m_busy; }
    // True when toggle() would act now.
    bool canToggle() const;

    QVariantMap shownMetrics() const { return m_shownMetrics; }
    QVariantList uploadSamples() const { return m_shownUpload; }
    QVariantList downloadSamples() const { return m_shownDownload; }
    QVariantList latencySamples() const { return m_shownLatency; }
    // The samples as stored, shown or not.
    const MetricsSampler& sampler() const { return m_sampler; }
    std::optional<QDateTime> credentialExpiresAt() const { return m_vpn->cachedCredentialExpiresAt(); }

    // Connects or disconnects; ignored while a toggle runs or the tunnel is changing. While the state
    // is unknown it only reads the state afresh: a tunnel it cannot read is never switched.
    Q_INVOKABLE void toggle();
    // Reconnects with a fresh credential (the renewal page) and schedules new warnings once connected.
    QCoro::Task<VpnPlatform::ReconnectResult> renew();
    // Leaving the account (sign-out, deletion): cancels the warnings at once and stops a running
    // tunnel, after a toggle already under way has finished.
    QCoro::Task<> stopForSessionEnd();

    // The steps themselves, for callers and tests that wait for them.
    QCoro::Task<> runToggle();
    // The toggle's connect alone: a tunnel the core finds already active is left as it is.
    QCoro::Task<> runConnect();
    QCoro::Task<> refreshStatus();
    QCoro::Task<> refreshMetrics();

Q_SIGNALS:
    void stateChanged();
    void busyChanged();
    void shownStatsChanged();
    // A toggle begins to switch the tunnel on (`on`) or off, whoever asked for it.
    void switchStarted(bool on);

private:
    // `confirmed`: the state comes from the core, not from an optimistic guess while a toggle runs.
    void setState(VpnConnectionState state, bool confirmed);
    void setBusy(bool busy);
    // Busy for the length of a step that switches the tunnel or reads its state in place of the poll:
    // a poll that started before it sees, by the generation, that its answer is stale.
    [[nodiscard]] ScopeExit holdBusy();
    QCoro::Task<> report(TunnelFailure failure);
    QCoro::Task<> runSwitch(bool connectOnly);
    // The failure a toggle's exception stands for, logged.
    static TunnelFailure failureOf(std::exception_ptr error);
    QCoro::Task<> recheckUnknownState();
    void resetMetrics();
    void publishStats();
    void scheduleWarnings();
    void cancelWarnings();
    void updatePollInterval();
    void onPollTimer();
    // Waits for the core's pushed states until it says it cannot push, then polls.
    QCoro::Task<> followPushes();
    // A watcher or statistics viewer went away without saying so.
    Q_SLOT void forget(QObject* who);
    VpnSessionNotificationService& warnings() const;

    std::shared_ptr<VpnPlatform> m_vpn;
    VpnSessionNotificationService* m_warnings;
    const Clock* m_clock;
    Timing m_timing;
    FailureHandler m_failureHandler;
    QTimer m_pollTimer;
    bool m_started = false;
    bool m_pushing = false; // the core pushes its state: the timer runs only for the figures shown
    std::optional<VpnConnectionState> m_pushedState; // the core's last pushed state
    QSet<QObject*> m_watchers;
    QSet<QObject*> m_statsViewers;

    VpnConnectionState m_state = VpnConnectionState::disconnected;
    bool m_busy = false;
    quint64 m_toggleGeneration = 0; // counts started toggles, so a poll can see one began meanwhile
    bool m_statusInFlight = false;
    bool m_metricsBusy = false;
    bool m_warningsScheduled = false;

    MetricsSampler m_sampler;
    bool m_statsStale = false;
    QVariantMap m_shownMetrics;
    QVariantList m_shownUpload;
    QVariantList m_shownDownload;
    QVariantList m_shownLatency;
};
