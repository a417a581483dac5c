#include "services/droplet_client.h"

#include "base/build_settings.h"

#include <memory>
#include <optional>
#include <QCoroNetworkReply>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace {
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

    // A client of its own, so nothing of this connection is reused: it is closed when the call ends.
    auto network = std::make_unique<QNetworkAccessManager>();
    network->setAutoDeleteReplies(false);
    std::unique_ptr<QNetworkReply> reply(network->post(request, encode(body)));
    auto timedOut = std::make_shared<bool>(false);
    QTimer timer;
    timer.setSingleShot(true);
    QNetworkReply* r = reply.get();
    QObject::connect(
        &timer, &QTimer::timeout, r,
        [r, timedOut] {
            if (r->isFinished())
                return;
            *timedOut = true;
            r->abort();
        },
        Qt::QueuedConnection);
    if (m_timeoutMs > 0)
        timer.start(m_timeoutMs);
    if (!r->isFinished())
        co_await r;
    timer.stop();
    if (r->isOpen())
        r->readAll(); // read to the end and dropped

    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QString error =
        *timedOut ? QStringLiteral("no reply within %1 ms").arg(m_timeoutMs) : r->errorString();
    // Later, not now: an abort by the time limit resumes this coroutine from inside the reply's own
    // call.
    network->clearConnectionCache();
    reply.release()->deleteLater();
    network.release()->deleteLater();
    if (*timedOut || !status.isValid())
        throw DropletClientException(error);
    co_return status.toInt();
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
