/*
 * Routes each request. /dev/ paths are limited to loopback peers and skip faults. Other paths
 * first pass the injected-fault table, which may answer, drop or delay them. Then dispatch looks
 * up the handler by path and method and turns ApiError and StoreError throws into JSON error
 * replies.
 */
#include "backend_router.h"

#include "backend_request.h"
#include "backend_store.h"

void BackendRouter::add(const char* method, const QString& path, Route route)
{
    m_routes[path].insert(QByteArray(method), std::move(route));
}

HttpResponse BackendRouter::handle(const HttpRequest& request)
{
    const bool dev = request.path.startsWith(QLatin1String("/dev/"));
    if (dev && !request.peer.isLoopback())
        return HttpResponse::error(403, QStringLiteral("forbidden"));
    if (!dev) {
        HttpResponse faulted;
        int delayMs = 0;
        if (applyFault(request, &faulted, &delayMs))
            return faulted;
        HttpResponse response = dispatch(request);
        // A delay-only fault lets the handler answer normally; the delay is attached to that real
        // reply.
        response.delayMs = delayMs;
        return response;
    }
    return dispatch(request);
}

void BackendRouter::setFault(const QString& path, const Fault& fault)
{
    m_faults.insert(path, fault);
}

void BackendRouter::clearFaults(const QString& path)
{
    if (path.isEmpty())
        m_faults.clear();
    else
        m_faults.remove(path);
}

bool BackendRouter::applyFault(const HttpRequest& request, HttpResponse* response, int* delayMs)
{
    auto it = m_faults.find(request.path);
    if (it == m_faults.end() || (!it->method.isEmpty() && it->method != request.method))
        return false;
    // The fault is copied before the possible erase, which invalidates the iterator. With times 2,
    // the first hit drops remaining to 1 and the second to 0 and removes the entry, and both hits
    // still get the fault.
    const Fault fault = *it;
    if (it->remaining > 0 && --it->remaining == 0)
        m_faults.erase(it);
    if (fault.drop) {
        response->dropConnection = true;
        response->delayMs = fault.delayMs;
        return true;
    }
    if (fault.status > 0) {
        response->status = fault.status;
        response->body = fault.body;
        response->contentType = fault.contentType;
        response->delayMs = fault.delayMs;
        return true;
    }
    *delayMs = fault.delayMs;
    return false;
}

HttpResponse BackendRouter::dispatch(const HttpRequest& request)
{
    const auto routes = m_routes.constFind(request.path);
    if (routes == m_routes.constEnd())
        return HttpResponse::error(404, QStringLiteral("not_found"));
    const auto route = routes->constFind(request.method);
    if (route == routes->constEnd())
        return HttpResponse::error(405, QStringLiteral("method_not_allowed"));
    try {
        return (*route)(request);
    } catch (const ApiError& e) {
        QJsonObject body = e.extra;
        // The code is inserted after extra is copied, so it always wins over any "error" member in
        // extra.
        body.insert(QStringLiteral("error"), e.code);
        return HttpResponse::json(e.status, Api::compact(body));
    } catch (const StoreError& e) {
        qWarning("[backend] database error on %s: %s", qPrintable(request.path), e.what());
        return HttpResponse::error(500, QStringLiteral("internal_error"));
    }
}
