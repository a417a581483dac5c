#pragma once

#include "services/api_clients.h"

#include <coroutine>
#include <memory>
#include <optional>
#include <QCoroTask>
#include <QString>
#include <vector>

class Clock;
class PreferenceStore;

// Per-user settings the backend may change without a client update: today the tunnel carrier. A
// cached copy per user lives in the preference store; the carrier goes into AppState.
class UserDynamicConfigService {
public:
    static constexpr int defaultThrottleMs = 30000;
    static inline const QString cacheKeyPrefix = QStringLiteral("user_dynamic_config:");
    static inline const QString configPath = QStringLiteral("/api/v1/user/dynamic-config");

    // The process-wide instance, created on first use with the production defaults.
    static UserDynamicConfigService& instance();

    // Null store/clock: the process-wide ones, looked up at each use.
    explicit UserDynamicConfigService(HTTPClient client = HTTPClient(),
                                      PreferenceStore* preferences = nullptr, const Clock* clock = nullptr,
                                      int throttleMs = defaultThrottleMs);
    UserDynamicConfigService(const UserDynamicConfigService&) = delete;
    UserDynamicConfigService& operator=(const UserDynamicConfigService&) = delete;

    // Applies the signed-in user's cached carrier, or the default. Never fails.
    QCoro::Task<> loadCachedForCurrentUser();
    // Fetches the configuration; unforced calls run at most once per throttle period, and callers
    // arriving while one runs share it. Never fails.
    QCoro::Task<> refresh(bool force = false);
    // After the session of `token` ended: default carrier, and that user's copy removed.
    QCoro::Task<> clearCachedForCurrentUser(const QString& token);

    // The user id in a sign-in token: the `uuid` claim, else `sub`, each only when a non-empty text.
    static std::optional<QString> userIdFromToken(const std::optional<QString>& token);

    bool isRefreshing() const { return bool(m_inFlight); }

private:
    // Completion of one running refresh, awaited by every caller that shares it.
    struct Completion {
        QString token; // the session it was made for
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;
        void complete();
    };
    // Has a constructor on purpose: g++ 12 destroys a brace-initialised awaiter temporary twice.
    struct CompletionAwaiter {
        explicit CompletionAwaiter(std::shared_ptr<Completion> c)
            : completion(std::move(c))
        {}
        std::shared_ptr<Completion> completion;
        bool await_ready() const noexcept { return completion->done; }
        void await_suspend(std::coroutine_handle<> h) { completion->waiters.push_back(h); }
        void await_resume() const noexcept {}
    };

    QCoro::Task<> runRefresh(QString token, QString deviceSecret, std::shared_ptr<Completion> completion);
    QCoro::Task<> fetchAndApply(QString token, QString deviceSecret);
    void applyDefault();
    PreferenceStore& preferences() const;
    const Clock& clock() const;

    HTTPClient m_client;
    PreferenceStore* m_preferences;
    const Clock* m_clock;
    int m_throttleMs;
    std::shared_ptr<Completion> m_inFlight;
    std::optional<qint64> m_lastAttemptMs;
};
