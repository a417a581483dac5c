/*
 * Serves the native channel methods on a simulated core. handleVpn sends httpRequest to
 * BackendTransport, tunnel methods to SimulatedTunnel and proxy methods to BrowserProxy, while
 * handlePush keeps a push permission and a token in memory. Before normal handling, each method is
 * looked up in the fault table, which can make it fail, answer null, never answer or drop. The
 * _control method on the VPN channel changes faults, the backend timeout or the permission, or
 * drops the tunnel, at run time, and proxy traffic is added to the tunnel's counters through the
 * proxy's sink.
 */
#include "core_service.h"

#include "server_groups.h"

#include <QRandomGenerator>
#include <QTextStream>

namespace {
void logLine(const QString& line)
{
    QTextStream(stderr) << "[core] " << line << Qt::endl;
}

const QString kUnsupported = QStringLiteral("unsupported");
} // namespace

CoreService::CoreService(const Options& options, FaultTable faults, QObject* parent)
    : QObject(parent)
    , m_faults(std::move(faults))
    , m_tunnel(options.tunnel)
    , m_proxy([this](qint64 up, qint64 down) { m_tunnel.addProxyTraffic(up, down); })
    , m_backend(options.backendUrl)
    , m_permission(options.pushPermission)
    , m_proxyNewPortEachStart(options.proxyNewPortEachStart)
{
    // A fresh token per core run, as a provider would hand out per installation.
    quint32 words[8];
    // Eight 32-bit random words make 32 bytes, which hex-encode to a 64-character token that stays
    // the same for the life of this object.
    QRandomGenerator::system()->fillRange(words);
    m_pushToken =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex());
}

// Exact, case-sensitive names; "Authorized" or any other text yields nullopt, which control
// reports as an unknown push permission.
std::optional<CoreService::PushPermission> CoreService::permissionFromText(const QString& text)
{
    if (text == QLatin1String("not_determined"))
        return PushPermission::NotDetermined;
    if (text == QLatin1String("authorized"))
        return PushPermission::Authorized;
    if (text == QLatin1String("denied"))
        return PushPermission::Denied;
    if (text == QLatin1String("unsupported"))
        return PushPermission::Unsupported;
    return std::nullopt;
}

QString CoreService::permissionText(PushPermission permission)
{
    switch (permission) {
    case PushPermission::NotDetermined:
        return QStringLiteral("not_determined");
    case PushPermission::Authorized:
        return QStringLiteral("authorized");
    case PushPermission::Denied:
        return QStringLiteral("denied");
    case PushPermission::Unsupported:
        return kUnsupported;
    }
    // Reached only for a value outside the four enumerators, which is then reported as
    // unsupported.
    return kUnsupported;
}

bool CoreService::applyFault(const QString& method, const Responder& reply)
{
    // One fault per method name, applied to every call of that method until it is cleared.
    const auto fault = m_faults.find(method);
    if (!fault)
        return false;
    switch (fault->kind) {
    case Fault::Kind::Error:
        reply.error(fault->code, fault->message);
        break;
    case Fault::Kind::Null:
        reply.result(QCborValue(QCborValue::Null));
        break;
    // The responder is never called, so the caller waits until its own timeout, if it has one.
    case Fault::Kind::Hang:
        break; // never answered
    case Fault::Kind::Drop:
        reply.drop();
        break;
    }
    // True for every fault kind, Hang included, so the real handler never runs while a fault is
    // set.
    return true;
}

void CoreService::handleVpn(const NativeWire::Request& request, const Responder& reply)
{
    const QString& method = request.method;
    const QCborMap args = request.args.toMap();
    // _control is checked before the fault table, so a fault can never block the control method
    // itself; control also refuses _control as a fault target.
    if (method == QLatin1String("_control"))
        return control(args, reply);
    if (applyFault(method, reply))
        return;

    if (method == QLatin1String("httpRequest")) {
        // An error code becomes an error reply, an envelope becomes its bytes, and no reply
        // becomes null.
        m_backend.send(args, [reply](const BackendTransport::Outcome& outcome) {
            if (!outcome.errorCode.isEmpty())
                reply.error(outcome.errorCode, outcome.errorMessage);
            else if (outcome.envelope)
                reply.result(*outcome.envelope);
            else
                reply.result(QCborValue(QCborValue::Null));
        });
    } else if (method == QLatin1String("toggle")) {
        const auto result = m_tunnel.toggle(args);
        if (!result.errorCode.isEmpty())
            reply.error(result.errorCode, result.errorMessage);
        else
            reply.result(result.state);
    } else if (method == QLatin1String("status")) {
        reply.result(SimulatedTunnel::stateText(m_tunnel.state()));
    } else if (method == QLatin1String("metrics")) {
        reply.result(m_tunnel.metrics());
    } else if (method == QLatin1String("currentServerGroupIndex")) {
        reply.result(m_tunnel.currentServerGroupIndex());
    } else if (method == QLatin1String("browserProxyStart")) {
        browserProxyStart(args, reply);
    } else if (method == QLatin1String("browserProxyStop")) {
        m_proxy.stop();
        reply.result(QCborValue(QCborValue::Null));
    } else {
        reply.error(QStringLiteral("unknown_method"),
                    QStringLiteral("no method %1 on this channel").arg(method));
    }
}

void CoreService::browserProxyStart(const QCborMap& args, const Responder& reply)
{
    // The credential is only checked, not used; a value isUuidHex rejects gets invalid_credential
    // and no proxy starts.
    if (!isUuidHex(args.value(QLatin1String("uuidHex")).toString()))
        return reply.error(QStringLiteral("invalid_credential"),
                           QStringLiteral("uuidHex must be 32 hex digits"));
    QString error;
    // With proxyNewPortEachStart each call moves the proxy to a new port; otherwise a running
    // proxy keeps its port.
    const quint16 port = m_proxy.start(&error, m_proxyNewPortEachStart);
    if (port == 0)
        return reply.error(QStringLiteral("proxy_start_failed"), error);
    reply.result(qint64(port));
}

void CoreService::handlePush(const NativeWire::Request& request, const Responder& reply)
{
    const QString& method = request.method;
    if (applyFault(method, reply))
        return;
    // The unsupported check comes first in each known method, so when push is unsupported every
    // one of them fails with "unsupported".
    const bool unsupported = m_permission == PushPermission::Unsupported;

    if (method == QLatin1String("notificationPermissionStatus")) {
        if (unsupported)
            return reply.error(kUnsupported, QStringLiteral("push is not available"));
        reply.result(permissionText(m_permission));
    } else if (method == QLatin1String("requestNotificationPermission")) {
        if (unsupported)
            return reply.error(kUnsupported, QStringLiteral("push is not available"));
        // The "user" grants a first request; a refusal stands until changed in the system settings.
        if (m_permission == PushPermission::NotDetermined)
            m_permission = PushPermission::Authorized;
        // Denied stays Denied, so the call answers false; only NotDetermined is turned into
        // Authorized.
        reply.result(m_permission == PushPermission::Authorized);
    } else if (method == QLatin1String("requestPushToken")) {
        if (unsupported)
            return reply.error(kUnsupported, QStringLiteral("push is not available"));
        // A token is handed out only while authorized; NotDetermined and Denied both get
        // permission_denied.
        if (m_permission != PushPermission::Authorized)
            return reply.error(QStringLiteral("permission_denied"),
                               QStringLiteral("notifications not allowed"));
        reply.result(m_pushToken);
    } else if (method == QLatin1String("disablePushNotifications")) {
        if (unsupported)
            return reply.error(kUnsupported, QStringLiteral("push is not available"));
        reply.result(QCborValue(QCborValue::Null));
    } else {
        reply.error(QStringLiteral("unknown_method"),
                    QStringLiteral("no method %1 on this channel").arg(method));
    }
}

void CoreService::control(const QCborMap& args, const Responder& reply)
{
    // Only the first key present, in the order tunnel, backendTimeoutMs, pushPermission, is
    // applied; a map that names several changes one thing.
    if (args.contains(QLatin1String("tunnel"))) {
        if (args.value(QLatin1String("tunnel")).toString() != QLatin1String("drop"))
            return reply.error(QStringLiteral("invalid_control"), QStringLiteral("tunnel: only \"drop\""));
        m_tunnel.drop();
        return reply.result(true);
    }
    if (args.contains(QLatin1String("backendTimeoutMs"))) {
        // toInteger(0) turns a missing or non-integer value into 0, which the range check refuses;
        // the upper limit is 600000 ms, ten minutes.
        const qint64 ms = args.value(QLatin1String("backendTimeoutMs")).toInteger(0);
        if (ms <= 0 || ms > 600'000)
            return reply.error(QStringLiteral("invalid_control"),
                               QStringLiteral("backendTimeoutMs: 1 to 600000 milliseconds"));
        // Only requests sent after this use the new timeout.
        m_backend.setTransferTimeoutMs(int(ms));
        return reply.result(true);
    }
    if (args.contains(QLatin1String("pushPermission"))) {
        const auto permission = permissionFromText(args.value(QLatin1String("pushPermission")).toString());
        if (!permission)
            return reply.error(QStringLiteral("invalid_control"), QStringLiteral("unknown push permission"));
        m_permission = *permission;
        return reply.result(true);
    }

    const QString method = args.value(QLatin1String("method")).toString();
    const QString faultText = args.value(QLatin1String("fault")).toString();
    if (method.isEmpty() || method == QLatin1String("_control"))
        return reply.error(QStringLiteral("invalid_control"), QStringLiteral("a method is required"));
    // "clear" removes the fault for that method and always answers true.
    if (faultText == QLatin1String("clear")) {
        m_faults.clear(method);
        logLine(QStringLiteral("fault cleared: %1").arg(method));
        return reply.result(true);
    }
    // kindFromText decides which fault names are known; anything it rejects, an empty fault
    // included, is reported as an error.
    const auto kind = FaultTable::kindFromText(faultText);
    if (!kind)
        return reply.error(QStringLiteral("invalid_control"),
                           QStringLiteral("unknown fault '%1'").arg(faultText));
    Fault fault;
    fault.kind = *kind;
    fault.code = args.value(QLatin1String("code")).toString();
    fault.message = args.value(QLatin1String("message")).toString();
    // Only Error faults need a code; for the other kinds, code and message are stored but
    // applyFault does not use them.
    if (fault.kind == Fault::Kind::Error && fault.code.isEmpty())
        return reply.error(QStringLiteral("invalid_control"), QStringLiteral("an error fault needs a code"));
    m_faults.set(method, fault);
    logLine(QStringLiteral("fault set: %1 → %2").arg(method, faultText));
    reply.result(true);
}
