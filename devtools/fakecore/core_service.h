#pragma once

#include "backend_transport.h"
#include "browser_proxy.h"
#include "channel_server.h"
#include "faults.h"
#include "tunnel.h"

#include <QObject>

// The stand-in core: answers the "vpn" and "push" channels. Faults set for a method (command line or
// `_control`) take precedence over its normal answer.
class CoreService : public QObject {
    Q_OBJECT
public:
    enum class PushPermission { NotDetermined, Authorized, Denied, Unsupported };

    struct Options {
        QUrl backendUrl;
        PushPermission pushPermission = PushPermission::NotDetermined;
        SimulatedTunnel::Options tunnel;
        // Every browserProxyStart moves a running browser proxy to a new port, as a renewal may.
        bool proxyNewPortEachStart = false;
    };

    CoreService(const Options& options, FaultTable faults, QObject* parent = nullptr);

    void handleVpn(const NativeWire::Request& request, const Responder& reply);
    void handlePush(const NativeWire::Request& request, const Responder& reply);

    static std::optional<PushPermission> permissionFromText(const QString& text);
    static QString permissionText(PushPermission permission);

private:
    // True when a fault answered (or swallowed) the call.
    bool applyFault(const QString& method, const Responder& reply);
    void control(const QCborMap& args, const Responder& reply);
    void browserProxyStart(const QCborMap& args, const Responder& reply);

    FaultTable m_faults;
    SimulatedTunnel m_tunnel;
    BrowserProxy m_proxy;
    BackendTransport m_backend;
    PushPermission m_permission;
    bool m_proxyNewPortEachStart;
    QString m_pushToken;
};
