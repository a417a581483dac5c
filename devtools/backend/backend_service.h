/*
 * Owns one backend: the shared context, the router and the endpoint areas, and passes init,
 * request handling and the clock through to them.
 */
#pragma once

#include "account_endpoints.h"
#include "ai_endpoints.h"
#include "backend_context.h"
#include "backend_router.h"
#include "dev_endpoints.h"
#include "device_endpoints.h"
#include "site_endpoints.h"
#include "support_endpoints.h"

// The backend's behaviour: one router, and each endpoint area adding its routes to it over the shared
// context.
class BackendService {
public:
    BackendService(BackendOptions options, BackendStore& store, const BackendCrypto::SigningKey& key);
    BackendService(const BackendService&) = delete;
    BackendService& operator=(const BackendService&) = delete;

    bool init(QString* error) { return m_context.init(error); }
    HttpResponse handle(const HttpRequest& request) { return m_router.handle(request); }
    qint64 now() const { return m_context.now(); }

private:
    BackendContext m_context;
    // Members are built in declaration order, so the router exists before the dev area's
    // constructor takes a reference to it.
    BackendRouter m_router;
    SiteEndpoints m_site;
    AccountEndpoints m_accounts;
    DeviceEndpoints m_devices;
    AiEndpoints m_ai;
    SupportEndpoints m_support;
    DevEndpoints m_dev;
};
