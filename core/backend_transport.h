#pragma once

#include "channel_server.h"
#include "engine_settings.h"
#include "same_user_front.h"

#include <QCborMap>
#include <QDeadlineTimer>
#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>

// Carries the client's backend exchanges (`httpRequest`). With "[]" for the server list they go
// straight to the backend; otherwise through the VLESS servers of the list, with each group's backend
// identity, through an engine kept per list and carrier while it is in use (its HTTP inbound, behind
// a same-user port). A transport failure is answered null; the next request starts the way afresh.
class BackendTransport : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultTransferTimeoutMs = 30'000;
    static constexpr int idleRouteMs = 120'000;
    static constexpr int maxRoutes = 4;

    BackendTransport(const QUrl& baseUrl, const EngineSettings& settings, QObject* parent = nullptr);
    ~BackendTransport() override;

    void send(const QCborMap& record, const Responder& reply);

private:
    struct Route;
    void dispatch(Route* route, const QCborMap& record, const Responder& reply);
    void exchange(QNetworkAccessManager* network, const QCborMap& record, const Responder& reply,
                  Route* route);
    void onRouteSettled(Route* route);
    void dropRoute(Route* route);
    void dropIdleRoutes();
    void dropLeastRecentlyUsedRoute();

    QUrl m_baseUrl;
    EngineSettings m_settings;
    QNetworkAccessManager m_direct;
    QHash<QString, Route*> m_routes; // by list and carrier
    int m_nextRouteId = 0;
    QTimer m_idleSweep;
};
