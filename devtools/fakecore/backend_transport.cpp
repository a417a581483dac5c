/*
 * Keeps the same contract as the other BackendTransport: it validates a request record, sends it
 * to the base URL with proxies off and redirects not followed, and reports an envelope, no reply,
 * or invalid_request. BackendExchange does the record parsing, the URL check and the envelope
 * building. This file adds the unreachable-group shortcut, the timeout and the logging.
 */
#include "backend_transport.h"

#include "backend_exchange.h"
#include "server_groups.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTextStream>

namespace {
void logLine(const QString& line)
{
    QTextStream(stderr) << "[core] " << line << Qt::endl;
}
} // namespace

BackendTransport::BackendTransport(const QUrl& baseUrl, int transferTimeoutMs, QObject* parent)
    : QObject(parent)
    , m_baseUrl(baseUrl)
    , m_transferTimeoutMs(transferTimeoutMs)
{
    // The route is ours to choose; an HTTP proxy from the environment must not change it.
    m_network.setProxy(QNetworkProxy::NoProxy);
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QString BackendTransport::checkBaseUrl(const QUrl& url)
{
    return BackendExchange::checkBaseUrl(url);
}

void BackendTransport::send(const QCborMap& record, Done done)
{
    QString problem;
    auto request = BackendExchange::fromRecord(record, m_baseUrl, &problem);
    // The problem text from BackendExchange is passed on as the message of invalid_request.
    if (!request)
        return done({std::nullopt, QStringLiteral("invalid_request"), problem});
    const QString method = QString::fromLatin1(request->method);
    const QString path = request->path;

    // Checked only after the record parsed, so a malformed record is reported as invalid even when
    // all groups are unreachable.
    if (allGroupsUnreachable(record.value(QLatin1String("serverGroups")).toString())) {
        // As if no server of those groups answered.
        logLine(QStringLiteral("httpRequest %1 %2: every server group unreachable").arg(method, path));
        return done({});
    }

    // Read at send time, so a change through setTransferTimeoutMs affects only requests sent
    // afterwards.
    request->request.setTransferTimeout(m_transferTimeoutMs);
    QNetworkReply* reply = m_network.sendCustomRequest(request->request, request->method, request->body);
    connect(reply, &QNetworkReply::finished, this, [reply, done, method, path] {
        reply->deleteLater();
        const auto envelope = BackendExchange::envelopeOf(reply);
        // No envelope counts as no HTTP reply and is answered with an empty Outcome, which the
        // caller turns into null.
        if (!envelope) {
            logLine(
                QStringLiteral("httpRequest %1 %2: no reply (%3)").arg(method, path, reply->errorString()));
            return done({});
        }
        done({*envelope, {}, {}});
    });
}
