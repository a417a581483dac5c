#pragma once

#include "channel_server.h"

#include <cstdio>

// The two channels every core serves, PREFIX/vpn and PREFIX/push, handed to one service (its
// handleVpn and handlePush), and the ready line the dev stack and the tests wait for.
template <typename Service> class CoreChannels {
public:
    CoreChannels(const QString& prefix, Service& service)
        : m_prefix(prefix)
        , m_vpn(prefix + QStringLiteral("/vpn"),
                [&service](const auto& request, const auto& reply) { service.handleVpn(request, reply); })
        , m_push(prefix + QStringLiteral("/push"),
                 [&service](const auto& request, const auto& reply) { service.handlePush(request, reply); })
    {}

    // False (with *error set) when either name is taken by a live server or cannot be bound.
    bool listen(QString* error) { return m_vpn.listen(error) && m_push.listen(error); }

    void announce() const
    {
        std::printf("core listening on %s/vpn and %s/push (sockets %s, %s)\n", qPrintable(m_prefix),
                    qPrintable(m_prefix), qPrintable(m_vpn.socketName()), qPrintable(m_push.socketName()));
        std::fflush(stdout);
    }

private:
    QString m_prefix;
    ChannelServer m_vpn;
    ChannelServer m_push;
};
