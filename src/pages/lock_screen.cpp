/*
 * Runs the start-up check: reads the device secret, verifies it or fetches a new one, registers
 * for push, restores the session from a stored token and probes the network before replacing this
 * page with the home or sign-in screen. The first entry id starts the check on the next event-loop
 * turn; retry and the two AsyncOperation objects start it again. m_running lets one check or probe
 * retry run at a time, and finishRun clears it and emits checkFinished. Outcomes land in the state
 * fields the view reads on stateChanged: waiting, an error key with or without retry, or the
 * bad-connection page.
 */
#include "pages/lock_screen.h"

#include "base/async.h"
#include "base/logging.h"
#include "navigation/navigator.h"
#include "navigation/routes.h"
#include "pages/bad_connection_page.h"
#include "platform/push_channel.h"
#include "services/app_state.h"
#include "services/auth_service.h"
#include "services/connectivity_service.h"
#include "services/device_secret_service.h"
#include "services/push_notification_service.h"
#include "services/session.h"

#include <QTimer>

namespace {
// Holds only a guarded pointer, so a run triggered after the controller is destroyed finds it null
// and does nothing.
QCoro::Task<> runDeviceCheck(QPointer<LockScreenController> self)
{
    if (self)
        co_await self->checkDeviceSecret();
}

QCoro::Task<> runConnectivityRetry(QPointer<LockScreenController> self)
{
    if (self)
        co_await self->retryConnectivityThenEnter();
}
} // namespace

LockScreenServices LockScreenServices::production()
{
    LockScreenServices services;
    services.deviceSecrets = std::make_shared<DeviceSecretService>();
    services.connectivity = std::make_shared<ConnectivityService>();
    services.auth = std::make_shared<AuthService>();
    // A factory rather than a service: each call makes a new PushNotificationService on the shared
    // push channel.
    services.push = [] { return std::make_shared<PushNotificationService>(PushChannel::sharedOrMissing()); };
    return services;
}

LockScreenController::LockScreenController(QObject* parent)
    : LockScreenController(LockScreenServices::production(), parent)
{}

LockScreenController::LockScreenController(LockScreenServices services, QObject* parent)
    : PageController(parent)
    , m_services(std::move(services))
{
    // Operations are plain functions that start a coroutine with its arguments copied into the frame,
    // so a run outlives neither the controller's data nor the operation object.
    QPointer<LockScreenController> self(this);
    m_deviceCheckOperation = new AsyncOperation([self] { return runDeviceCheck(self); }, this);
    m_connectivityOperation = new AsyncOperation([self] { return runConnectivityRetry(self); }, this);
}

LockScreenController::~LockScreenController() = default;

void LockScreenController::entryIdSet()
{
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this,
                           [this] { startDetached(checkDeviceSecret(), QStringLiteral("Device check")); });
    }
}

QString LockScreenController::errorText() const
{
    // The stored key is a catalogue id looked up with qtTrId on every read, so the text follows
    // the current language; an empty key gives an empty string.
    return m_errorKey.isEmpty() ? QString() : qtTrId(m_errorKey.toUtf8().constData());
}

AsyncOperation* LockScreenController::badConnectionRetry() const
{
    // Falls back to the device check while no bad-connection retry was chosen, so the view always
    // gets an operation to run.
    return m_badConnectionRetry ? m_badConnectionRetry : m_deviceCheckOperation;
}

void LockScreenController::retry()
{
    // Offered only once the previous check has finished.
    if (m_running || m_verifying)
        return;
    // m_verifying is cleared only by showMessage and showBadConnection, so retry works only once
    // one of them has shown a failure.
    startDetached(checkDeviceSecret(), QStringLiteral("Device check"));
}

void LockScreenController::showMessage(const QString& key, bool canRetry)
{
    m_verifying = false;
    m_errorKey = key;
    m_canRetry = canRetry;
    m_badConnection = false;
    Q_EMIT stateChanged();
}

void LockScreenController::showBadConnection(AsyncOperation* retry)
{
    m_verifying = false;
    m_badConnection = true;
    // The error key and retry flag are left as they are; only showMessage and a new check change
    // them.
    m_badConnectionRetry = retry;
    Q_EMIT stateChanged();
}

void LockScreenController::finishRun()
{
    m_running = false;
    Q_EMIT checkFinished();
}

QCoro::Task<> LockScreenController::checkDeviceSecret()
{
    if (m_running)
        co_return;
    // Shared with retryConnectivityThenEnter, so a device check and a probe retry never overlap.
    m_running = true;
    QPointer<LockScreenController> self(this);
    const LockScreenServices services = m_services; // alive for the whole run

    if (!m_verifying) {
        // A retry starts from the waiting view.
        m_verifying = true;
        m_errorKey.clear();
        m_canRetry = false;
        m_badConnection = false;
        Q_EMIT stateChanged();
    }

    try {
        // An empty result means no readable secret; the next step tells a missing key from one
        // that cannot be read.
        const std::optional<QString> stored = co_await services.deviceSecrets->getStoredSecret();
        if (!stillShown(self))
            co_return;
        if (!stored) {
            const bool keyExists = co_await services.deviceSecrets->hasStoredSecret();
            if (!stillShown(self))
                co_return;
            if (keyExists) {
                // A key is there but its value cannot be read (the store refused to unlock it).
                showMessage(QStringLiteral(QT_TRID_NOOP("lockBiometricFailed")), true);
                finishRun();
                co_return;
            }
            // First start of this device.
            const QString fresh = co_await services.deviceSecrets->fetchAndSaveSecret();
            if (!stillShown(self))
                co_return;
            co_await registerPushNotifications(services, fresh);
            if (!stillShown(self))
                co_return;
            // A secret the backend just issued is not verified again.
            co_await onDeviceVerified(fresh);
        } else {
            const bool valid = co_await services.deviceSecrets->verifySecret(*stored);
            if (!stillShown(self))
                co_return;
            if (!valid) {
                // Locked out until the secret is replaced outside this screen.
                showMessage(QStringLiteral(QT_TRID_NOOP("lockDeviceUnauthorized")), false);
                finishRun();
                co_return;
            }
            // Registered again at every start while the user's switch is on.
            co_await registerPushNotifications(services, *stored);
            if (!stillShown(self))
                co_return;
            co_await onDeviceVerified(*stored);
        }
        // Uses self rather than stillShown: after onDeviceVerified has replaced this page the
        // controller may still exist, and m_running must be cleared for a later retry.
        if (self)
            finishRun();
        co_return;
    } catch (const DeviceSecretException& e) {
        if (!stillShown(self))
            co_return;
        qCWarning(lcDebug).noquote() << e.toString();
        showBadConnection(m_deviceCheckOperation);
    } catch (const PlatformError& e) {
        if (!stillShown(self))
            co_return;
        qCWarning(lcDebug).noquote()
            << QStringLiteral("Secure storage error in _checkDeviceSecret: %1").arg(e.toString());
        showMessage(QStringLiteral(QT_TRID_NOOP("lockBiometricFailed")), true);
    } catch (const std::exception& e) {
        if (!stillShown(self))
            co_return;
        qCWarning(lcDebug).noquote()
            << QStringLiteral("Unexpected error in _checkDeviceSecret: %1").arg(::errorText(e));
        showMessage(QStringLiteral(QT_TRID_NOOP("lockUnexpectedError")), true);
    }
    // Reached only from the three catch paths; the success paths return above.
    finishRun();
}

QCoro::Task<> LockScreenController::registerPushNotifications(LockScreenServices services, QString secret)
{
    // Never fails: a failed registration is logged by the push service and the start goes on.
    try {
        // An empty factory skips registration altogether.
        if (services.push) {
            const std::shared_ptr<PushNotificationService> push = services.push();
            co_await push->registerAtStartup(secret);
        }
    } catch (const std::exception& e) {
        qCWarning(lcDebug).noquote()
            << QStringLiteral("Push notification registration failed: %1").arg(::errorText(e));
    }
}

QCoro::Task<> LockScreenController::onDeviceVerified(QString secret)
{
    QPointer<LockScreenController> self(this);
    const LockScreenServices services = m_services;

    // Set before the token lookup, so it is in place whichever route follows.
    AppState::instance().deviceAuth = secret;
    const std::optional<QString> token = co_await services.auth->loadToken();
    if (!stillShown(self))
        co_return;
    // No stored token: the user must sign in, so no session or network probe is attempted.
    if (!token) {
        Navigator::instance()->replace(entryId(), Route::AuthPage);
        co_return;
    }

    co_await Session::instance().begin(*token);
    if (!stillShown(self))
        co_return;

    // False means both probes failed or the page went away; only the first case shows the
    // bad-connection page, whose retry then runs the probe-only operation instead of the whole
    // check.
    const bool entered = co_await probeThenEnter();
    if (!entered && stillShown(self))
        showBadConnection(m_connectivityOperation);
}

QCoro::Task<bool> LockScreenController::probeThenEnter()
{
    QPointer<LockScreenController> self(this);
    const std::shared_ptr<ConnectivityService> connectivity = m_services.connectivity;

    bool reachable = co_await connectivity->isBackendReachable();
    if (!stillShown(self))
        co_return false;
    if (!reachable) {
        // Every server group failed; the open web may still work (the tunnel can carry the rest).
        reachable = co_await connectivity->isDirectWebReachable();
        if (!stillShown(self))
            co_return false;
    }
    if (!reachable)
        co_return false;
    // Reached when either probe succeeded: the page is replaced first, then the session is marked
    // verified.
    Navigator::instance()->replace(entryId(), Route::VpnHomePage);
    Session::instance().markVerified();
    co_return true;
}

QCoro::Task<> LockScreenController::retryConnectivityThenEnter()
{
    if (m_running)
        co_return;
    m_running = true;
    QPointer<LockScreenController> self(this);
    // When both probes fail again nothing changes: the bad-connection page stays, ready for another try.
    co_await probeThenEnter();
    // Cleared even after navigating away, so m_running never stays set once this run ends.
    if (self)
        finishRun();
}

void LockScreenController::openLanguageSheet()
{
    // Opens the language chooser as a sheet over this page rather than replacing it.
    Navigator::instance()->push(Route::LanguageSheet, {}, Navigator::Kind::Sheet);
}
