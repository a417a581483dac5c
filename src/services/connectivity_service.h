#pragma once

#include "platform/direct_http.h"
#include "services/api_clients.h"

#include <functional>
#include <QCoroTask>
#include <QStringList>
#include <QUrl>

// Whether the backend answers through the native core over at least one server group, and, failing
// that, whether the open web answers directly.
class ConnectivityService {
public:
    static constexpr int defaultDirectWebTimeoutMs = 8000;

    // One JSON text per server group, each a one-group list, freshly shuffled on each call.
    using GroupJsons = std::function<QStringList()>;
    // A GET outside the native core: any HTTP reply, or a failure (HttpsError when none came).
    using DirectGet = std::function<QCoro::Task<DirectHttpResponse>()>;

    // Production defaults: the shared native channel, the process-wide server-group list, the probe
    // path and direct-probe page of the build settings.
    explicit ConnectivityService(HTTPClient client = HTTPClient(), GroupJsons groupJsons = {},
                                 QString probePath = {}, DirectGet directGet = {});

    QCoro::Task<bool> isBackendReachable();
    QCoro::Task<bool> isDirectWebReachable();

    // A plain GET of the build's direct-probe page, limited to `timeoutMs`.
    static DirectGet defaultDirectGet(int timeoutMs = defaultDirectWebTimeoutMs);

private:
    HTTPClient m_client;
    GroupJsons m_groupJsons;
    QString m_probePath;
    DirectGet m_directGet;
};
