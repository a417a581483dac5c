#pragma once

#include "backend_transport.h"
#include "browser_proxy.h"
#include "channel_server.h"
#include "traffic_meter.h"
#include "vpn_tunnel.h"

#include <QObject>

// The real core: answers the "vpn" channel (backend transport, tunnel, figures, browser proxy, and
// the state pushed to a waiting client) and the "push" channel, which a Linux desktop has no
// provider for.
class CoreService : public QObject {
    Q_OBJECT
public:
    struct Options {
        QUrl backendUrl;
        EngineSettings engine;
        QString tunnelHelper; // the tunnel helper's socket; empty: none (a toggle says so)
        int statusWaitMs =
            50'000; // how long a statusUpdate waits for a change; below the client's call time-out
    };

    explicit CoreService(const Options& options, QObject* parent = nullptr);
    ~CoreService() override;

    void handleVpn(const NativeWire::Request& request, const Responder& reply);
    void handlePush(const NativeWire::Request& request, const Responder& reply);

private:
    struct Waiter {
        Responder reply;
        QString known;
        QTimer* timer;
    };
    void statusUpdate(const QCborMap& args, const Responder& reply);
    void onTunnelStateChanged();

    Options m_options;
    VpnTunnel m_tunnel;
    BrowserProxy m_proxy;
    BackendTransport m_backend;
    TrafficMeter m_meter;
    QList<Waiter> m_waiters;
};
