/*
 * Builds the context from options, store and key, binds every endpoint area to it, then has each
 * area register its routes on the single router.
 */
#include "backend_service.h"

BackendService::BackendService(BackendOptions options, BackendStore& store,
                               const BackendCrypto::SigningKey& key)
    : m_context(std::move(options), store, key)
    , m_site(m_context)
    , m_accounts(m_context)
    , m_devices(m_context)
    , m_ai(m_context)
    , m_support(m_context)
    , m_dev(m_context, m_router)
{
    m_site.registerRoutes(m_router);
    m_accounts.registerRoutes(m_router);
    m_devices.registerRoutes(m_router);
    m_ai.registerRoutes(m_router);
    m_support.registerRoutes(m_router);
    m_dev.registerRoutes(m_router);
}
