#include "services/browser_proxy_platform.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/logging.h"
#include "platform/native_channel.h"
#include "platform/webview_proxy_adapter.h"
#include "services/api_clients.h"
#include "services/app_state.h"
#include "services/server_groups_service.h"
#include "services/vpn_credential_service.h"
#include "services/vpn_platform.h"

#include <coroutine>
#include <QCborMap>
#include <QTimer>
#include <vector>

namespace {
// Native channel method names for starting and stopping the proxy.
const QString kStart = QStringLiteral("browserProxyStart");
const QString kStop = QStringLiteral("browserProxyStop");
} // namespace

// A one-shot latch: finish records the outcome and resumes every coroutine suspended before it;
// one that awaits afterwards does not suspend, since await_ready sees m_done.
class BrowserProxyPlatform::StartOperation {
public:
    // Has a constructor on purpose: g++ 12 destroys a brace-initialised awaiter temporary twice.
    struct Awaiter {
        explicit Awaiter(StartOperation* operation)
            : op(operation)
        {}
        StartOperation* op;
        bool await_ready() const noexcept { return op->m_done; }
        void await_suspend(std::coroutine_handle<> handle) { op->m_waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

    // Resolves when the start has ended; rethrows its failure.
    QCoro::Task<> wait(std::shared_ptr<StartOperation> self)
    {
        // self is held by value, so the operation lives until this waiter has read m_error, even
        // after State has dropped it.
        co_await Awaiter(self.get());
        if (self->m_error)
            std::rethrow_exception(self->m_error);
    }

    // The waiter list is moved out before resuming, so a resumed coroutine that reaches this
    // operation again cannot disturb the loop.
    void finish(std::exception_ptr error)
    {
        m_done = true;
        m_error = error;
        const std::vector<std::coroutine_handle<>> waiters = std::move(m_waiters);
        for (auto handle : waiters)
            handle.resume();
    }

private:
    bool m_done = false;
    std::exception_ptr m_error;
    std::vector<std::coroutine_handle<>> m_waiters;
};

// Shared with running calls, so a start or renewal that outlives its platform ends safely.
struct BrowserProxyPlatform::State {
    std::shared_ptr<NativeChannel> channel;
    std::shared_ptr<VpnCredentialService> credentials;
    std::shared_ptr<WebViewProxyAdapter> adapter;
    const Clock* clock = nullptr;
    Timing timing;

    // Single-shot and precise; its last delay is mirrored in renewalDelayMs for pendingRenewalMs.
    std::unique_ptr<QTimer> renewal;
    std::optional<qint64> renewalDelayMs;
    // The start that new callers join; cleared when that start ends or when stop is called.
    std::shared_ptr<StartOperation> inProgress;
    bool running = false;
    bool backgrounded = false;
    // Set by stop, cleared by each new start; a running start or renewal checks it after its
    // awaits and then ends without effect.
    bool stopRequested = false;
    std::optional<int> port;
    QDateTime expiresAt; // of the credential the running proxy was started with

    // A null channel fails the way an absent native implementation does, so stop and stopNative
    // treat both alike.
    QCoro::Task<QCborValue> call(const QString& method, const QCborValue& args = QCborValue()) const
    {
        if (!channel)
            throw NativeChannelError(NativeChannelError::Kind::MissingImplementation);
        return channel->call(method, args);
    }
};

BrowserProxyPlatform::BrowserProxyPlatform(QObject* parent)
    : BrowserProxyPlatform(NativeApiClient::sharedChannel(), nullptr, WebViewProxyAdapter::shared(),
                           &Clock::system(), Timing{}, parent)
{}

BrowserProxyPlatform::BrowserProxyPlatform(std::shared_ptr<NativeChannel> channel,
                                           std::shared_ptr<VpnCredentialService> credentials,
                                           std::shared_ptr<WebViewProxyAdapter> adapter, const Clock* clock,
                                           Timing timing, QObject* parent)
    : QObject(parent)
    , m_d(std::make_shared<State>())
{
    // The default credential service is built before channel is moved into State, since it needs
    // the channel too.
    m_d->credentials =
        credentials ? std::move(credentials) : std::make_shared<VpnCredentialService>(channel, clock);
    m_d->channel = std::move(channel);
    m_d->adapter = std::move(adapter);
    m_d->clock = clock ? clock : &Clock::system();
    m_d->timing = timing;
    m_d->renewal = std::make_unique<QTimer>();
    m_d->renewal->setSingleShot(true);
    m_d->renewal->setTimerType(Qt::PreciseTimer);
    // The timeout handler holds State weakly and does nothing once it is gone or a stop was
    // requested; the renewal runs detached.
    std::weak_ptr<State> weak = m_d;
    QObject::connect(m_d->renewal.get(), &QTimer::timeout, m_d->renewal.get(), [weak] {
        if (auto d = weak.lock(); d && !d->stopRequested)
            startDetached(renew(d), QStringLiteral("browser proxy renewal"));
    });
}

BrowserProxyPlatform::~BrowserProxyPlatform()
{
    // A start or renewal still running keeps the state; it must not fire again.
    m_d->renewal->stop();
    m_d->renewalDelayMs.reset();
}

QCoro::Task<bool> BrowserProxyPlatform::isSupported()
{
    co_return m_d->adapter && m_d->adapter->isSupported();
}

bool BrowserProxyPlatform::isRunning() const
{
    return m_d->running;
}

bool BrowserProxyPlatform::isBackgrounded() const
{
    return m_d->backgrounded;
}

std::optional<int> BrowserProxyPlatform::port() const
{
    return m_d->port;
}

// The delay is reported only while the timer is active; after it fired the stored value remains
// but is not returned.
std::optional<qint64> BrowserProxyPlatform::pendingRenewalMs() const
{
    return m_d->renewal->isActive() ? m_d->renewalDelayMs : std::nullopt;
}

QCoro::Task<> BrowserProxyPlatform::start()
{
    return startOf(m_d, false);
}

QCoro::Task<> BrowserProxyPlatform::recoverAfterResume()
{
    return startOf(m_d, true);
}

// stopRequested is cleared first so a start after a stop proceeds. Without a start in progress, a
// running proxy that is not backgrounded is left as it is unless restartRunning; otherwise a new
// operation is created, and the caller waits on it like any joiner.
QCoro::Task<> BrowserProxyPlatform::startOf(std::shared_ptr<State> d, bool restartRunning)
{
    d->stopRequested = false;
    std::shared_ptr<StartOperation> op = d->inProgress;
    if (!op) {
        if (!restartRunning && d->running && !d->backgrounded)
            co_return;
        op = std::make_shared<StartOperation>();
        d->inProgress = op;
        // Runs on its own, so that callers may come and go while it runs.
        startDetached(runStart(d, op, d->running), QStringLiteral("browser proxy start"));
    }
    co_await op->wait(op);
}

// The support check is made only when no proxy was running as this start began. Every outcome,
// failure included, reaches finish so all waiters wake; inProgress is cleared only if it still
// names this operation, since stop or a later start may have replaced it.
QCoro::Task<> BrowserProxyPlatform::runStart(std::shared_ptr<State> d, std::shared_ptr<StartOperation> op,
                                             bool restart)
{
    std::exception_ptr error;
    try {
        if (!restart && !(d->adapter && d->adapter->isSupported()))
            throw BrowserProxyException(QStringLiteral("unsupported"));
        co_await startWithCredential(d, false);
    } catch (...) {
        error = std::current_exception();
    }
    if (d->inProgress == op)
        d->inProgress.reset();
    op->finish(error);
}

// forceRefresh is true only for renewals; a plain start may reuse the cached credential.
QCoro::Task<> BrowserProxyPlatform::startWithCredential(std::shared_ptr<State> d, bool forceRefresh)
{
    const VpnCredential credential = co_await d->credentials->credential(forceRefresh);
    // A stop during the credential fetch ends the start here, before the native core is asked for
    // anything.
    if (d->stopRequested)
        co_return;
    qCInfo(lcBrowserProxy).noquote() << QStringLiteral(
                                            "[browser_proxy] starting native proxy, uuidHex_len=%1 "
                                            "forceRefresh=%2")
                                            .arg(credential.uuidHex.size())
                                            .arg(forceRefresh ? QStringLiteral("true")
                                                              : QStringLiteral("false"));

    QCborMap args;
    args.insert(QStringLiteral("uuidHex"), credential.uuidHex);
    // Server groups and the effective carrier are read at each start, so a renewal picks up
    // changes made since the last one.
    args.insert(QStringLiteral("serverGroups"), ServerGroupsService::instance().currentJsonOrEmptyList());
    args.insert(QStringLiteral("vlessCarrier"), AppState::instance().effectiveVlessCarrierWireValue());
    QCborValue result;
    try {
        result = co_await d->call(kStart, args);
    } catch (const NativeChannelError& e) {
        // A refused credential is not offered again: the next start asks for a new one.
        if (e.kind == NativeChannelError::Kind::Platform && e.code == VpnPlatform::credentialRefusedCode)
            d->credentials->forgetCached();
        throw;
    }
    // A non-integer result counts as port 0 and fails the range check below; the log shows "null"
    // for it.
    const qint64 port = result.isInteger() ? result.toInteger() : 0;
    qCInfo(lcBrowserProxy).noquote() << QStringLiteral("[browser_proxy] native proxy started, port=%1")
                                            .arg(result.isInteger() ? QString::number(port)
                                                                    : QStringLiteral("null"));
    // A port the core cannot have opened is as much a failure as none.
    if (port < 1 || port > 65535)
        throw BrowserProxyException(QStringLiteral("start_failed"));
    // A stop that arrived while the native start was pending would leave the just-opened proxy
    // behind, so it is stopped here and nothing is recorded.
    if (d->stopRequested) {
        co_await stopNative(d);
        co_return;
    }

    const QString proxyUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // Any exception from the adapter is logged, then the native proxy is stopped and
    // webview_proxy_failed thrown, so no proxy stays up that the view does not use.
    bool viewTookIt = false;
    try {
        if (!d->adapter)
            throw BrowserProxyException(QStringLiteral("unsupported"));
        d->adapter->setProxy(QUrl(proxyUrl));
        viewTookIt = true;
    } catch (const std::exception& e) {
        qCWarning(lcBrowserProxy).noquote()
            << QStringLiteral("[browser_proxy] WebView proxy setup failed: %1").arg(errorText(e));
    }
    if (!viewTookIt) {
        co_await stopNative(d);
        throw BrowserProxyException(QStringLiteral("webview_proxy_failed"));
    }
    qCInfo(lcBrowserProxy).noquote()
        << QStringLiteral("[browser_proxy] WebView proxy set to %1").arg(proxyUrl);

    // State changes only after both the native core and the view accepted the proxy; expiresAt is
    // kept for renew, which reschedules against it.
    d->running = true;
    d->backgrounded = false;
    d->port = int(port);
    d->expiresAt = credential.expiresAt;
    scheduleRenewal(d, credential.expiresAt);
}

// The timer fires renewalLeadSeconds before expiry, or after lateRenewalMs when that moment has
// passed. Example with the defaults: a credential expiring in 10 minutes renews after 540000 ms;
// one expiring in 30 seconds renews after 5000 ms.
void BrowserProxyPlatform::scheduleRenewal(const std::shared_ptr<State>& d, const QDateTime& expiresAt)
{
    d->renewal->stop();
    const QDateTime target = expiresAt.addSecs(-d->timing.renewalLeadSeconds);
    const qint64 untilTarget = d->clock->now().msecsTo(target);
    const qint64 delay = untilTarget > 0 ? untilTarget : d->timing.lateRenewalMs;
    d->renewalDelayMs = delay;
    // A timer's interval is an int; a credential days away is renewed by a later schedule anyway.
    d->renewal->start(int(std::min<qint64>(delay, std::numeric_limits<int>::max())));
}

// On success startWithCredential has already rescheduled. On failure the retry targets the running
// credential's expiry; within the lead time that falls back to lateRenewalMs, so by default
// retries repeat every 5 seconds until expiry.
QCoro::Task<> BrowserProxyPlatform::renew(std::shared_ptr<State> d)
{
    try {
        co_await startWithCredential(d, true);
    } catch (const std::exception& e) {
        // The proxy keeps the settings it had. While its credential still holds, the renewal is tried
        // again, so a passing failure does not leave the browser without a proxy once it expires.
        qCWarning(lcBrowserProxy).noquote()
            << QStringLiteral("[browser_proxy] renewal failed: %1").arg(errorText(e));
        if (d->running && !d->stopRequested && d->clock->now() < d->expiresAt)
            scheduleRenewal(d, d->expiresAt);
    }
}

// Used on the start path; failures are logged rather than thrown, so the start's own outcome stays
// the one reported.
QCoro::Task<> BrowserProxyPlatform::stopNative(std::shared_ptr<State> d)
{
    try {
        co_await d->call(kStop);
    } catch (const NativeChannelError& e) {
        if (e.kind != NativeChannelError::Kind::MissingImplementation)
            qCWarning(lcBrowserProxy).noquote()
                << QStringLiteral("[browser_proxy] native proxy stop failed: %1").arg(e.toString());
    }
}

// Only a running proxy is marked; startOf then restarts it on the next start().
void BrowserProxyPlatform::markBackgrounded()
{
    if (m_d->running)
        m_d->backgrounded = true;
}

// All local state is reset before any await, so the platform reports stopped at once and a running
// start sees stopRequested. The native stop is sent only when something was running, starting or
// holding a port; an absent native implementation is ignored, other channel errors propagate.
QCoro::Task<> BrowserProxyPlatform::stop()
{
    std::shared_ptr<State> d = m_d;
    const bool wasActive = d->running || d->port || d->inProgress;
    d->stopRequested = true;
    d->inProgress.reset();
    d->renewal->stop();
    d->renewalDelayMs.reset();
    d->running = false;
    d->backgrounded = false;
    d->port.reset();
    if (!wasActive)
        co_return;
    if (d->adapter)
        d->adapter->clearProxy();
    try {
        co_await d->call(kStop);
    } catch (const NativeChannelError& e) {
        if (e.kind != NativeChannelError::Kind::MissingImplementation)
            throw;
    }
}
