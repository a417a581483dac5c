#pragma once

#include "base/errors.h"
#include "services/api_clients.h"

#include <array>
#include <functional>
#include <optional>
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

class Clock;

// The AI server's state as the backend reports it.
enum class AiBackendStatus { ready, provisioning, missing, error };
Q_DECLARE_METATYPE(AiBackendStatus)

namespace AiBackend {
// "ready", "provisioning" and "missing" exactly; anything else is `error`.
AiBackendStatus parse(const QString& wire);
// "AiBackendStatus.ready", ...
QString toString(AiBackendStatus status);
} // namespace AiBackend

// One status reply. `gatewayAdminToken` is a secret: it goes to the gateway and nowhere else.
struct AiStatus {
    AiBackendStatus status = AiBackendStatus::error;
    std::optional<QDateTime> createdAt; // UTC
    std::optional<QString> publicIpv4;
    std::optional<QString> gatewayAdminToken;

    // Ready with an address and a gateway credential: the gateway can be called.
    bool gatewayUsable() const;
};

// The usage of the current week.
struct AiWeeklyUsage {
    QString userPlan = QStringLiteral("pro"); // "pro" or "max"
    double weeklyLimit = 5.0;
    double cost = 0;
    qint64 requestCount = 0;
    // The cost of each day of the week, Monday first, from the buckets' `day`; days without a bucket
    // count 0.
    std::array<double, 7> dailyCost{};

    // cost / weeklyLimit within 0..1; 0 without a positive limit.
    double usedFraction() const;
    // "AI Max" or "AI Pro".
    QString tierLabel() const;
};

// A refused delete or restart. Text form: "Exception: {message}".
class AiServiceException : public ZembrioError {
public:
    explicit AiServiceException(const QString& text)
        : ZembrioError(QStringLiteral("Exception: ") + text)
        , message(text)
    {}
    QString message;
};

// Where the skills and model-level services read the AI status; tests pass their own.
using AiStatusSource = std::function<QCoro::Task<AiStatus>()>;

// The stateless client of the AI server's life cycle and usage at the backend.
class AiService {
public:
    static inline const QString statusPath = QStringLiteral("/api/v1/ai/status");
    static inline const QString createPath = QStringLiteral("/api/v1/ai/droplets");
    static inline const QString deletePath = QStringLiteral("/api/v1/ai/droplets/delete");
    static inline const QString restartPath = QStringLiteral("/api/v1/ai/droplets/restart");
    static inline const QString usagePath = QStringLiteral("/api/v1/ai/usage/weekly");

    explicit AiService(HTTPClient client = HTTPClient(), const Clock* clock = nullptr);

    // Never fail: anything unreadable is `error`.
    QCoro::Task<AiStatus> getStatus();
    QCoro::Task<AiStatus> createDroplet();
    // Throw AiServiceException when refused; transport failures pass through.
    QCoro::Task<> deleteDroplet();
    QCoro::Task<> restartDroplet();
    // Never fails: nullopt when the usage cannot be had.
    QCoro::Task<std::optional<AiWeeklyUsage>> getWeeklyUsage();

    // getStatus() of a service over `client`.
    static AiStatusSource statusSource(HTTPClient client);

    static double weeklyLimitForPlan(const QString& plan);
    // The Monday-based UTC week holding `now`: its Monday and the following Monday, as yyyy-MM-dd.
    static std::pair<QString, QString> currentWeek(const QDateTime& now);
    // A status reply's body; throws JsonFormatError when it is not a readable status.
    static AiStatus parseStatus(const QByteArray& body);
    // `weekStart` places each bucket's `day` in `dailyCost`; without it that stays empty.
    static AiWeeklyUsage buildUsage(const QJsonObject& reply, const QDate& weekStart = QDate());

private:
    HttpHeaders headers() const;
    QCoro::Task<> postAction(QString path, QString fallbackCode);

    HTTPClient m_client;
    const Clock* m_clock;
};
