#pragma once

#include "backend_context.h"

class BackendRouter;

// Devices and credentials: device secrets, the per-user dynamic config, linked devices and unlinking,
// VPN credentials (which link the device) and push registration.
class DeviceEndpoints {
public:
    static constexpr int kUnlinkLimit = 3; // per account and UTC month

    explicit DeviceEndpoints(BackendContext& context);
    void registerRoutes(BackendRouter& router);

private:
    int unlinksUsed(const Account& account) const;

    HttpResponse deviceSecret(const HttpRequest& r);
    HttpResponse dynamicConfig(const HttpRequest& r);
    HttpResponse devices(const HttpRequest& r);
    HttpResponse unlinkDevice(const HttpRequest& r);
    HttpResponse resetUnlinkCounter(const HttpRequest& r);
    HttpResponse vpnCredential(const HttpRequest& r);
    HttpResponse pushRegister(const HttpRequest& r);

    BackendContext& m_ctx;
    BackendStore& m_store;
};
