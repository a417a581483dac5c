/*
 * Registers the public GET routes on a router: a health check, fixed HTML pages, a search page
 * that passes its q parameter to BackendPages::search, and two mirror downloads. Mirror files are
 * read from disk on every request, so replacing a file changes the very next response.
 */
#include "site_endpoints.h"

#include "backend_pages.h"
#include "backend_request.h"
#include "backend_router.h"

#include <QFile>
#include <QUrl>

using namespace Api;

SiteEndpoints::SiteEndpoints(BackendContext& context)
    : m_ctx(context)
{}

void SiteEndpoints::registerRoutes(BackendRouter& router)
{
    router.add("GET", QStringLiteral("/api/v1/health"), [](const HttpRequest&) { return okTrue(); });
    router.add("GET", QStringLiteral("/"), [](const HttpRequest&) { return html(BackendPages::home()); });
    router.add("GET", QStringLiteral("/terms.html"),
               [](const HttpRequest&) { return html(BackendPages::terms()); });
    router.add("GET", QStringLiteral("/privacy.html"),
               [](const HttpRequest&) { return html(BackendPages::privacy()); });
    router.add("GET", QStringLiteral("/search"), [](const HttpRequest& r) {
        // FullyDecoded hands the page the decoded text of q, so %20 reaches it as a space.
        return html(BackendPages::search(r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded)));
    });
    // Registers /mirror1/cfg.enc and /mirror2/cfg.enc; i is captured by value so each route keeps
    // its own index.
    for (int i = 1; i <= 2; ++i)
        router.add("GET", QStringLiteral("/mirror%1/cfg.enc").arg(i),
                   [this, i](const HttpRequest&) { return mirror(i); });
}

HttpResponse SiteEndpoints::mirror(int index)
{
    QFile file(m_ctx.mirrorPath(index));
    // A missing or unreadable file gives 404 with code not_found instead of an empty 200 body.
    if (!file.open(QIODevice::ReadOnly))
        return HttpResponse::error(404, QStringLiteral("not_found"));
    HttpResponse response;
    response.contentType = "application/octet-stream";
    response.body = file.readAll();
    return response;
}
