/*
 * Talks to the backend about the signed-in user's AI server: it reads and parses the server's
 * status, asks for the server to be created, deleted or restarted, and reads the current week's
 * usage. Every request carries the AppState token as a bearer header built by headers().
 * getStatus, createDroplet and getWeeklyUsage catch any exception, log it and return an error
 * status or nullopt. deleteDroplet and restartDroplet go through postAction, which turns a refusal
 * into AiServiceException. Reply bodies are read by the static parseStatus and buildUsage, which
 * can also be used on their own.
 */
#include "services/ai_service.h"

#include "base/clock.h"
#include "base/logging.h"
#include "services/app_state.h"
#include "services/jwt_claims.h"

#include <cmath>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
std::optional<QString> optionalText(const QJsonObject& object, const QString& name)
{
    // When Json::member returns undefined, the member counts as absent and the result is nullopt.
    // Any other value is taken as its text.
    const QJsonValue v = Json::member(object, name, QJsonValue::String, "a text");
    return v.isUndefined() ? std::nullopt : std::optional<QString>(v.toString());
}

// "pro" or "max" in any case, lower-cased; nullopt for anything else.
std::optional<QString> knownPlan(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    // Lower-casing first lets "MAX" or "Pro" be accepted.
    const QString plan = value.toString().toLower();
    if (plan == QLatin1String("pro") || plan == QLatin1String("max"))
        return plan;
    return std::nullopt;
}
} // namespace

AiBackendStatus AiBackend::parse(const QString& wire)
{
    if (wire == QLatin1String("ready"))
        return AiBackendStatus::ready;
    if (wire == QLatin1String("provisioning"))
        return AiBackendStatus::provisioning;
    if (wire == QLatin1String("missing"))
        return AiBackendStatus::missing;
    // A missing status reaches here as empty text from parseStatus, so it also becomes error.
    return AiBackendStatus::error;
}

QString AiBackend::toString(AiBackendStatus status)
{
    switch (status) {
    case AiBackendStatus::ready:
        return QStringLiteral("AiBackendStatus.ready");
    case AiBackendStatus::provisioning:
        return QStringLiteral("AiBackendStatus.provisioning");
    case AiBackendStatus::missing:
        return QStringLiteral("AiBackendStatus.missing");
    case AiBackendStatus::error:
        break;
    }
    // The return sits after the switch, so error and any out-of-range value share one text.
    return QStringLiteral("AiBackendStatus.error");
}

bool AiStatus::gatewayUsable() const
{
    // A ready status alone is not enough. Both optionals must be present and non-empty, and an
    // empty address or token counts as missing.
    return status == AiBackendStatus::ready && publicIpv4 && !publicIpv4->isEmpty() && gatewayAdminToken &&
           !gatewayAdminToken->isEmpty();
}

double AiWeeklyUsage::usedFraction() const
{
    // The negated test also catches a NaN limit, because NaN compares false with 0. Division
    // therefore only happens by a positive limit. Example: cost 3 over limit 5 gives 0.6, and cost
    // 7 gives 1.4, which is clamped to 1.
    if (!(weeklyLimit > 0))
        return 0;
    return std::clamp(cost / weeklyLimit, 0.0, 1.0);
}

QString AiWeeklyUsage::tierLabel() const
{
    // Any plan text other than "max", including unexpected text, is labelled AI Pro.
    return userPlan == QLatin1String("max") ? QStringLiteral("AI Max") : QStringLiteral("AI Pro");
}

AiService::AiService(HTTPClient client, const Clock* clock)
    : m_client(std::move(client))
    , m_clock(clock ? clock : &Clock::system())
{}

HttpHeaders AiService::headers() const
{
    HttpHeaders h;
    const QString token = AppState::instance().authToken.value_or(QString());
    // Without a token, or with an empty one, no Authorization header is sent at all.
    if (!token.isEmpty())
        h.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    return h;
}

AiStatus AiService::parseStatus(const QByteArray& body)
{
    const QJsonObject reply = Json::parseObject(body);
    AiStatus status;
    status.status = AiBackend::parse(optionalText(reply, QStringLiteral("status")).value_or(QString()));
    // The irc block is checked but not stored. Each member goes through Json::member with its
    // expected type, and a non-integer port throws JsonFormatError, so a malformed block fails the
    // whole status.
    const QJsonValue irc = Json::member(reply, QStringLiteral("irc"), QJsonValue::Object, "an object");
    if (!irc.isUndefined()) {
        const QJsonObject block = irc.toObject();
        for (const char* name : {"host", "channel", "nickname"})
            Json::member(block, QLatin1String(name), QJsonValue::String, "a text");
        const QJsonValue port = Json::member(block, QStringLiteral("port"), QJsonValue::Double, "an integer");
        if (!port.isUndefined() && !Json::integer(port))
            throw JsonFormatError(QStringLiteral("port is not an integer"));
    }
    status.publicIpv4 = optionalText(reply, QStringLiteral("public_ipv4"));
    status.gatewayAdminToken = optionalText(reply, QStringLiteral("gateway_admin_token"));
    // created_at is read as epoch seconds with the fraction dropped, and a non-number is ignored.
    // Example: 1700000000.9 becomes 1700000000 s, then 1700000000000 ms. Zero, negatives and
    // values at or above the bound leave createdAt empty.
    const QJsonValue created = reply.value(QStringLiteral("created_at"));
    if (created.isDouble()) {
        const double seconds = std::trunc(created.toDouble());
        // Beyond this no date can be formed; such a value is as unusable as a text.
        if (seconds > 0 && seconds < 253402300800.0)
            status.createdAt = QDateTime::fromMSecsSinceEpoch(qint64(seconds) * 1000, Qt::UTC);
    }
    return status;
}

QCoro::Task<AiStatus> AiService::getStatus()
{
    qCInfo(lcAi).noquote() << "[ai] getStatus";
    try {
        const ApiResponse reply = co_await m_client.get(statusPath, headers());
        // A 401 yields a default AiStatus, whose status is error. Transport and parse exceptions
        // end the same way after being logged.
        if (reply.statusCode == 401)
            co_return AiStatus{};
        co_return parseStatus(reply.body);
    } catch (const std::exception& e) {
        qCWarning(lcAi).noquote() << QStringLiteral("[ai] getStatus error: %1").arg(errorText(e));
    }
    co_return AiStatus{};
}

AiStatusSource AiService::statusSource(HTTPClient client)
{
    // The lambda captures the client by value and builds a fresh AiService for each call, so the
    // source does not depend on the caller's objects staying alive.
    return [client]() -> QCoro::Task<AiStatus> {
        AiService service(client);
        co_return co_await service.getStatus();
    };
}

QCoro::Task<AiStatus> AiService::createDroplet()
{
    qCInfo(lcAi).noquote() << "[ai] createDroplet";
    try {
        const ApiResponse reply = co_await m_client.post(createPath, QByteArray(), headers());
        // Both 401 and 403 give the default error status. This POST is not retried by HTTPClient.
        if (reply.statusCode == 401 || reply.statusCode == 403)
            co_return AiStatus{};
        co_return parseStatus(reply.body);
    } catch (const std::exception& e) {
        qCWarning(lcAi).noquote() << QStringLiteral("[ai] createDroplet error: %1").arg(errorText(e));
    }
    co_return AiStatus{};
}

QCoro::Task<> AiService::deleteDroplet()
{
    qCInfo(lcAi).noquote() << "[ai] deleteDroplet";
    co_await postAction(deletePath, QStringLiteral("delete_failed"));
}

QCoro::Task<> AiService::restartDroplet()
{
    qCInfo(lcAi).noquote() << "[ai] restartDroplet";
    co_await postAction(restartPath, QStringLiteral("restart_failed"));
}

QCoro::Task<> AiService::postAction(QString path, QString fallbackCode)
{
    const ApiResponse reply = co_await m_client.post(path, QByteArray(), headers());
    // Only 200 counts as success. Any other status, including other 2xx codes such as 204, is
    // treated as a refusal.
    if (reply.statusCode == 200)
        co_return;
    if (reply.statusCode == 401)
        throw AiServiceException(QStringLiteral("unauthorized"));
    // An empty body (a 204, say) carries no error text: the fallback code stands.
    QJsonParseError parseError{};
    // A whitespace-only body gives an empty document and leaves parseError at NoError. A body that
    // is not JSON throws JsonFormatError instead of AiServiceException.
    const QJsonDocument doc =
        reply.body.trimmed().isEmpty() ? QJsonDocument() : QJsonDocument::fromJson(reply.body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw JsonFormatError(parseError.errorString());
    const QJsonValue error = doc.object().value(QStringLiteral("error"));
    // A text error is thrown as it is. Any other error value is written as compact JSON inside an
    // array, and the brackets are then stripped. Example: 42 becomes "[42]" and then "42". A null
    // or missing error, or a body that is not an object, falls through to the fallback code.
    if (doc.isObject() && !error.isUndefined() && !error.isNull())
        throw AiServiceException(
            error.isString()
                ? error.toString()
                : QString::fromUtf8(QJsonDocument(QJsonArray{error}).toJson(QJsonDocument::Compact))
                      .mid(1)
                      .chopped(1));
    throw AiServiceException(fallbackCode);
}

std::pair<QString, QString> AiService::currentWeek(const QDateTime& now)
{
    const QDate today = now.toUTC().date();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so stepping back dayOfWeek-1 days lands on
    // Monday. A Wednesday (3) steps back 2 days, and a Monday stays put. The end is the Monday 7
    // days later.
    const QDate start = today.addDays(-(today.dayOfWeek() - 1));
    const QDate end = start.addDays(7);
    const auto format = [](const QDate& d) {
        return QStringLiteral("%1-%2-%3")
            .arg(d.year(), 4, 10, QLatin1Char('0'))
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.day(), 2, 10, QLatin1Char('0'));
    };
    return {format(start), format(end)};
}

double AiService::weeklyLimitForPlan(const QString& plan)
{
    // Every plan other than "max", including empty text, gets the 5.0 limit.
    return plan == QLatin1String("max") ? 25.0 : 5.0;
}

AiWeeklyUsage AiService::buildUsage(const QJsonObject& reply, const QDate& weekStart)
{
    AiWeeklyUsage usage;
    // A missing buckets member turns into an empty array, so the usage stays all zero.
    const QJsonValue buckets = Json::member(reply, QStringLiteral("buckets"), QJsonValue::Array, "an array");
    std::optional<QString> bucketTier;
    for (const QJsonValue& entry : buckets.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject bucket = entry.toObject();
        const QJsonValue cost = bucket.value(QStringLiteral("cost"));
        if (cost.isDouble()) {
            // Every numeric cost counts towards the total. Only a bucket whose day falls 0 to 6
            // days after weekStart also fills dailyCost. Example: with weekStart on a Monday, a
            // Thursday bucket has index 3.
            usage.cost += cost.toDouble();
            const QDate day = QDate::fromString(bucket.value(QStringLiteral("day")).toString(),
                                                QStringLiteral("yyyy-MM-dd"));
            const qint64 index = weekStart.isValid() && day.isValid() ? weekStart.daysTo(day) : -1;
            if (index >= 0 && index < 7)
                usage.dailyCost[size_t(index)] += cost.toDouble();
        }
        const QJsonValue count = bucket.value(QStringLiteral("request_count"));
        if (count.isDouble()) {
            const double whole = std::trunc(count.toDouble());
            // Counts with a magnitude of 9e18 or more are skipped, which keeps the conversion
            // within the range of qint64.
            if (std::abs(whole) < 9.0e18)
                usage.requestCount += qint64(whole);
        }
        // Only the first bucket that has a known plan sets bucketTier. Later buckets are not
        // consulted.
        if (!bucketTier)
            bucketTier = knownPlan(bucket.value(QStringLiteral("user_plan")));
    }
    // The plan is chosen in this order: the reply's own user_plan, then the first bucket's plan,
    // then "pro".
    usage.userPlan = knownPlan(reply.value(QStringLiteral("user_plan")))
                         .value_or(bucketTier.value_or(QStringLiteral("pro")));
    const QJsonValue limit = reply.value(QStringLiteral("weekly_limit"));
    // A numeric weekly_limit from the reply wins over the plan default: 25 for max and 5
    // otherwise.
    usage.weeklyLimit = limit.isDouble() ? limit.toDouble() : weeklyLimitForPlan(usage.userPlan);
    return usage;
}

QCoro::Task<std::optional<AiWeeklyUsage>> AiService::getWeeklyUsage()
{
    // Both dates come from the injected clock. The start text is parsed again below to place each
    // bucket's day.
    const auto [start, end] = currentWeek(m_clock->now());
    qCInfo(lcAi).noquote() << QStringLiteral("[ai] getWeeklyUsage start=%1 end=%2").arg(start, end);
    try {
        const ApiResponse reply =
            co_await m_client.get(QStringLiteral("%1?start=%2&end=%3").arg(usagePath, start, end), headers());
        // Any non-2xx status, 401 included, gives nullopt. A GET that fails in transport has
        // already been retried once by HTTPClient.
        if (!reply.isSuccess())
            co_return std::nullopt;
        co_return buildUsage(Json::parseObject(reply.body),
                             QDate::fromString(start, QStringLiteral("yyyy-MM-dd")));
    } catch (const std::exception& e) {
        qCWarning(lcAi).noquote() << QStringLiteral("[ai] getWeeklyUsage error: %1").arg(errorText(e));
    }
    co_return std::nullopt;
}
