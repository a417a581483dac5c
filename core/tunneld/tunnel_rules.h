#pragma once

#include "system_commands.h"

#include <QString>

// What the helper adds to the machine's network while the tunnel is up, and takes away again:
// - the nftables table `inet zembrio_tunnel`: the machine's TCP redirected and its UDP marked for the
//   engine's port, except loopback, the machine's own addresses, the engine's own packets and the
//   connection to the VLESS server; and a guard that refuses whatever would leave otherwise (a reset
//   or an "administratively prohibited", so programs fail at once instead of waiting), so that
//   nothing goes around the tunnel while the engine is down (IPv6 included: it is blocked, not
//   tunnelled);
// - a policy rule and route that deliver the marked UDP to the local engine;
// - with a speed limit, HTB on the interface to the server for what goes there, and HTB on an IFB
//   device fed from that interface's ingress for what comes back.
class TunnelRules {
public:
    static constexpr const char* table = "zembrio_tunnel";
    static constexpr int routeMark = 0x7a31;  // UDP on its way to the engine
    static constexpr int engineMark = 0x7a32; // the engine's own packets
    static constexpr int routeTable = 0x7a31;
    static constexpr int rulePriority = 0x7a31;
    static constexpr const char* ifbDevice = "zembrio-ifb";

    struct Plan {
        QString serverAddress; // IP literal
        quint16 serverPort = 0;
        quint16 enginePort = 0; // the engine's redirect (TCP) and tproxy (UDP) entries on 127.0.0.1
        int speedLimitKbps = 0;
    };

    explicit TunnelRules(const SystemCommands& commands)
        : m_commands(commands)
    {}

    // The ruleset for `plan`, as `nft -f -` reads it.
    static QByteArray ruleset(const Plan& plan);

    // Installs everything for `plan`; on failure removes what it added and says why.
    bool install(const Plan& plan, QString* error);
    // Removes everything install() adds, and whatever an earlier run left (a helper that crashed):
    // safe to call when nothing is there.
    void removeAll();
    bool isInstalled() const { return m_installed; }

private:
    bool run(const QString& program, const QStringList& args, QString* error, const QByteArray& input = {});
    bool installSpeedLimit(const Plan& plan, QString* error);
    QString deviceTowards(const QString& address, QString* error);

    SystemCommands m_commands;
    bool m_installed = false;
};
