/*
 * Declares the tweaks sheet controller and the bundle of functions it calls for its work.
 * standard() fills the bundle with the real services. The controller holds its own copy, and its
 * coroutines copy the parts they need, so a coroutine can finish after the controller is gone.
 * Every property shares the one changed() signal, so any state change makes the view read all of
 * them again.
 */
#pragma once

#include "services/tweaks_service.h"

#include <functional>
#include <memory>
#include <optional>
#include <QObject>
#include <QQmlEngine>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

// Where the tweaks sheet gets its collaborators; tests pass their own.
struct TweaksSheetDependencies {
    // Shared, so each coroutine's copy of the bundle reaches the same service and keeps it alive.
    std::shared_ptr<TweaksService> tweaks;
    std::function<QCoro::Task<>()> resetIntro;
    std::function<QCoro::Task<>(VlessCarrierOverride)> setCarrierOverride;
    std::function<QCoro::Task<QString>()> serverGroupsJson;
    // Run at the same time as serverGroupsJson by loadServerGroups; a failure of either only
    // empties its own part.
    std::function<QCoro::Task<std::optional<qint64>>()> currentGroupIndex;
    std::function<QCoro::Task<>(QString, QString)> sendTestNotification;
    // Replaces the whole navigation stack with a page.
    std::function<void(QString)> replaceAll;
    // Takes the full text to place on the clipboard.
    std::function<void(QString)> copyText;

    static TweaksSheetDependencies standard();
};

// The developer tweaks sheet for test users.
class TweaksSheetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool resettingAppState READ resettingAppState NOTIFY changed)
    Q_PROPERTY(bool resettingUnlinks READ resettingUnlinks NOTIFY changed)
    Q_PROPERTY(bool sendingTest READ sendingTest NOTIFY changed)
    // "follow_server", "force_http2" or "force_quic".
    Q_PROPERTY(QString carrierOverride READ carrierOverride NOTIFY changed)
    Q_PROPERTY(bool serverGroupsShown READ serverGroupsShown NOTIFY changed)
    Q_PROPERTY(bool serverGroupsLoading READ serverGroupsLoading NOTIFY changed)
    Q_PROPERTY(QString serverGroupsJson READ serverGroupsJson NOTIFY changed)
    // The summary and address lines, already in the current language.
    Q_PROPERTY(QString groupSummary READ groupSummary NOTIFY changed)
    Q_PROPERTY(QString groupAddresses READ groupAddresses NOTIFY changed)

public:
    // How long every notice this sheet shows stays up, in milliseconds.
    static constexpr int noticeMs = 4'000;

    explicit TweaksSheetController(QObject* parent = nullptr);
    TweaksSheetController(TweaksSheetDependencies dependencies, QObject* parent = nullptr);
    ~TweaksSheetController() override;

    // The panel's two lines for given information.
    static QString summaryFor(const std::optional<ServerGroupInfo>& info);
    static QString addressesFor(const std::optional<ServerGroupInfo>& info);

    bool resettingAppState() const { return m_resettingAppState; }
    bool resettingUnlinks() const { return m_resettingUnlinks; }
    bool sendingTest() const { return m_sendingTest; }
    // Converted on each read, so the property always follows m_carrierOverride, including its
    // optimistic value.
    QString carrierOverride() const { return Carrier::wireValue(m_carrierOverride); }
    bool serverGroupsShown() const { return m_serverGroupsShown; }
    bool serverGroupsLoading() const { return m_serverGroupsLoading; }
    QString serverGroupsJson() const;
    // Both lines are worked out from m_info on each read, so one changed() refreshes them.
    QString groupSummary() const { return summaryFor(m_info); }
    QString groupAddresses() const { return addressesFor(m_info); }

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // The language row: the sheet that also offers the languages not yet released.
    Q_INVOKABLE void openLanguageSheet();
    // Each after the view's confirmation where one is asked.
    Q_INVOKABLE void resetFirstTimeUse();
    Q_INVOKABLE void resetMonthlyUnlinks();
    Q_INVOKABLE void resetIntroPages();
    Q_INVOKABLE void toggleServerGroups();
    Q_INVOKABLE void sendTestNotification();
    Q_INVOKABLE void chooseCarrierOverride(const QString& wire);
    Q_INVOKABLE void copyServerGroups();

    // The coroutines behind the buttons; awaiting one directly skips the button's open and busy
    // checks.
    QCoro::Task<> runFirstTimeUseReset();
    QCoro::Task<> runUnlinkReset();
    QCoro::Task<> runIntroReset();
    QCoro::Task<> loadServerGroups();
    QCoro::Task<> runTestNotification();
    QCoro::Task<> saveCarrierOverride(VlessCarrierOverride value);

Q_SIGNALS:
    void changed();

private:
    TweaksSheetDependencies m_deps;
    // Set by open() and cleared by close(); finishing coroutines read it to decide whether to show
    // their results.
    bool m_open = false;
    // Stays true after a successful first-time reset, blocking the other resets and the test
    // notification.
    bool m_resettingAppState = false;
    bool m_resettingUnlinks = false;
    bool m_sendingTest = false;
    VlessCarrierOverride m_carrierOverride = VlessCarrierOverride::followServer;
    bool m_serverGroupsShown = false;
    // Set on the first showing of the panel and never cleared.
    bool m_serverGroupsRequested = false;
    bool m_serverGroupsLoading = false;
    // Empty until the first load finishes; while empty, the JSON reads "[]" and both panel lines
    // give the unavailable texts.
    std::optional<ServerGroupInfo> m_info;
};
