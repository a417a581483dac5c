#pragma once

#include "models/vpn_state.h"
#include "services/browser_proxy_platform.h"
#include "services/metrics_sampler.h"

#include <memory>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

class Clock;
class VpnPlatform;
class VpnSessionNotificationService;

// The home screen's state and logic: the displayed tunnel state kept in step with the native core by
// a one-second poll, the connect toggle with its failure reactions, metrics sampling while connected,
// and the expiry warnings around a connection.
class VpnHomePageController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int entryId READ entryId WRITE setEntryId NOTIFY entryIdChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY stateChanged)
    Q_PROPERTY(bool toggleBusy READ toggleBusy NOTIFY toggleBusyChanged)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    // The signed-in user's display name, empty when there is none.
    Q_PROPERTY(QString displayName READ displayName NOTIFY displayNameChanged)
    Q_PROPERTY(bool browserAvailable READ browserAvailable NOTIFY browserAvailableChanged)
    // The one browser proxy of this screen, lent to every browser screen opened from it.
    Q_PROPERTY(BrowserProxyPlatform* browserProxy READ browserProxy CONSTANT)
    // What the statistics show. These change only while the Metrics tab is selected (or on switching
    // to it), so the charts are not redrawn for samples nobody sees.
    Q_PROPERTY(QVariantMap shownMetrics READ shownMetrics NOTIFY shownStatsChanged)
    Q_PROPERTY(QVariantList uploadSamples READ uploadSamples NOTIFY shownStatsChanged)
    Q_PROPERTY(QVariantList downloadSamples READ downloadSamples NOTIFY shownStatsChanged)
    Q_PROPERTY(QVariantList latencySamples READ latencySamples NOTIFY shownStatsChanged)

public:
    enum State { Disconnected, Connecting, Connected, Disconnecting };
    Q_ENUM(State)

    static constexpr int statusPollIntervalMs = 1000;
    static constexpr int metricsTab = 2;
    static constexpr int tabCount = 4;

    // The product's screen: its own VpnPlatform (with its own credential cache), the process-wide
    // warnings and clock.
    explicit VpnHomePageController(QObject* parent = nullptr);
    // Tests: another tunnel handle, poll interval, warnings and clock (none of them owned but the
    // tunnel handle, which running calls share).
    VpnHomePageController(std::shared_ptr<VpnPlatform> vpn, int pollIntervalMs,
                          VpnSessionNotificationService* warnings, const Clock* clock,
                          QObject* parent = nullptr);
    ~VpnHomePageController() override;

    // The home screen currently created, if any: controls outside the page (the tray) act through it.
    static VpnHomePageController* current();

    void classBegin() override {}
    void componentComplete() override { start(); }
    // Refreshes the status once, then every poll interval. Runs once.
    Q_INVOKABLE void start();

    int entryId() const { return m_entryId; }
    void setEntryId(int id);
    State state() const { return State(int(m_state)); }
    VpnConnectionState connectionState() const { return m_state; }
    bool connected() const { return m_state == VpnConnectionState::connected; }
    bool toggleBusy() const { return m_toggleBusy; }
    int selectedTab() const { return m_selectedTab; }
    void setSelectedTab(int tab);
    QString displayName() const { return m_displayName; }
    bool browserAvailable() const { return m_browserAvailable; }
    BrowserProxyPlatform* browserProxy() const { return m_browserProxy; }

    QVariantMap shownMetrics() const { return m_shownMetrics; }
    QVariantList uploadSamples() const { return m_shownUpload; }
    QVariantList downloadSamples() const { return m_shownDownload; }
    QVariantList latencySamples() const { return m_shownLatency; }
    // The samples as stored, whichever tab is shown.
    const MetricsSampler& sampler() const { return m_sampler; }

    // The connect button (and the tray). Ignored while a toggle runs or the tunnel is changing.
    Q_INVOKABLE void toggle();
    // True when toggle() would act now.
    bool canToggle() const;

    // The steps themselves, for callers (and tests) that wait for them.
    QCoro::Task<> runToggle();
    QCoro::Task<> refreshStatus();
    QCoro::Task<> refreshMetrics();

Q_SIGNALS:
    void entryIdChanged();
    void stateChanged();
    void toggleBusyChanged();
    void selectedTabChanged();
    void displayNameChanged();
    void browserAvailableChanged();
    void shownStatsChanged();
    // The sheet should move to its size for the displayed state (after every state change).
    void sheetAnimationRequested();

private:
    bool isShown() const;
    void setDisplayedState(VpnConnectionState state);
    void setToggleBusy(bool busy);
    void resetMetrics();
    void publishStats();
    void scheduleWarnings();
    void cancelWarnings();
    void onPollTimer();
    QCoro::Task<> checkBrowser();
    void onApplicationStateChanged(Qt::ApplicationState state);

    std::shared_ptr<VpnPlatform> m_vpn;
    VpnSessionNotificationService* m_warnings;
    const Clock* m_clock;
    QTimer m_pollTimer;
    bool m_started = false;

    int m_entryId = 0;
    VpnConnectionState m_state = VpnConnectionState::disconnected;
    bool m_toggleBusy = false;
    quint64 m_toggleGeneration = 0; // counts started toggles, so a poll can see one began meanwhile
    bool m_statusInFlight = false;
    bool m_metricsBusy = false;
    int m_selectedTab = 0;
    QString m_displayName;
    bool m_browserAvailable = false;
    BrowserProxyPlatform* m_browserProxy; // a child

    MetricsSampler m_sampler;
    bool m_statsStale = false;
    QVariantMap m_shownMetrics;
    QVariantList m_shownUpload;
    QVariantList m_shownDownload;
    QVariantList m_shownLatency;
};

// Announces which home screen is current; the tray follows it.
class HomeScreenRegistry : public QObject {
    Q_OBJECT
public:
    static HomeScreenRegistry* instance();
    VpnHomePageController* current() const { return m_current; }

Q_SIGNALS:
    void currentChanged();

private:
    friend class VpnHomePageController;
    explicit HomeScreenRegistry(QObject* parent);
    void set(VpnHomePageController* controller);
    void remove(VpnHomePageController* controller);

    QPointer<VpnHomePageController> m_current;
};
