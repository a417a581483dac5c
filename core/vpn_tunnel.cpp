/*
 * Drives the system tunnel through a helper service: whether the tunnel is up is always taken from
 * the helper's replies, which apply() folds into the local state, traffic counters and latency
 * signal. A start created in begin() walks its server list one server at a time through tryNext()
 * and tryServer(), resolving names locally. It stays in m_start until a helper answer settles it.
 * While it exists, status replies do not overwrite the state, and its queued responders are
 * answered in finishStart() or tryServer(). setState() runs a one-second poll whenever the state
 * is not Disconnected.
 */
#include "vpn_tunnel.h"

#include "core_log.h"

#include <QHostAddress>
#include <QHostInfo>

namespace {
// Status is asked for once a second while the tunnel is not down.
constexpr int kPollMs = 1000;
// Timeout for the short requests, status and down.
constexpr int kQuickRequestMs = 15'000;
// A start waits for the engine, its probe and the rules: the engine's own limits, and some.
constexpr int kStartRequestMs = 60'000;

// Codes meaning the helper could not be reached or would not serve; callers treat any of them as
// there being no tunnel at all.
bool isServiceFailure(const QString& code)
{
    return code == TunnelHelperClient::serviceMissing || code == TunnelHelperClient::serviceRefused ||
           code == TunnelHelperClient::serviceFailed;
}
} // namespace

// The poll timer is only set up here; setState() starts it once the state leaves Disconnected.
VpnTunnel::VpnTunnel(const EngineSettings& settings, const QString& helperSocket, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_helper(helperSocket)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &VpnTunnel::poll);
    // A tunnel left up by an earlier run of this core (or by another user's) is found and followed.
    if (m_helper.isConfigured())
        QTimer::singleShot(0, this, &VpnTunnel::poll);
}

VpnTunnel::~VpnTunnel() = default;

// The trailing return covers values outside the enum, which the switch leaves unmatched.
QString VpnTunnel::stateText(State state)
{
    switch (state) {
    case State::Disconnected:
        return QStringLiteral("disconnected");
    case State::Connecting:
        return QStringLiteral("connecting");
    case State::Connected:
        return QStringLiteral("connected");
    case State::Disconnecting:
        return QStringLiteral("disconnecting");
    }
    return QStringLiteral("disconnected");
}

// Any other text, including an empty one, reads as Disconnected.
VpnTunnel::State VpnTunnel::fromHelper(const QString& state)
{
    if (state == QLatin1String("up"))
        return State::Connected;
    // Blocked: the rules hold every packet back while the helper brings the engine back. To the
    // client that is a tunnel on its way up again, which it may still switch off.
    if (state == QLatin1String("connecting") || state == QLatin1String("blocked"))
        return State::Connecting;
    return State::Disconnected;
}

// Repeated states are ignored, so stateChanged and the log line only follow a real change.
void VpnTunnel::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    coreLog(QStringLiteral("tunnel %1").arg(stateText(state)));
    // Reaching Disconnected stops the poll and forgets the group index, so
    // currentServerGroupIndex() reads null until a later start succeeds; any other state arms the
    // poll if it is not running.
    if (state == State::Disconnected) {
        m_poll.stop();
        m_groupIndex = -1;
    } else if (!m_poll.isActive()) {
        m_poll.start();
    }
    Q_EMIT stateChanged();
}

// Failed replies are ignored entirely, so a lost status leaves counters and state as they were.
void VpnTunnel::apply(const TunnelReply& reply)
{
    if (!reply.ok)
        return;
    // For one tunnel the helper's counters only grow, so a drop means a new tunnel: with 5000 seen
    // and a reply of 300, the taken marks go to 0 and the next takeTraffic() yields 300.
    if (reply.uplink < m_seenUplink || reply.downlink < m_seenDownlink) {
        // Counted afresh: a tunnel brought up again since.
        m_takenUplink = m_takenDownlink = 0;
    }
    m_seenUplink = reply.uplink;
    m_seenDownlink = reply.downlink;
    // Latency is emitted only when the probe count has moved on, so one measurement read by two
    // polls is reported once.
    if (reply.probes > m_seenProbes && reply.latencyMs > 0)
        Q_EMIT latencyMeasured(reply.latencyMs);
    m_seenProbes = reply.probes;
    // While a start of ours runs, its own outcome says where the tunnel is.
    if (!m_start)
        setState(fromHelper(reply.state));
}

// m_polling keeps a single status request in flight; ticks that come before its answer are
// dropped.
void VpnTunnel::poll()
{
    if (m_polling)
        return;
    m_polling = true;
    m_helper.send("status\n", kQuickRequestMs, this, [this](const TunnelReply& reply) {
        m_polling = false;
        // Failure codes other than the service ones leave the state as it was until a later poll
        // gets through.
        if (reply.ok)
            apply(reply);
        else if (!m_start && isServiceFailure(reply.code))
            setState(State::Disconnected); // no helper, no tunnel
    });
}

// Without a helper, or while our own start runs, the local state is answered at once; otherwise a
// fresh status is applied first.
void VpnTunnel::readState(const Responder& reply)
{
    if (!m_helper.isConfigured() || m_start)
        return reply.result(stateText(m_state));
    m_helper.send("status\n", kQuickRequestMs, this, [this, reply](const TunnelReply& answer) {
        if (answer.ok)
            apply(answer);
        else if (!m_start && isServiceFailure(answer.code))
            setState(State::Disconnected);
        reply.result(stateText(m_state));
    });
}

// Each call hands out the bytes since the last call and moves the marks up, so nothing is counted
// twice: seen 1200 after taken 1000 gives 200, then 0 until a poll raises seen. While down it
// returns nothing and leaves the marks.
StatsClient::Traffic VpnTunnel::takeTraffic()
{
    if (m_state == State::Disconnected)
        return {};
    StatsClient::Traffic traffic;
    traffic.uplink = std::max<qint64>(0, m_seenUplink - m_takenUplink);
    traffic.downlink = std::max<qint64>(0, m_seenDownlink - m_takenDownlink);
    m_takenUplink = m_seenUplink;
    m_takenDownlink = m_seenDownlink;
    return traffic;
}

// A tunnel found up from an earlier run has index -1, because only a start of ours that succeeded
// sets it, and so reads as null.
QCborValue VpnTunnel::currentServerGroupIndex() const
{
    if (m_state != State::Connected || m_groupIndex < 0)
        return QCborValue(QCborValue::Null);
    return QCborValue(qint64(m_groupIndex));
}

// Start or stop is decided from a fresh status, not from m_state, which may be up to a poll
// interval old.
void VpnTunnel::toggle(const QCborMap& args, const Responder& reply)
{
    if (m_start) {
        // A stop while a start is under way: the helper answers that start as stopped.
        return stop(reply);
    }
    // Whether this is a start or a stop is the helper's to say: another program may have switched it.
    m_helper.send("status\n", kQuickRequestMs, this, [this, args, reply](const TunnelReply& answer) {
        // An absent or refusing helper ends the toggle with its error; other failed replies fall
        // through, apply() ignores them, and the decision rests on the last known state.
        if (!answer.ok && isServiceFailure(answer.code)) {
            setState(State::Disconnected);
            return reply.error(answer.code, answer.message);
        }
        apply(answer);
        // m_start is checked again because another toggle's start may have begun while this status
        // request was out.
        if (m_start || m_state != State::Disconnected)
            return stop(reply);
        begin(args, reply);
    });
}

// Disconnecting is set before the helper answers, which also keeps the poll running.
void VpnTunnel::stop(const Responder& reply)
{
    setState(State::Disconnecting);
    m_helper.send("down\n", kQuickRequestMs, this, [this, reply](const TunnelReply& answer) {
        // A poll puts the state back in line with the helper, since Disconnecting was set without
        // knowing the outcome.
        if (!answer.ok) {
            coreLog(QStringLiteral("the helper could not take the tunnel down: %1").arg(answer.code));
            poll();
            return reply.error(answer.code, answer.message);
        }
        // A start still waiting is closed as disconnected, answering its own responders before
        // this stop's reply goes out.
        if (m_start)
            finishStart(stateText(State::Disconnected));
        apply(answer);
        reply.result(stateText(m_state));
    });
}

// The credential and server list are checked before m_start is created, so a bad request is
// refused without any change of state.
void VpnTunnel::begin(const QCborMap& args, const Responder& reply)
{
    const QString uuid = uuidFromHex(args.value(QLatin1String("uuidHex")).toString());
    if (uuid.isEmpty())
        return reply.error(QStringLiteral("invalid_credential"),
                           QStringLiteral("uuidHex must be 32 hex digits"));
    QString problem;
    const auto list = ServerList::parse(args.value(QLatin1String("serverGroups")).toString(), &problem);
    if (!list)
        return reply.error(QStringLiteral("invalid_request"), problem);
    // A missing limit reads as 0; the clamp keeps it within 0..TunnelRequest::maxSpeedLimitKbps,
    // so a negative or oversized value never goes to the helper.
    const qint64 limit = args.value(QLatin1String("speedLimitKbps")).toInteger(0);
    m_start = std::make_unique<Start>();
    m_start->carrier = normalisedCarrier(args.value(QLatin1String("vlessCarrier")).toString());
    m_start->servers = list->serversFor(m_start->carrier);
    m_start->uuid = uuid;
    m_start->speedLimitKbps = int(std::clamp<qint64>(limit, 0, TunnelRequest::maxSpeedLimitKbps));
    m_start->replies.append(reply);
    coreLog(QStringLiteral("tunnel starting: %1 servers for carrier %2, credential len=%3, limit %4 kbit/s")
                .arg(m_start->servers.size())
                .arg(m_start->carrier)
                .arg(uuid.size())
                .arg(m_start->speedLimitKbps));
    setState(State::Connecting);
    tryNext();
}

// Each call consumes one server by advancing next; the lookup and helper callbacks call it again
// when a server fails.
void VpnTunnel::tryNext()
{
    if (!m_start)
        return;
    // With the list exhausted, the failure with the highest weight() is reported; a list with no
    // server for the carrier records none and reports server_unreachable naming the carrier.
    if (m_start->next >= m_start->servers.size()) {
        EngineFailure failure = m_start->best;
        if (failure.isEmpty())
            failure = {EngineFailure::serverUnreachable,
                       QStringLiteral("no server of the list offers the %1 carrier").arg(m_start->carrier)};
        return finishStart({}, failure);
    }
    const VlessServer server = m_start->servers.at(m_start->next++);
    // A literal address skips the lookup; QHostAddress is null for a host name.
    if (!QHostAddress(server.address).isNull())
        return tryServer(server, QHostAddress(server.address).toString());
    // The helper takes addresses only: the name is looked up here, as this user.
    QHostInfo::lookupHost(server.address, this, [this, server](const QHostInfo& info) {
        // The start may have been stopped or settled while the lookup ran; the result is then
        // dropped.
        if (!m_start)
            return;
        QString address;
        // The first IPv4 address wins, else the first of any kind: for an IPv6 then an IPv4
        // address, the IPv6 one is kept until the IPv4 one replaces it and the loop stops.
        for (const QHostAddress& a : info.addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol || address.isEmpty())
                address = a.toString();
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                break;
        }
        if (address.isEmpty()) {
            coreLog(QStringLiteral("server %1 has no address").arg(server.address));
            const EngineFailure failure{EngineFailure::serverUnreachable,
                                        QStringLiteral("the server's name is unknown")};
            // Only a failure of higher weight() replaces the recorded one.
            if (failure.weight() > m_start->best.weight())
                m_start->best = failure;
            return tryNext();
        }
        tryServer(server, address);
    });
}

// The group index is copied out before the request goes, so the callback only needs that number,
// not the server.
void VpnTunnel::tryServer(const VlessServer& server, const QString& address)
{
    TunnelRequest request;
    request.verb = TunnelRequest::Verb::Up;
    request.serverAddress = address;
    request.serverPort = server.port;
    request.serverName = server.tlsServerName;
    request.h2Path = server.h2Path;
    request.carrier = m_start->carrier;
    request.uuid = m_start->uuid;
    request.speedLimitKbps = m_start->speedLimitKbps;
    request.probeHost = m_settings.probeTarget.host;
    request.probePort = m_settings.probeTarget.port;
    coreLog(QStringLiteral("asking the helper for the tunnel through %1:%2 (group %3)")
                .arg(address)
                .arg(server.port)
                .arg(server.groupIndex));
    const int group = server.groupIndex;
    m_helper.send(request.toLine(), kStartRequestMs, this, [this, group](const TunnelReply& answer) {
        // An answer that comes after the start was settled, for example by a stop, is ignored.
        if (!m_start)
            return;
        if (answer.ok) {
            m_groupIndex = group;
            // m_start is moved out first so apply() takes the state from the helper, and the
            // queued responders are answered from the local copy.
            const std::unique_ptr<Start> start = std::move(m_start);
            apply(answer);
            setState(fromHelper(answer.state));
            for (const Responder& r : start->replies)
                r.result(stateText(m_state));
            return;
        }
        // stopped means a down request overtook this start; it is answered as disconnected, not as
        // an error.
        if (answer.code == QLatin1String("stopped"))
            return finishStart(stateText(State::Disconnected));
        const EngineFailure failure{answer.code, answer.message};
        // These three codes blame the server, so the next one is tried.
        const bool serverFault = failure.code == EngineFailure::serverUnreachable ||
                                 failure.code == EngineFailure::tlsError ||
                                 failure.code == EngineFailure::credentialRefused;
        if (serverFault) {
            coreLog(QStringLiteral("that server does not carry: %1").arg(answer.code));
            if (failure.weight() > m_start->best.weight())
                m_start->best = failure;
            return tryNext();
        }
        // The helper itself cannot do it (not there, not for this user, busy, its rules or engine
        // failed): no other server would help.
        coreLog(QStringLiteral("the helper cannot bring the tunnel up: %1").arg(answer.code));
        finishStart({}, failure);
    });
}

// Every queued responder gets the result, or the failure's code and message when one is set; a
// second call does nothing because m_start is already gone. The closing poll lets the helper's
// real state replace the forced Disconnected.
void VpnTunnel::finishStart(const QCborValue& result, const EngineFailure& failure)
{
    if (!m_start)
        return;
    const std::unique_ptr<Start> start = std::move(m_start);
    setState(State::Disconnected);
    for (const Responder& reply : start->replies) {
        if (failure.isEmpty())
            reply.result(result);
        else
            reply.error(failure.code, failure.message);
    }
    poll();
}
