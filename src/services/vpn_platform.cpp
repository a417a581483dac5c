/*
 * Drives the native tunnel through a NativeChannel. Each public call forwards to a static ...Of
 * function holding the shared State, so a running call keeps channel, credential service and
 * timing alive on its own. call() takes the instance's channel or the process's shared one and
 * raises MissingImplementation when neither exists. toggle, start and stop read the state first
 * and switch only when that makes sense, fetching a credential when starting; reconnect forces a
 * new credential, stops, waits, starts and polls until the state settles. Only some channel errors
 * become VpnPlatformException; the rest are logged and give unknown, zero metrics or no value.
 */
#include "services/vpn_platform.h"

#include "base/async.h"
#include "base/logging.h"
#include "platform/native_channel.h"
#include "services/app_state.h"
#include "services/server_groups_service.h"
#include "services/vpn_credential_service.h"

#include <QCborMap>
#include <QDeadlineTimer>

// The text carries the message only when it is non-empty; the message field keeps the optional
// exactly as passed, an empty text included.
VpnPlatformException::VpnPlatformException(const QString& errorCode, const std::optional<QString>& text)
    : ZembrioError(text && !text->isEmpty()
                       ? QStringLiteral("VpnPlatformException(%1): %2").arg(errorCode, *text)
                       : QStringLiteral("VpnPlatformException(%1)").arg(errorCode))
    , code(errorCode)
    , message(text)
{}

namespace {
const QString kMacAppNotInstalled = QStringLiteral("mac_app_not_installed");

// The code to log for a channel failure that is not a missing implementation. Time-outs and dropped
// connections carry no code of their own.
QString errorCode(const NativeChannelError& e)
{
    // A code sent by the core always wins over the kind; kinds other than time-out and disconnect
    // give an empty string.
    if (!e.code.isEmpty())
        return e.code;
    switch (e.kind) {
    case NativeChannelError::Kind::Timeout:
        return QStringLiteral("timeout");
    case NativeChannelError::Kind::Disconnected:
        return QStringLiteral("channel_closed");
    default:
        return QString();
    }
}

// Names for log lines only: both booleans share one name, and undefined is logged as Null.
QString typeName(const QCborValue& value)
{
    switch (value.type()) {
    case QCborValue::Integer:
        return QStringLiteral("int");
    case QCborValue::Double:
        return QStringLiteral("double");
    case QCborValue::String:
        return QStringLiteral("String");
    case QCborValue::ByteArray:
        return QStringLiteral("bytes");
    case QCborValue::Map:
        return QStringLiteral("Map");
    case QCborValue::Array:
        return QStringLiteral("List");
    case QCborValue::False:
    case QCborValue::True:
        return QStringLiteral("bool");
    case QCborValue::Null:
    case QCborValue::Undefined:
        return QStringLiteral("Null");
    default:
        return QStringLiteral("other");
    }
}

// Strings print bare, null and undefined as null, everything else in compact CBOR diagnostic
// notation.
QString valueText(const QCborValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("null");
    return value.toDiagnosticNotation(QCborValue::Compact);
}
} // namespace

// Without a given credential service one is built on the same channel, which may be null so that
// it also uses the shared channel.
VpnPlatform::VpnPlatform(std::shared_ptr<NativeChannel> channel,
                         std::shared_ptr<VpnCredentialService> credentials, Timing timing)
    : m_d(std::make_shared<State>())
{
    m_d->credentials = credentials ? std::move(credentials) : std::make_shared<VpnCredentialService>(channel);
    m_d->channel = std::move(channel);
    m_d->timing = timing;
}

VpnPlatform::~VpnPlatform() = default;

QCoro::Task<QCborValue> VpnPlatform::call(const std::shared_ptr<State>& d, const QString& method,
                                          const QCborValue& args)
{
    // Looked up at every call, so with no channel given a shared channel that appears or changes
    // later is picked up.
    const std::shared_ptr<NativeChannel> channel = d->channel ? d->channel : NativeApiClient::sharedChannel();
    // Without a channel the client runs outside its native shell.
    if (!channel)
        throw NativeChannelError(NativeChannelError::Kind::MissingImplementation);
    return channel->call(method, args);
}

QCoro::Task<VpnConnectionState> VpnPlatform::status()
{
    return statusOf(m_d);
}

QCoro::Task<VpnConnectionState> VpnPlatform::statusOf(std::shared_ptr<State> d)
{
    // A missing core counts as disconnected; a core that failed to answer stays unknown.
    co_return (co_await readStatus(std::move(d))).value_or(VpnConnectionState::disconnected);
}

QCoro::Task<std::optional<VpnConnectionState>> VpnPlatform::readStatus(std::shared_ptr<State> d)
{
    try {
        const QCborValue result = co_await call(d, QStringLiteral("status"));
        const VpnConnectionState state = VpnState::fromNative(result);
        if (state == VpnConnectionState::unknown)
            qCWarning(lcVpnPlatform).noquote()
                << QStringLiteral("[status] unreadable answer: type=%1").arg(typeName(result));
        co_return state;
    } catch (const NativeChannelError& e) {
        // Polled every second: kept at debug level so a core-less run does not flood the log.
        if (e.kind == NativeChannelError::Kind::MissingImplementation) {
            qCDebug(lcVpnPlatform).noquote() << QStringLiteral("[status] %1: disconnected").arg(e.toString());
            co_return std::nullopt;
        }
        // The core is there but did not say: the tunnel may well be up.
        qCDebug(lcVpnPlatform).noquote() << QStringLiteral("[status] %1: unknown").arg(e.toString());
    }
    // Reached only after a channel error other than MissingImplementation.
    co_return VpnConnectionState::unknown;
}

QCoro::Task<VpnConnectionState> VpnPlatform::toggle()
{
    return toggleOf(m_d);
}

QCoro::Task<VpnConnectionState> VpnPlatform::stop()
{
    return toggleOf(m_d, Way::StopOnly);
}

QCoro::Task<VpnConnectionState> VpnPlatform::start()
{
    return toggleOf(m_d, Way::StartOnly);
}

// Cases in order: no core (stop gives disconnected, the others throw), unreadable state (stop
// returns it, the others throw), nothing to do (stop of an inactive tunnel or start of an active
// one returns the current state), then the switch. A plain toggle never returns early.
QCoro::Task<VpnConnectionState> VpnPlatform::toggleOf(std::shared_ptr<State> d, Way way)
{
    const bool stopOnly = way == Way::StopOnly;
    const std::optional<VpnConnectionState> reading = co_await readStatus(d);
    if (!reading) {
        qCWarning(lcVpnPlatform).noquote() << QStringLiteral("[toggle] native core not running");
        if (stopOnly)
            co_return VpnConnectionState::disconnected;
        throw VpnPlatformException(coreNotRunningCode, std::nullopt);
    }
    const VpnConnectionState current = *reading;
    qCInfo(lcVpnPlatform).noquote()
        << QStringLiteral("[toggle] current status=%1").arg(VpnState::toString(current));
    if (current == VpnConnectionState::unknown) {
        // A toggle flips: without knowing which way, it could turn a live tunnel off.
        qCWarning(lcVpnPlatform).noquote() << QStringLiteral("[toggle] state unreadable: nothing switched");
        if (stopOnly)
            co_return current;
        throw VpnPlatformException(stateUnknownCode, std::nullopt);
    }
    if (stopOnly && !VpnState::isActive(current))
        co_return current;
    if (way == Way::StartOnly && VpnState::isActive(current))
        co_return current;

    // Stays CBOR null when the tunnel is active, so switching off sends no credential.
    QCborValue uuidHex(QCborValue::Null);
    qint64 speedLimitKbps = 0;
    if (!VpnState::isActive(current)) {
        // Only a start asks for a credential; its exceptions reach the caller before anything is
        // switched.
        const VpnCredential credential = co_await d->credentials->credential();
        qCInfo(lcVpnPlatform).noquote()
            << QStringLiteral("[toggle] credential obtained, uuidHex_len=%1 speedLimitKbps=%2")
                   .arg(credential.uuidHex.size())
                   .arg(credential.speedLimitKbps);
        uuidHex = credential.uuidHex;
        speedLimitKbps = credential.speedLimitKbps;
    }

    const AppState& app = AppState::instance();
    QCborMap args;
    args.insert(QStringLiteral("uuidHex"), uuidHex);
    args.insert(QStringLiteral("serverGroups"), ServerGroupsService::instance().currentJsonOrEmptyList());
    args.insert(QStringLiteral("speedLimitKbps"), speedLimitKbps);
    args.insert(QStringLiteral("authToken"),
                app.authToken ? QCborValue(*app.authToken) : QCborValue(QCborValue::Null));
    // The carrier is whatever AppState holds at this moment; a dynamic-config refresh finishing
    // later does not change this switch.
    args.insert(QStringLiteral("vlessCarrier"), app.effectiveVlessCarrierWireValue());

    try {
        const QCborValue result = co_await call(d, QStringLiteral("toggle"), args);
        qCInfo(lcVpnPlatform).noquote()
            << QStringLiteral("[toggle] platform result=%1").arg(valueText(result));
        co_return VpnState::fromNative(result);
    } catch (const NativeChannelError& e) {
        if (e.kind == NativeChannelError::Kind::MissingImplementation) {
            qCWarning(lcVpnPlatform).noquote()
                << QStringLiteral("[toggle] native core missing: running outside the native shell");
            throw VpnPlatformException(coreNotRunningCode, std::nullopt);
        }
        const QString code = errorCode(e);
        qCWarning(lcVpnPlatform).noquote()
            << QStringLiteral("[toggle] platform error: code=%1 msg=%2").arg(code, e.message);
        // A refused credential is not offered again: the next start asks for a new one.
        if (e.kind == NativeChannelError::Kind::Platform && code == credentialRefusedCode)
            d->credentials->forgetCached();
        // Only these platform codes reach the caller as exceptions, a null message becoming
        // nullopt; every other error falls through to unknown.
        if (e.kind == NativeChannelError::Kind::Platform &&
            (code == kMacAppNotInstalled || isTunnelFailureCode(code) || code == tunnelServiceMissingCode ||
             code == tunnelServiceRefusedCode))
            throw VpnPlatformException(code,
                                       e.message.isNull() ? std::nullopt : std::optional<QString>(e.message));
    }
    // The switch failed half-way or timed out: which way the tunnel went is for the next read to say.
    co_return VpnConnectionState::unknown;
}

// Three codes count as tunnel failures: TLS error, refused credential and unreachable server.
bool VpnPlatform::isTunnelFailureCode(const QString& code)
{
    return code == tlsErrorCode || code == credentialRefusedCode || code == serverUnreachableCode;
}

QCoro::Task<VpnPlatform::StatusUpdate> VpnPlatform::statusUpdate(VpnConnectionState known)
{
    return statusUpdateOf(m_d, known);
}

QCoro::Task<VpnPlatform::StatusUpdate> VpnPlatform::statusUpdateOf(std::shared_ptr<State> d,
                                                                   VpnConnectionState known)
{
    // Built before the wait: g++ 12 cannot keep a literal's array among a coroutine's temporaries.
    QCborMap args;
    // Sends the state the caller already knows by name; an unreadable answer or any channel error
    // but unknown_method gives a default StatusUpdate.
    args.insert(QStringLiteral("known"), VpnState::name(known));
    const QString method = QStringLiteral("statusUpdate");
    try {
        const QCborValue result = co_await call(d, method, args);
        const VpnConnectionState state = VpnState::fromNative(result);
        if (state != VpnConnectionState::unknown)
            co_return StatusUpdate{StatusUpdate::Kind::State, state};
        qCWarning(lcVpnPlatform).noquote()
            << QStringLiteral("[status-update] unreadable answer: type=%1").arg(typeName(result));
    } catch (const NativeChannelError& e) {
        if (e.kind == NativeChannelError::Kind::Platform && e.code == QLatin1String("unknown_method")) {
            qCInfo(lcVpnPlatform).noquote()
                << QStringLiteral("[status-update] not offered by the core: polling");
            // unknown_method means the core does not offer this call: Unsupported tells the caller
            // to poll, carrying disconnected as its state.
            co_return StatusUpdate{StatusUpdate::Kind::Unsupported, VpnConnectionState::disconnected};
        }
        qCDebug(lcVpnPlatform).noquote() << QStringLiteral("[status-update] %1").arg(e.toString());
    }
    co_return StatusUpdate{};
}

QCoro::Task<NetworkMetrics> VpnPlatform::metrics()
{
    return metricsOf(m_d);
}

// Every exception is caught, so metrics never throw: each failure is logged at a level by cause
// and zero metrics are returned.
QCoro::Task<NetworkMetrics> VpnPlatform::metricsOf(std::shared_ptr<State> d)
{
    try {
        qCDebug(lcVpnPlatform).noquote() << QStringLiteral("[metrics] calling platform channel");
        const QCborValue raw = co_await call(d, QStringLiteral("metrics"));
        qCDebug(lcVpnPlatform).noquote() << QStringLiteral("[metrics] raw platform value: type=%1 value=%2")
                                                .arg(typeName(raw), valueText(raw));
        const NetworkMetrics m = NetworkMetrics::fromPlatform(raw);
        qCDebug(lcVpnPlatform).noquote()
            << QStringLiteral(
                   "[metrics] parsed: upload=%1 download=%2 totalUpload=%3 totalDownload=%4 latency=%5ms")
                   .arg(m.uploadBytesPerSecond)
                   .arg(m.downloadBytesPerSecond)
                   .arg(m.totalUploadBytes)
                   .arg(m.totalDownloadBytes)
                   .arg(m.latestLatencyMs);
        co_return m;
    } catch (const NativeChannelError& e) {
        if (e.kind == NativeChannelError::Kind::MissingImplementation)
            qCDebug(lcVpnPlatform).noquote()
                << QStringLiteral("[metrics] native core missing: running outside the native shell");
        else
            qCWarning(lcVpnPlatform).noquote()
                << QStringLiteral("[metrics] platform error: code=%1 msg=%2").arg(errorCode(e), e.message);
    } catch (const std::exception& e) {
        qCWarning(lcVpnPlatform).noquote()
            << QStringLiteral("[metrics] unexpected error: %1").arg(errorText(e));
    } catch (...) {
        qCWarning(lcVpnPlatform).noquote() << QStringLiteral("[metrics] unexpected error: unknown");
    }
    co_return NetworkMetrics::zero();
}

QCoro::Task<VpnPlatform::ReconnectResult> VpnPlatform::reconnect()
{
    return reconnectOf(m_d);
}

QCoro::Task<VpnPlatform::ReconnectResult> VpnPlatform::reconnectOf(std::shared_ptr<State> d)
{
    // Forced first, so a credential failure throws before the tunnel is touched; the new
    // credential is cached, and the start below reuses it.
    const VpnCredential fresh = co_await d->credentials->credential(true);

    if (VpnState::isActive(co_await statusOf(d))) {
        // The result is ignored: the poll below decides when the tunnel is down.
        co_await toggleOf(d);
        // Waiting for the disconnected state; a tunnel that never gets there is started anyway.
        const QDeadlineTimer deadline(d->timing.disconnectTimeoutMs);
        bool stopped = false;
        // Sleeps before each read: a 5000 ms deadline with a 500 ms interval reads the state about
        // ten times at most.
        while (!deadline.hasExpired()) {
            co_await sleepFor(d->timing.pollIntervalMs);
            const VpnConnectionState state = co_await statusOf(d);
            qCInfo(lcVpnPlatform).noquote()
                << QStringLiteral("[reconnect] waiting for disconnected, current=%1")
                       .arg(VpnState::toString(state));
            if (state == VpnConnectionState::disconnected) {
                stopped = true;
                break;
            }
        }
        if (!stopped)
            qCWarning(lcVpnPlatform).noquote()
                << QStringLiteral("[reconnect] timed out waiting for disconnected");
    }

    // Starts the tunnel, either after the stop above or at once when it was not active.
    co_await toggleOf(d);

    std::optional<VpnConnectionState> settled;
    const QDeadlineTimer deadline(d->timing.settleTimeoutMs);
    while (!deadline.hasExpired()) {
        co_await sleepFor(d->timing.pollIntervalMs);
        const VpnConnectionState state = co_await statusOf(d);
        qCInfo(lcVpnPlatform).noquote()
            << QStringLiteral("[reconnect] polling, current=%1").arg(VpnState::toString(state));
        // Any state but connecting or disconnecting ends the wait, unknown and disconnected
        // included.
        if (state != VpnConnectionState::connecting && state != VpnConnectionState::disconnecting) {
            settled = state;
            break;
        }
    }
    if (!settled) {
        qCWarning(lcVpnPlatform).noquote()
            << QStringLiteral("[reconnect] timed out waiting for settled state");
        // After the deadline one last reading is taken and returned, whatever it is.
        settled = co_await statusOf(d);
    }
    qCInfo(lcVpnPlatform).noquote()
        << QStringLiteral("[reconnect] settled state=%1").arg(VpnState::toString(*settled));
    // Returns the forced credential's expiry together with the final state.
    co_return ReconnectResult{fresh.expiresAt, *settled};
}

QCoro::Task<std::optional<qint64>> VpnPlatform::currentServerGroupIndex()
{
    return groupIndexOf(m_d);
}

// Channel errors and non-integer answers both give nullopt; only a CBOR integer is taken as a
// group index.
QCoro::Task<std::optional<qint64>> VpnPlatform::groupIndexOf(std::shared_ptr<State> d)
{
    try {
        const QCborValue result = co_await call(d, QStringLiteral("currentServerGroupIndex"));
        // Anything but an integer means the core cannot say which group is in use.
        if (result.isInteger())
            co_return result.toInteger();
    } catch (const NativeChannelError& e) {
        qCDebug(lcVpnPlatform).noquote() << QStringLiteral("[server-group-index] %1: none").arg(e.toString());
    }
    co_return std::nullopt;
}

// Waits until the groups service is ready, whereas toggle sends its current JSON without waiting.
QCoro::Task<QString> VpnPlatform::serverGroupsJson()
{
    ServerGroupsService& groups = ServerGroupsService::instance();
    co_await groups.ready();
    co_return groups.currentJsonOrEmptyList();
}

// Reads the credential service's cache without fetching; nullopt while nothing is cached, a fetch
// still running included.
std::optional<QDateTime> VpnPlatform::cachedCredentialExpiresAt() const
{
    const auto cached = m_d->credentials->cachedCredential();
    if (!cached)
        return std::nullopt;
    return cached->expiresAt;
}
