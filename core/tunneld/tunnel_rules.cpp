/*
 * Builds, applies and removes the helper's network changes by running nft, ip and tc through
 * SystemCommands. install() first clears leftovers with removeAll(). It then loads the nftables
 * text from ruleset(), adds the fwmark policy rule and the local route that send marked UDP to
 * loopback, and applies installSpeedLimit() only when a limit is set. The steps are chained with
 * &&, so the first failing command stops the rest and supplies the error text, and any failure
 * ends in removeAll(). removeAll() runs every deletion whatever the others do and clears
 * m_installed, which install() sets before its first change.
 */
#include "tunnel_rules.h"

#include "core_log.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
// Handles of the two root HTB qdiscs. removeAll() finds the egress one by matching this exact text
// in `tc qdisc show` output, so both places must use the same value.
const QString kEgressHandle = QStringLiteral("7a31:");
const QString kIfbHandle = QStringLiteral("7a32:");

// An address QHostAddress cannot parse does not count as IPv6, so callers take the IPv4 path for
// it.
bool isIpv6(const QString& address)
{
    return QHostAddress(address).protocol() == QAbstractSocket::IPv6Protocol;
}
} // namespace

QByteArray TunnelRules::ruleset(const Plan& plan)
{
    // The server exemption must match the address family. For example, server 2001:db8::1 on port
    // 443 gives `ip6 daddr 2001:db8::1 tcp dport 443`.
    const QString family = isIpv6(plan.serverAddress) ? QStringLiteral("ip6") : QStringLiteral("ip");
    const QString server = QStringLiteral("%1 daddr %2").arg(family, plan.serverAddress);
    // Each .arg() call fills the lowest-numbered remaining placeholder, so the calls below must
    // stay in %1 to %6 order. out_nat redirects other IPv4 TCP to the engine's port, and out_route
    // marks other IPv4 UDP with routeMark so the policy rule brings it back to pre_tproxy. Packets
    // carrying engineMark skip both, so the engine's own traffic is not looped into itself.
    // out_guard lets out only marked packets, loopback, local destinations and the server's port;
    // everything else, IPv6 included, is rejected.
    const QString text = QStringLiteral(R"(table inet %1 {
  chain out_nat {
    type nat hook output priority -100; policy accept;
    meta mark %2 return
    fib daddr type local return
    ip daddr 127.0.0.0/8 return
    %4 tcp dport %5 return
    meta nfproto ipv4 meta l4proto tcp redirect to :%6
  }
  chain out_route {
    type route hook output priority mangle; policy accept;
    meta mark %2 return
    fib daddr type local return
    ip daddr 127.0.0.0/8 return
    %4 udp dport %5 return
    meta nfproto ipv4 meta l4proto udp meta mark set %3
  }
  chain pre_tproxy {
    type filter hook prerouting priority mangle; policy accept;
    meta nfproto ipv4 meta l4proto udp meta mark %3 tproxy ip to 127.0.0.1:%6 accept
  }
  chain out_guard {
    type filter hook output priority filter; policy drop;
    oif lo accept
    ip daddr 127.0.0.0/8 accept
    meta mark { %3, %2 } accept
    fib daddr type local accept
    %4 tcp dport %5 accept
    %4 udp dport %5 accept
    meta l4proto tcp reject with tcp reset
    reject with icmpx type admin-prohibited
  }
}
)")
                             .arg(QLatin1String(table))
                             .arg(engineMark)
                             .arg(routeMark)
                             .arg(server)
                             .arg(plan.serverPort)
                             .arg(plan.enginePort);
    // Latin-1 holds everything substituted here: the constants, port numbers and an IP literal.
    return text.toLatin1();
}

// Every step reports through one optional error pointer. removeAll() passes nullptr because
// failures are expected there when nothing is installed.
bool TunnelRules::run(const QString& program, const QStringList& args, QString* error,
                      const QByteArray& input)
{
    const SystemCommands::Result result = SystemCommands::run(program, args, input);
    if (!result.ok && error)
        *error = result.error;
    return result.ok;
}

bool TunnelRules::install(const Plan& plan, QString* error)
{
    // Clearing first means objects an earlier run left, such as a duplicate policy rule, do not
    // stay beside the new ones.
    removeAll();
    m_installed = true; // from here on, removeAll() has something to take away
    const QString mark = QString::number(routeMark);
    const QString tableId = QString::number(routeTable);
    // The route makes every IPv4 destination local on lo, but only packets whose mark selects
    // routeTable through the rule ever consult that table. A speed limit of 0 skips
    // installSpeedLimit() entirely.
    const bool ok = run(m_commands.nft, {QStringLiteral("-f"), QStringLiteral("-")}, error, ruleset(plan)) &&
                    run(m_commands.ip,
                        {QStringLiteral("-4"), QStringLiteral("rule"), QStringLiteral("add"),
                         QStringLiteral("fwmark"), mark, QStringLiteral("lookup"), tableId,
                         QStringLiteral("priority"), QString::number(rulePriority)},
                        error) &&
                    run(m_commands.ip,
                        {QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("add"),
                         QStringLiteral("local"), QStringLiteral("0.0.0.0/0"), QStringLiteral("dev"),
                         QStringLiteral("lo"), QStringLiteral("table"), tableId},
                        error) &&
                    (plan.speedLimitKbps == 0 || installSpeedLimit(plan, error));
    // A partial install is undone, so on false none of these objects remain.
    if (!ok)
        removeAll();
    return ok;
}

// Asks the kernel which interface it would use for `address`. `ip -j` prints a JSON array whose
// first object carries "dev". An empty return means failure, with *error set.
QString TunnelRules::deviceTowards(const QString& address, QString* error)
{
    const SystemCommands::Result result = SystemCommands::run(
        m_commands.ip, {QStringLiteral("-j"), QStringLiteral("route"), QStringLiteral("get"), address});
    if (!result.ok) {
        *error = result.error;
        return {};
    }
    const QString device = QJsonDocument::fromJson(result.output)
                               .array()
                               .at(0)
                               .toObject()
                               .value(QLatin1String("dev"))
                               .toString();
    // The name goes on to tc, so only 1 to 15 characters from a plain set pass; 15 is the kernel's
    // interface name limit. Malformed JSON or a missing field gives an empty string, which fails
    // here too.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9._-]{1,15}$"));
    if (!plainName.match(device).hasMatch()) {
        *error = QStringLiteral("no interface leads to the server");
        return {};
    }
    return device;
}

bool TunnelRules::installSpeedLimit(const Plan& plan, QString* error)
{
    // Both directions are shaped around the interface that the route to the server leaves by.
    const QString device = deviceTowards(plan.serverAddress, error);
    if (device.isEmpty())
        return false;
    const bool v6 = isIpv6(plan.serverAddress);
    const QString protocol = v6 ? QStringLiteral("ipv6") : QStringLiteral("ip");
    const QString match = v6 ? QStringLiteral("ip6") : QStringLiteral("ip");
    const QString host = plan.serverAddress + (v6 ? QStringLiteral("/128") : QStringLiteral("/32"));
    // Upload and download get the same rate as both rate and ceil. For example, limit 2000 gives
    // "2000kbit".
    const QString rate = QStringLiteral("%1kbit").arg(plan.speedLimitKbps);
    const QString ifb = QLatin1String(ifbDevice);
    auto tc = [&](const QStringList& args) { return run(m_commands.tc, args, error); };
    // Both lambdas write to the same *error, and the && chain stops at the first failure, so the
    // message names that command. The egress half is a root HTB with one class and a u32 filter
    // that sends server-bound packets into it. The ingress half creates the IFB device, brings it
    // up, gives it an HTB whose filter takes all packets, and then attaches an ingress qdisc to
    // the real interface whose filter redirects server-sourced packets to the IFB device.
    auto ip = [&](const QStringList& args) { return run(m_commands.ip, args, error); };
    // Towards the server: shaped on the way out.
    return tc({QStringLiteral("qdisc"), QStringLiteral("add"), QStringLiteral("dev"), device,
               QStringLiteral("root"), QStringLiteral("handle"), kEgressHandle, QStringLiteral("htb")}) &&
           tc({QStringLiteral("class"), QStringLiteral("add"), QStringLiteral("dev"), device,
               QStringLiteral("parent"), kEgressHandle, QStringLiteral("classid"),
               kEgressHandle + QLatin1Char('1'), QStringLiteral("htb"), QStringLiteral("rate"), rate,
               QStringLiteral("ceil"), rate}) &&
           tc({QStringLiteral("filter"), QStringLiteral("add"), QStringLiteral("dev"), device,
               QStringLiteral("parent"), kEgressHandle, QStringLiteral("protocol"), protocol,
               QStringLiteral("prio"), QStringLiteral("1"), QStringLiteral("u32"), QStringLiteral("match"),
               match, QStringLiteral("dst"), host, QStringLiteral("flowid"),
               kEgressHandle + QLatin1Char('1')}) &&
           // From the server: ingress cannot be shaped, so it is handed to an IFB device and shaped there.
           ip({QStringLiteral("link"), QStringLiteral("add"), ifb, QStringLiteral("type"),
               QStringLiteral("ifb")}) &&
           ip({QStringLiteral("link"), QStringLiteral("set"), ifb, QStringLiteral("up")}) &&
           tc({QStringLiteral("qdisc"), QStringLiteral("add"), QStringLiteral("dev"), ifb,
               QStringLiteral("root"), QStringLiteral("handle"), kIfbHandle, QStringLiteral("htb")}) &&
           tc({QStringLiteral("class"), QStringLiteral("add"), QStringLiteral("dev"), ifb,
               QStringLiteral("parent"), kIfbHandle, QStringLiteral("classid"), kIfbHandle + QLatin1Char('1'),
               QStringLiteral("htb"), QStringLiteral("rate"), rate, QStringLiteral("ceil"), rate}) &&
           tc({QStringLiteral("filter"), QStringLiteral("add"), QStringLiteral("dev"), ifb,
               QStringLiteral("parent"), kIfbHandle, QStringLiteral("protocol"), QStringLiteral("all"),
               QStringLiteral("prio"), QStringLiteral("1"), QStringLiteral("u32"), QStringLiteral("match"),
               QStringLiteral("u32"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("flowid"),
               kIfbHandle + QLatin1Char('1')}) &&
           tc({QStringLiteral("qdisc"), QStringLiteral("add"), QStringLiteral("dev"), device,
               QStringLiteral("handle"), QStringLiteral("ffff:"), QStringLiteral("ingress")}) &&
           tc({QStringLiteral("filter"),
               QStringLiteral("add"),
               QStringLiteral("dev"),
               device,
               QStringLiteral("parent"),
               QStringLiteral("ffff:"),
               QStringLiteral("protocol"),
               protocol,
               QStringLiteral("prio"),
               QStringLiteral("1"),
               QStringLiteral("u32"),
               QStringLiteral("match"),
               match,
               QStringLiteral("src"),
               host,
               QStringLiteral("action"),
               QStringLiteral("mirred"),
               QStringLiteral("egress"),
               QStringLiteral("redirect"),
               QStringLiteral("dev"),
               ifb});
}

// No step's result is checked, so the same sequence serves a full, partial or empty install.
void TunnelRules::removeAll()
{
    // Each step on its own: what one could not remove must not keep the others in place.
    run(m_commands.nft,
        {QStringLiteral("delete"), QStringLiteral("table"), QStringLiteral("inet"), QLatin1String(table)},
        nullptr);
    const QStringList rule{
        QStringLiteral("-4"),        QStringLiteral("rule"),     QStringLiteral("del"),
        QStringLiteral("fwmark"),    QString::number(routeMark), QStringLiteral("lookup"),
        QString::number(routeTable), QStringLiteral("priority"), QString::number(rulePriority)};
    // Earlier runs may have added the rule more than once. Deletion repeats until a delete fails,
    // meaning no rule is left, or until 16 deletions.
    for (int i = 0; i < 16 && run(m_commands.ip, rule, nullptr); ++i) {
    }
    // Flushing the whole table removes the local route without having to name it exactly.
    run(m_commands.ip,
        {QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("flush"), QStringLiteral("table"),
         QString::number(routeTable)},
        nullptr);
    // The speed limit: our root HTB (by its handle) and the ingress hook beside it, on whichever
    // interface holds it; then the IFB device.
    const SystemCommands::Result qdiscs =
        SystemCommands::run(m_commands.tc, {QStringLiteral("qdisc"), QStringLiteral("show")});
    for (const QByteArray& line : qdiscs.output.split('\n')) {
        // "qdisc htb 7a31: dev eth0 root refcnt 2 ..."
        const QList<QByteArray> words = line.simplified().split(' ');
        // The device is read back from the live qdisc list rather than recomputed, because the
        // route to the server may now use another interface. The fifth word is the device name.
        if (words.size() < 5 || words.at(1) != "htb" || words.at(2) != kEgressHandle.toLatin1() ||
            words.at(3) != "dev")
            continue;
        const QString device = QString::fromLatin1(words.at(4));
        run(m_commands.tc,
            {QStringLiteral("qdisc"), QStringLiteral("del"), QStringLiteral("dev"), device,
             QStringLiteral("root")},
            nullptr);
        // The ingress qdisc is removed from the same interface, and its redirect filter goes with
        // it.
        run(m_commands.tc,
            {QStringLiteral("qdisc"), QStringLiteral("del"), QStringLiteral("dev"), device,
             QStringLiteral("ingress")},
            nullptr);
    }
    // Deleting the IFB device also drops its HTB, so that qdisc is never searched for.
    run(m_commands.ip, {QStringLiteral("link"), QStringLiteral("del"), QLatin1String(ifbDevice)}, nullptr);
    m_installed = false;
}
