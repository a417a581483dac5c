#pragma once

#include "backend_context.h"

#include <QJsonObject>

class BackendRouter;

// The account's AI server: status, creation, deletion and restart, weekly usage, the skills catalogue and
// installed skills, and the model level.
class AiEndpoints {
public:
    explicit AiEndpoints(BackendContext& context);
    void registerRoutes(BackendRouter& router);

    // The server's state as GET /ai/status reports it: missing, provisioning or ready.
    static QJsonObject statusJson(BackendContext& context, const Account& account);

private:
    HttpResponse status(const HttpRequest& r);
    HttpResponse create(const HttpRequest& r);
    HttpResponse remove(const HttpRequest& r);
    HttpResponse restart(const HttpRequest& r);
    HttpResponse weeklyUsage(const HttpRequest& r);
    HttpResponse skillsCatalog(const HttpRequest& r);
    HttpResponse skillsInstalled(const HttpRequest& r);
    HttpResponse modelLevelGet(const HttpRequest& r);
    HttpResponse modelLevelPut(const HttpRequest& r);

    BackendContext& m_ctx;
    BackendStore& m_store;
};
