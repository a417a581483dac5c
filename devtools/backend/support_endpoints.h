#pragma once

#include "backend_context.h"

class BackendRouter;

// Support requests sent from the client's help screen.
class SupportEndpoints {
public:
    static constexpr int kSupportDescriptionMax = 4000;

    explicit SupportEndpoints(BackendContext& context);
    void registerRoutes(BackendRouter& router);

private:
    HttpResponse support(const HttpRequest& r);

    BackendContext& m_ctx;
    BackendStore& m_store;
};
