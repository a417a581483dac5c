#pragma once

#include "backend_context.h"

class BackendRouter;

// What anyone may fetch: the health check, the home page (the direct-web probe target), the legal
// pages, the search page and the two server-group mirrors.
class SiteEndpoints {
public:
    explicit SiteEndpoints(BackendContext& context);
    void registerRoutes(BackendRouter& router);

private:
    HttpResponse mirror(int index);

    BackendContext& m_ctx;
};
