/*
 * Probes reachability in two ways: through the native HTTP client, one server group at a time, and
 * with a direct GET outside it. Empty constructor arguments are replaced by the process-wide group
 * list, the build's probe path and a direct GET with the default time-out.
 */
#include "services/connectivity_service.h"

#include "base/build_settings.h"
#include "services/server_groups_service.h"

ConnectivityService::ConnectivityService(HTTPClient client, GroupJsons groupJsons, QString probePath,
                                         DirectGet directGet)
    : m_client(std::move(client))
    , m_groupJsons(std::move(groupJsons))
    , m_probePath(std::move(probePath))
    , m_directGet(std::move(directGet))
{
    if (!m_groupJsons)
        m_groupJsons = [] { return ServerGroupsService::instance().individualGroupJsons(); };
    if (m_probePath.isEmpty())
        m_probePath = BuildSettings::current().probePath;
    if (!m_directGet)
        m_directGet = defaultDirectGet();
}

ConnectivityService::DirectGet ConnectivityService::defaultDirectGet(int timeoutMs)
{
    // The URL is read from the build settings at each call, not when the getter is made.
    return [timeoutMs]() {
        return DirectHttp::get(QUrl(BuildSettings::current().directWebProbeUrl), timeoutMs);
    };
}

QCoro::Task<bool> ConnectivityService::isBackendReachable()
{
    const QStringList groups = m_groupJsons();
    for (const QString& group : groups) {
        // The override makes the core try this one group alone; HTTPClient::get gives it two attempts.
        try {
            co_await m_client.get(m_probePath, {}, group);
            co_return true; // any status: the backend answered
        } catch (const ApiNetworkException&) {
            continue;
        } catch (...) {
            // Something answered, just not in the expected form.
            co_return true;
        }
    }
    co_return false;
}

QCoro::Task<bool> ConnectivityService::isDirectWebReachable()
{
    try {
        co_await m_directGet();
        co_return true;
    } catch (...) {
        co_return false;
    }
}
