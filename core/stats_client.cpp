/*
 * Reads the engine's proxy outbound traffic counters through its gRPC stats service on a loopback
 * port. One channel is made in the constructor and reused, with a fresh stub for each query. Each
 * query resets the counters it reads.
 */
#include "stats_client.h"

#include "app/stats/command/command.grpc.pb.h"

#include <chrono>
#include <grpcpp/grpcpp.h>

namespace stats = v2ray::core::app::stats::command;

StatsClient::StatsClient(quint16 apiPort)
    : m_channel(
          grpc::CreateChannel("127.0.0.1:" + std::to_string(apiPort), grpc::InsecureChannelCredentials()))
{}

StatsClient::~StatsClient() = default;

std::optional<StatsClient::Traffic> StatsClient::takeProxyTraffic(int deadlineMs)
{
    auto stub = stats::StatsService::NewStub(m_channel);
    grpc::ClientContext context;
    // The deadline is absolute, counted from the moment of the call.
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(deadlineMs));
    stats::QueryStatsRequest request;
    request.set_pattern("outbound>>>proxy>>>traffic>>>");
    request.set_reset(true);
    stats::QueryStatsResponse response;
    // Any failed call, including a timeout, yields nullopt, not zero traffic.
    if (!stub->QueryStats(&context, request, &response).ok())
        return std::nullopt;
    Traffic traffic;
    for (const stats::Stat& stat : response.stat()) {
        // A counter at zero comes without a value, which reads as 0 here.
        if (stat.name() == "outbound>>>proxy>>>traffic>>>uplink")
            traffic.uplink = stat.value();
        else if (stat.name() == "outbound>>>proxy>>>traffic>>>downlink")
            traffic.downlink = stat.value();
    }
    return traffic;
}
