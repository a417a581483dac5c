/*
 * Dispatches requests of the vpn channel by method name to the backend transport, the tunnel, the
 * traffic meter and the browser proxy, and refuses every request on the push channel. A
 * statusUpdate call whose known state is already stale is answered at once; otherwise it is parked
 * as a Waiter with its own single-shot timer. The next tunnel state change whose text differs
 * answers it; failing that, the timer answers it with whatever state holds then. The same state
 * changes start and stop the traffic meter.
 */
#include "core_service.h"

#include "core_log.h"

CoreService::CoreService(const Options& options, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_tunnel(options.engine, options.tunnelHelper)
    , m_proxy(options.engine)
    , m_backend(options.backendUrl, options.engine)
    , m_meter([this] {
        // The tunnel's own engine and the browser's both carry the user's traffic.
        // The tunnel's bytes as its helper counted them, and the browser's engine's own.
        const StatsClient::Traffic tunnel = m_tunnel.takeTraffic();
        // The meter's sampler: each call drains both counters, so bytes reported here are not
        // reported again next sample. The browser's share is added only while a proxy session
        // exists.
        TrafficMeter::Delta delta{tunnel.uplink, tunnel.downlink};
        if (EngineSession* browser = m_proxy.session()) {
            const StatsClient::Traffic traffic = browser->takeTraffic();
            delta.up += traffic.uplink;
            delta.down += traffic.downlink;
        }
        return delta;
    })
{
    connect(&m_tunnel, &VpnTunnel::stateChanged, this, &CoreService::onTunnelStateChanged);
    connect(&m_tunnel, &VpnTunnel::latencyMeasured, &m_meter, &TrafficMeter::addLatency);
}

CoreService::~CoreService()
{
    for (const Waiter& waiter : std::as_const(m_waiters))
        delete waiter.timer;
}

void CoreService::handleVpn(const NativeWire::Request& request, const Responder& reply)
{
    const QString& method = request.method;
    const QCborMap args = request.args.toMap();
    if (method == QLatin1String("httpRequest")) {
        m_backend.send(args, reply);
    } else if (method == QLatin1String("toggle")) {
        m_tunnel.toggle(args, reply);
    } else if (method == QLatin1String("status")) {
        m_tunnel.readState(reply);
    } else if (method == QLatin1String("statusUpdate")) {
        statusUpdate(args, reply);
    } else if (method == QLatin1String("metrics")) {
        reply.result(m_meter.figures());
    } else if (method == QLatin1String("currentServerGroupIndex")) {
        reply.result(m_tunnel.currentServerGroupIndex());
    } else if (method == QLatin1String("browserProxyStart")) {
        m_proxy.start(args, reply);
    } else if (method == QLatin1String("browserProxyStop")) {
        m_proxy.stop();
        reply.result(QCborValue(QCborValue::Null));
    } else {
        reply.error(QStringLiteral("unknown_method"),
                    QStringLiteral("no method %1 on this channel").arg(method));
    }
}

void CoreService::handlePush(const NativeWire::Request& request, const Responder& reply)
{
    // No push provider exists on a Linux desktop: every method of the channel says so.
    reply.error(
        QStringLiteral("unsupported"),
        QStringLiteral("push notifications are not available on this platform (%1)").arg(request.method));
}

void CoreService::statusUpdate(const QCborMap& args, const Responder& reply)
{
    const QString current = VpnTunnel::stateText(m_tunnel.state());
    const QString known = args.value(QLatin1String("known")).toString();
    // Only a client whose known text equals the current one waits, up to statusWaitMs; any other
    // client gets the current text immediately.
    if (known != current)
        return reply.result(current);
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    // The timer finds its waiter by pointer, not by index, because a state change may have removed
    // or re-queued entries. If the waiter was already answered, no entry matches and only the
    // timer is freed.
    connect(timer, &QTimer::timeout, this, [this, timer] {
        for (qsizetype i = 0; i < m_waiters.size(); ++i) {
            if (m_waiters.at(i).timer == timer) {
                m_waiters.at(i).reply.result(VpnTunnel::stateText(m_tunnel.state()));
                m_waiters.removeAt(i);
                break;
            }
        }
        timer->deleteLater();
    });
    timer->start(m_options.statusWaitMs);
    m_waiters.append({reply, known, timer});
}

void CoreService::onTunnelStateChanged()
{
    const VpnTunnel::State state = m_tunnel.state();
    // The meter starts on Connected and stops only on Disconnected; any other state leaves it as
    // it is.
    if (state == VpnTunnel::State::Connected && !m_meter.isRunning())
        m_meter.start();
    else if (state == VpnTunnel::State::Disconnected)
        m_meter.stop();

    const QString current = VpnTunnel::stateText(state);
    // The list is swapped out first, so a waiter whose known text equals the new state can be
    // re-queued with its timer still running. Every other waiter is answered with the new text and
    // its timer released.
    const QList<Waiter> waiters = std::exchange(m_waiters, {});
    for (const Waiter& waiter : waiters) {
        if (waiter.known == current) {
            m_waiters.append(waiter);
            continue;
        }
        waiter.reply.result(current);
        waiter.timer->deleteLater();
    }
}
