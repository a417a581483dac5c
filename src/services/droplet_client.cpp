#include "services/droplet_client.h"

#include "base/build_settings.h"
#include "platform/direct_http.h"

#include <memory>
#include <optional>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace {
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

QByteArray jsonText(const QString& text)
{
    // A one-element array is the simplest way to have Qt write one escaped string.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}
} // namespace

DropletClient::DropletClient(QList<QSslCertificate> trust, int timeoutMs)
    : m_trust(std::move(trust))
    , m_timeoutMs(timeoutMs)
{}

QByteArray DropletClient::encode(const JsonMembers& members)
{
    QByteArray out("{");
    for (const auto& [name, value] : members) {
        if (out.size() > 1)
            out += ',';
        out += jsonText(name) + ':' + jsonText(value);
    }
    return out + '}';
}

QCoro::Task<int> DropletClient::post(QString url, QString bearerToken, JsonMembers body) const
{
    if (m_trust.isEmpty())
        throw DropletClientException(QStringLiteral("no CA certificate to trust"));
    QNetworkRequest request{QUrl(url)};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(m_trust); // replaces the system roots
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::SecureProtocols);
    request.setSslConfiguration(tls);
    request.setRawHeader("authorization", "Bearer " + bearerToken.toUtf8());
    request.setRawHeader("content-type", "application/json; charset=utf-8");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The bearer credential goes to this gateway only: a redirect, to whatever host, is not followed
    // and its 3xx status is the call's answer (every caller takes anything but 2xx as a failure).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    // A client of its own, so nothing of this connection is reused: it is closed when the call ends,
    // later rather than now (a time-out resumes this coroutine from inside the reply's own call).
    std::unique_ptr<QNetworkAccessManager, DeleteLater> network(new QNetworkAccessManager);
    const DirectHttpResponse response =
        co_await DirectHttp::finish(network->post(request, encode(body)), m_timeoutMs);
    network->clearConnectionCache();
    co_return response.statusCode;
}

QCoro::Task<int> defaultDropletPost(QString url, QString bearerToken, JsonMembers body)
{
    static std::optional<QByteArray> caBytes;
    if (!caBytes) {
        QFile file(BuildSettings::current().asset(QStringLiteral("zembrio-ai-ca.crt")));
        if (!file.open(QIODevice::ReadOnly))
            throw DropletClientException(QStringLiteral("the AI CA certificate cannot be read"));
        caBytes = file.readAll();
    }
    const QList<QSslCertificate> trust = QSslCertificate::fromData(*caBytes, QSsl::Pem);
    if (trust.isEmpty())
        throw DropletClientException(QStringLiteral("the AI CA certificate cannot be parsed"));
    const DropletClient client(trust);
    co_return co_await client.post(std::move(url), std::move(bearerToken), std::move(body));
}
