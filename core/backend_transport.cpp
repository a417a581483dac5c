#include "backend_transport.h"

#include "backend_exchange.h"
#include "core_log.h"

#include <QNetworkProxy>
#include <QNetworkReply>

struct BackendTransport::Route {
    QString key;
    EngineSession* session = nullptr;
    SameUserFront* front = nullptr;
    QNetworkAccessManager* network = nullptr;
    QList<std::pair<QCborMap, Responder>> waiting;
    QDeadlineTimer idleSince;
    int inFlight = 0;
    bool retired = false; // out of the table; deleted once its last exchange has ended
};

BackendTransport::BackendTransport(const QUrl& baseUrl, const EngineSettings& settings, QObject* parent)
    : QObject(parent)
    , m_baseUrl(baseUrl)
    , m_settings(settings)
{
    // The route is ours to choose; an HTTP proxy from the environment must not change it.
    m_direct.setProxy(QNetworkProxy::NoProxy);
    m_direct.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_idleSweep.setInterval(idleRouteMs / 4);
    connect(&m_idleSweep, &QTimer::timeout, this, &BackendTransport::dropIdleRoutes);
}

BackendTransport::~BackendTransport()
{
    // Sessions are children: they go with us. Only the records are ours to free.
    for (Route* route : std::as_const(m_routes))
        delete route;
}

void BackendTransport::send(const QCborMap& record, const Responder& reply)
{
    QString problem;
    if (!BackendExchange::fromRecord(record, m_baseUrl, &problem))
        return reply.error(QStringLiteral("invalid_request"), problem);
    const QString groups = record.value(QLatin1String("serverGroups")).toString();
    const auto list = ServerList::parse(groups.isEmpty() ? QStringLiteral("[]") : groups, &problem);
    if (!list)
        return reply.error(QStringLiteral("invalid_request"), problem);
    if (list->isEmpty())
        return exchange(&m_direct, record, reply, nullptr);

    const QString carrier = normalisedCarrier(record.value(QLatin1String("vlessCarrier")).toString());
    const QString key = carrier + QLatin1Char('\n') + groups;
    Route* route = m_routes.value(key);
    if (!route) {
        QList<EngineSession::Route> routes;
        for (const ServerGroup& group : list->groups) {
            if (group.backendUuid.isEmpty())
                continue;
            for (const VlessServer& server : group.servers)
                if (server.offers(carrier))
                    routes.append({server, group.backendUuid});
        }
        if (routes.isEmpty()) {
            coreLog(QStringLiteral("httpRequest: no server of the list carries backend traffic on %1")
                        .arg(carrier));
            return reply.result(QCborValue(QCborValue::Null));
        }
        if (m_routes.size() >= maxRoutes)
            dropLeastRecentlyUsedRoute();
        route = new Route;
        route->key = key;
        route->idleSince = QDeadlineTimer(idleRouteMs);
        const QString name = QStringLiteral("backend-%1").arg(m_nextRouteId++);
        route->session = new EngineSession(m_settings.forSession(name, false), routes, carrier, this);
        route->front =
            new SameUserFront([session = route->session] { return session->httpSocket(); }, route->session);
        route->network = new QNetworkAccessManager(route->session);
        route->network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        connect(route->session, &EngineSession::stateChanged, this, [this, route] { onRouteSettled(route); });
        m_routes.insert(key, route);
        m_idleSweep.start();
        route->waiting.append({record, reply});
        route->session->start();
        return;
    }
    dispatch(route, record, reply);
}

void BackendTransport::dispatch(Route* route, const QCborMap& record, const Responder& reply)
{
    route->idleSince = QDeadlineTimer(idleRouteMs);
    if (route->session->isUp())
        exchange(route->network, record, reply, route);
    else
        route->waiting.append({record, reply});
}

void BackendTransport::onRouteSettled(Route* route)
{
    const EngineSession::State state = route->session->state();
    if (state == EngineSession::State::Up) {
        QString error;
        const quint16 port = route->front->listen(&error);
        if (port == 0) {
            coreLog(QStringLiteral("httpRequest: no local port for the route: %1").arg(error));
        } else {
            // Tunnelling only (CONNECT, also for plain http): the engine confirms at once and closes
            // the stream empty when the server fails, so a failure behind it reaches us as no reply,
            // never as an answer of the engine's own (its 503 to a forwarded request).
            QNetworkProxy proxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port);
            proxy.setCapabilities(QNetworkProxy::TunnelingCapability |
                                  QNetworkProxy::HostNameLookupCapability);
            route->network->setProxy(proxy);
        }
        const auto waiting = std::exchange(route->waiting, {});
        for (const auto& [record, reply] : waiting) {
            if (port == 0)
                reply.result(QCborValue(QCborValue::Null));
            else
                exchange(route->network, record, reply, route);
        }
        if (port == 0)
            dropRoute(route);
    } else if (state == EngineSession::State::Failed) {
        coreLog(QStringLiteral("httpRequest: no server carries (%1)").arg(route->session->failure().code));
        const auto waiting = std::exchange(route->waiting, {});
        for (const auto& [record, reply] : waiting)
            reply.result(QCborValue(QCborValue::Null));
        dropRoute(route);
    }
}

void BackendTransport::exchange(QNetworkAccessManager* network, const QCborMap& record,
                                const Responder& reply, Route* route)
{
    QString problem;
    auto request = BackendExchange::fromRecord(record, m_baseUrl, &problem);
    if (!request)
        return reply.error(QStringLiteral("invalid_request"), problem);
    request->request.setTransferTimeout(defaultTransferTimeoutMs);
    QNetworkReply* networkReply =
        network->sendCustomRequest(request->request, request->method, request->body);
    const QString method = QString::fromLatin1(request->method);
    const QString path = request->path;
    if (route)
        ++route->inFlight;
    connect(networkReply, &QNetworkReply::finished, this, [this, networkReply, reply, method, path, route] {
        networkReply->deleteLater();
        const auto envelope = BackendExchange::envelopeOf(networkReply);
        if (envelope)
            reply.result(*envelope);
        else {
            coreLog(QStringLiteral("httpRequest %1 %2: no reply (%3)")
                        .arg(method, path, networkReply->errorString()));
            reply.result(QCborValue(QCborValue::Null));
        }
        if (!route)
            return;
        --route->inFlight;
        // The way out failed: the next request brings it up afresh.
        if (!envelope)
            dropRoute(route);
        else if (route->retired && route->inFlight == 0)
            dropRoute(route);
    });
}

void BackendTransport::dropRoute(Route* route)
{
    if (!route->retired) {
        route->retired = true;
        m_routes.remove(route->key);
        const auto waiting = std::exchange(route->waiting, {});
        for (const auto& [record, reply] : waiting)
            reply.result(QCborValue(QCborValue::Null));
        route->session->disconnect(this);
        // Exchanges still running end with the engine, each answering null.
        route->session->stop();
        if (m_routes.isEmpty())
            m_idleSweep.stop();
    }
    if (route->inFlight > 0)
        return;
    // The session's front and network go with it; later, since a reply may be finishing now.
    route->session->deleteLater();
    delete route;
}

void BackendTransport::dropIdleRoutes()
{
    const QList<Route*> routes = m_routes.values();
    for (Route* route : routes)
        if (route->idleSince.hasExpired() && route->waiting.isEmpty() && route->inFlight == 0)
            dropRoute(route);
}

void BackendTransport::dropLeastRecentlyUsedRoute()
{
    // Each route runs an engine: beyond a few, the one unused the longest makes way (never one with
    // exchanges under way; the table may then grow for a moment).
    Route* oldest = nullptr;
    for (Route* route : std::as_const(m_routes))
        if (route->inFlight == 0 && route->waiting.isEmpty() &&
            (!oldest || route->idleSince.deadline() < oldest->idleSince.deadline()))
            oldest = route;
    if (oldest)
        dropRoute(oldest);
}
