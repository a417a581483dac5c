#pragma once

#include "http_server.h"

#include <QHash>

#include <functional>

// The route table (path, then method, to handler) and the faults injected for tests. Answers 404 for an
// unknown path, 405 for a known path with another method, and turns an ApiError or a database failure
// thrown by a handler into its error reply.
class BackendRouter {
public:
    using Route = std::function<HttpResponse(const HttpRequest&)>;

    struct Fault {
        QByteArray method; // empty: any method
        int status = 0;    // 0: answer normally (after the delay)
        QByteArray body;
        QByteArray contentType;
        int delayMs = 0;
        bool drop = false;
        int remaining = -1; // -1: until cleared
    };

    void add(const char* method, const QString& path, Route route);
    template <class Area>
    void add(const char* method, const QString& path, Area* area,
             HttpResponse (Area::*handler)(const HttpRequest&))
    {
        add(method, path, [area, handler](const HttpRequest& r) { return (area->*handler)(r); });
    }

    // /dev/ paths answer loopback peers only and never see faults.
    HttpResponse handle(const HttpRequest& request);

    void setFault(const QString& path, const Fault& fault);
    void clearFaults(const QString& path); // empty: every path

private:
    HttpResponse dispatch(const HttpRequest& request);
    bool applyFault(const HttpRequest& request, HttpResponse* response, int* delayMs);

    QHash<QString, QHash<QByteArray, Route>> m_routes; // path -> method -> handler
    QHash<QString, Fault> m_faults;                    // path -> fault
};
