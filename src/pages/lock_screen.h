#pragma once

#include "pages/page_controller.h"

#include <functional>
#include <memory>
#include <QCoroFwd>
#include <QPointer>
#include <QQmlEngine>

class AsyncOperation;
class AuthService;
class ConnectivityService;
class DeviceSecretService;
class PushNotificationService;

// What the start-up verification screen talks to. Held by shared pointer so that a step still running
// when the screen goes away never outlives the service it is waiting on.
struct LockScreenServices {
    std::shared_ptr<DeviceSecretService> deviceSecrets;
    std::shared_ptr<ConnectivityService> connectivity;
    std::shared_ptr<AuthService> auth;
    // Made at each start: the device registers for push while the user's switch is on.
    std::function<std::shared_ptr<PushNotificationService>()> push;

    // The process-wide stores, channels and server groups.
    static LockScreenServices production();
};

// The start-up verification screen: makes sure the device holds a valid secret, restores the session
// from the stored token, checks that the network is usable, and hands over to the home screen or the
// sign-in screen. Every failure ends in a visible state; only the unauthorized device has no way on.
class LockScreenController : public PageController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool verifying READ verifying NOTIFY stateChanged)
    // Catalogue id of the message under the logo; empty when none.
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY stateChanged)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY stateChanged)
    Q_PROPERTY(bool badConnection READ badConnection NOTIFY stateChanged)
    // What the bad-connection page's retry runs (the device check when nothing else was set).
    Q_PROPERTY(AsyncOperation* badConnectionRetry READ badConnectionRetry NOTIFY stateChanged)

public:
    explicit LockScreenController(QObject* parent = nullptr);
    explicit LockScreenController(LockScreenServices services, QObject* parent = nullptr);
    ~LockScreenController() override;

    bool verifying() const { return m_verifying; }
    QString errorKey() const { return m_errorKey; }
    QString errorText() const; // the message in the current language
    bool canRetry() const { return m_canRetry; }
    bool badConnection() const { return m_badConnection; }
    AsyncOperation* badConnectionRetry() const;

    // The retry button under the message.
    Q_INVOKABLE void retry();
    // The language button.
    Q_INVOKABLE void openLanguageSheet();

    // One device check; ignored while a check runs.
    QCoro::Task<void> checkDeviceSecret();
    // The bad-connection retry after the probes failed: probes again and enters on success.
    QCoro::Task<void> retryConnectivityThenEnter();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void stateChanged();
    // A check or probe retry ended (in whatever outcome, navigation included).
    void checkFinished();

private:
    // The first entry id starts the device check (on the next turn of the event loop, so the view is
    // complete before it can be replaced).
    void entryIdSet() override;
    QCoro::Task<void> onDeviceVerified(QString secret);
    QCoro::Task<bool> probeThenEnter();
    static QCoro::Task<void> registerPushNotifications(LockScreenServices services, QString secret);
    void showMessage(const QString& key, bool canRetry);
    void showBadConnection(AsyncOperation* retry);
    void finishRun();

    LockScreenServices m_services;
    bool m_started = false;
    bool m_running = false;

    bool m_verifying = true;
    QString m_errorKey;
    bool m_canRetry = false;
    bool m_badConnection = false;
    AsyncOperation* m_badConnectionRetry = nullptr; // one of the two below
    AsyncOperation* m_deviceCheckOperation;
    AsyncOperation* m_connectivityOperation;
};
