#pragma once

#include "base/errors.h"

#include <exception>
#include <memory>
#include <optional>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QQmlEngine>

class Clock;
class NativeChannel;
class QTimer;
class VpnCredentialService;
class WebViewProxyAdapter;

// The browser proxy could not be started. Text form: "BrowserProxyException: {code}", the code one
// of "unsupported", "start_failed", "webview_proxy_failed".
class BrowserProxyException : public ZembrioError {
public:
    explicit BrowserProxyException(const QString& errorCode)
        : ZembrioError(QStringLiteral("BrowserProxyException: %1").arg(errorCode))
        , code(errorCode)
    {}
    QString code;
};

// The waits of BrowserProxyPlatform; tests shorten them.
struct BrowserProxyTiming {
    static constexpr qint64 defaultRenewalLeadSeconds = 60;
    static constexpr int defaultLateRenewalMs = 5000;

    qint64 renewalLeadSeconds = defaultRenewalLeadSeconds; // renew this long before the credential expires
    int lateRenewalMs = defaultLateRenewalMs;              // when that moment has passed already
};

// Starts the native core's local HTTP proxy with a tunnel credential of its own, points the web view
// at it, renews it shortly before the credential expires, restarts it after the application was in
// the background, and stops it. The home screen owns one and lends it to every browser screen, so
// the proxy outlives closing and reopening the browser.
class BrowserProxyPlatform : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the home screen")

public:
    using Timing = BrowserProxyTiming;

    // The product's instance: the shared native channel, a credential service of its own, the
    // platform's web view adapter and the system clock.
    explicit BrowserProxyPlatform(QObject* parent = nullptr);
    // `credentials` defaults to a service of its own talking through `channel`.
    BrowserProxyPlatform(std::shared_ptr<NativeChannel> channel,
                         std::shared_ptr<VpnCredentialService> credentials,
                         std::shared_ptr<WebViewProxyAdapter> adapter, const Clock* clock,
                         Timing timing = Timing{}, QObject* parent = nullptr);
    ~BrowserProxyPlatform() override;

    QCoro::Task<bool> isSupported();
    // Makes sure the proxy runs and the web view uses it. Concurrent calls share one start. Throws
    // VpnCredentialException, BrowserProxyException or NativeChannelError.
    QCoro::Task<> start();
    // As start(), but restarts a running proxy too (after a return from the background).
    QCoro::Task<> recoverAfterResume();
    // The application went to the background: the next start() restarts the proxy.
    void markBackgrounded();
    // Stops the proxy and the web view's use of it; a start still running ends without effect.
    QCoro::Task<> stop();

    bool isRunning() const;
    bool isBackgrounded() const;
    std::optional<int> port() const;
    // The delay of the pending renewal, as scheduled; none when no renewal is pending.
    std::optional<qint64> pendingRenewalMs() const;

private:
    // One start that concurrent callers join.
    class StartOperation;
    struct State;
    static QCoro::Task<> startOf(std::shared_ptr<State> d, bool restartRunning);
    static QCoro::Task<> runStart(std::shared_ptr<State> d, std::shared_ptr<StartOperation> op, bool restart);
    static QCoro::Task<> startWithCredential(std::shared_ptr<State> d, bool forceRefresh);
    static QCoro::Task<> renew(std::shared_ptr<State> d);
    static QCoro::Task<> stopNative(std::shared_ptr<State> d);
    static void scheduleRenewal(const std::shared_ptr<State>& d, const QDateTime& expiresAt);

    std::shared_ptr<State> m_d;
};
