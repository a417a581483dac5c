/*
 * Sends the few HTTPS requests made outside the native core through one shared network manager and
 * turns each reply into a status code and body, or an HttpsError. post, get and finish all hand
 * their reply to awaitReply, which owns it through a pointer that schedules deletion, bounds the
 * whole exchange with a timer, aborts transfers past maxBodyBytes and then waits for the finish.
 * Any HTTP status counts as a reply; only a missing status, a time-out or an oversized body
 * throws.
 */
#include "platform/direct_http.h"

#include <memory>
#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

HttpsError::HttpsError(const QString& text, bool isTimeout)
    : ZembrioError(QStringLiteral("HttpsError: ") + text)
    , message(text)
    , timedOut(isTimeout)
{}

namespace {
QNetworkAccessManager& manager()
{
    // One manager for the direct requests, living as long as the application object.
    static QPointer<QNetworkAccessManager> nam;
    // The QPointer turns null if the manager's parent deletes it, so a later call builds a fresh
    // one.
    if (!nam)
        nam = new QNetworkAccessManager(QCoreApplication::instance());
    return *nam;
}

// deleteLater rather than delete, since the reply may still be delivering its own signals when the
// owning pointer goes away.
struct DeleteLater {
    void operator()(QNetworkReply* reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, DeleteLater>;

QCoro::Task<DirectHttpResponse> awaitReply(ReplyPtr reply, int timeoutMs)
{
    // The limit covers the whole exchange (a transfer time-out would only bound silence). The abort
    // is queued so the reply never finishes inside the timer's own signal.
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
    if (timeoutMs > 0)
        timer.start(timeoutMs);
    // Announced or received beyond the cap: stop the transfer rather than buffer it all.
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(r, &QNetworkReply::downloadProgress, r, [r, tooLarge](qint64 received, qint64 total) {
        // The announced total aborts early: a 3,000,000-byte Content-Length stops the transfer at
        // once, while an unknown total (-1) leaves only the received count to check.
        if ((received > DirectHttp::maxBodyBytes || total > DirectHttp::maxBodyBytes) && !*tooLarge) {
            *tooLarge = true;
            r->abort();
        }
    });
    if (!r->isFinished())
        co_await r;
    timer.stop();
    // The buffered size is checked too, because a reply that had already finished skipped the wait
    // and never reported progress to the handler.
    if (*tooLarge || r->bytesAvailable() > DirectHttp::maxBodyBytes)
        throw HttpsError(QStringLiteral("reply body larger than %1 bytes from %2")
                             .arg(DirectHttp::maxBodyBytes)
                             .arg(r->url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));

    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The time-out is reported before the status check, since the abort leaves the reply without
    // an HTTP status.
    if (*timedOut)
        throw HttpsError(
            QStringLiteral("no reply within %1 ms from %2").arg(timeoutMs).arg(r->url().toString()), true);
    if (!status.isValid())
        throw HttpsError(r->errorString());
    DirectHttpResponse response;
    response.statusCode = status.toInt();
    response.body = reply->readAll();
    co_return response;
}
} // namespace

namespace DirectHttp {
QCoro::Task<DirectHttpResponse> post(const QUrl& url, const QByteArray& json,
                                     const QMap<QString, QString>& headers, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setRawHeader("content-type", "application/json");
    for (auto it = headers.begin(); it != headers.end(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    ReplyPtr reply(manager().post(request, json));
    co_return co_await awaitReply(std::move(reply), timeoutMs);
}

QCoro::Task<DirectHttpResponse> get(const QUrl& url, int timeoutMs)
{
    ReplyPtr reply(manager().get(QNetworkRequest(url)));
    co_return co_await awaitReply(std::move(reply), timeoutMs);
}

QCoro::Task<DirectHttpResponse> finish(QNetworkReply* reply, int timeoutMs)
{
    // The reply becomes owned here, so the caller must not delete it.
    co_return co_await awaitReply(ReplyPtr(reply), timeoutMs);
}
} // namespace DirectHttp
