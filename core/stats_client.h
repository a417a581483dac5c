#pragma once

#include <memory>
#include <optional>
#include <QString>

namespace grpc {
class Channel;
}

// The engine's traffic counters over its API (gRPC, HTTP/2 cleartext on a loopback port), one kept
// connection per engine run. Counters are read and reset at once, so the caller adds up
// deltas and an engine restart loses nothing already read.
class StatsClient {
public:
    struct Traffic {
        qint64 uplink = 0;
        qint64 downlink = 0;
    };

    explicit StatsClient(quint16 apiPort);
    ~StatsClient();

    // The bytes the outbound "proxy" moved since the last call; nullopt when the engine did not
    // answer within `deadlineMs`.
    std::optional<Traffic> takeProxyTraffic(int deadlineMs = 1000);

private:
    std::shared_ptr<grpc::Channel> m_channel;
};
