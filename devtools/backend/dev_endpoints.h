#pragma once

#include "backend_context.h"

class BackendRouter;

// Development endpoints for local runs and tests (the router answers them to loopback peers only): read
// mailed codes, shape accounts, inject faults, change lifetimes, move the clock, mint device secrets,
// publish mirrors and set up AI servers.
class DevEndpoints {
public:
    DevEndpoints(BackendContext& context, BackendRouter& router);
    void registerRoutes(BackendRouter& router);

private:
    Account accountFor(const QString& email); // 404 no_account when none has this address

    HttpResponse lastMail(const HttpRequest& r);
    HttpResponse shapeAccount(const HttpRequest& r);
    HttpResponse injectFault(const HttpRequest& r);
    HttpResponse clearFaults(const HttpRequest& r);
    HttpResponse lifetimes(const HttpRequest& r);
    HttpResponse clock(const HttpRequest& r);
    HttpResponse deviceSecret(const HttpRequest& r);
    HttpResponse mirrorPut(int index, const HttpRequest& r);
    HttpResponse mirrorDelete(int index);
    HttpResponse aiServer(const HttpRequest& r);
    HttpResponse aiIrc(const HttpRequest& r);
    HttpResponse aiUsage(const HttpRequest& r);
    HttpResponse aiSkill(const HttpRequest& r);
    HttpResponse supportRequests(const HttpRequest& r);

    BackendContext& m_ctx;
    BackendStore& m_store;
    BackendRouter& m_router; // holds the faults
};
