/*
 * Keeps the signed-in user's VLESS carrier in AppState. loadCachedForCurrentUser applies a
 * per-user copy from the preference store while it has not expired, refresh fetches a new one over
 * HTTP, and clearCachedForCurrentUser resets to the default carrier and deletes the copy.
 * Refreshes are serialised through m_inFlight, a shared Completion whose waiters are the suspended
 * callers; runRefresh runs detached, clears m_inFlight and then resumes them. m_lastAttemptMs
 * throttles unforced refreshes. Cache entries are compact JSON holding vless_carrier and
 * expires_at in seconds, keyed by cacheKeyPrefix plus the user id from the token.
 */
#include "services/user_dynamic_config_service.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/logging.h"
#include "platform/preference_store.h"
#include "services/app_state.h"
#include "services/jwt_claims.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Yields the claim only when it is a non-empty JSON string, so a numeric, empty or missing claim
// gives nullopt and userIdFromToken moves on to the next claim.
std::optional<QString> textClaim(const QJsonObject& claims, const QString& name)
{
    const QJsonValue v = claims.value(name);
    if (v.isString() && !v.toString().isEmpty())
        return v.toString();
    return std::nullopt;
}

// Any non-string value, a missing member included, reaches Carrier::parse as nullopt.
std::optional<QString> carrierText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    return std::nullopt;
}
} // namespace

// done is set before resuming, so a caller that awaits this completion later finds await_ready
// true and never suspends on a list that will not be drained again.
void UserDynamicConfigService::Completion::complete()
{
    done = true;
    // Take the list first: a resumed waiter may start the next refresh at once.
    const auto resumed = std::exchange(waiters, {});
    for (auto h : resumed)
        h.resume();
}

// Function-local static built with a null store and clock, so preferences() and clock() resolve to
// the shared instances at each use.
UserDynamicConfigService& UserDynamicConfigService::instance()
{
    static UserDynamicConfigService service;
    return service;
}

UserDynamicConfigService::UserDynamicConfigService(HTTPClient client, PreferenceStore* preferences,
                                                   const Clock* clock, int throttleMs)
    : m_client(std::move(client))
    , m_preferences(preferences)
    , m_clock(clock)
    , m_throttleMs(throttleMs)
{}

PreferenceStore& UserDynamicConfigService::preferences() const
{
    return m_preferences ? *m_preferences : PreferenceStore::shared();
}

const Clock& UserDynamicConfigService::clock() const
{
    return m_clock ? *m_clock : Clock::system();
}

// A missing or empty token, or one whose claims cannot be read, gives nullopt before any claim is
// looked at.
std::optional<QString> UserDynamicConfigService::userIdFromToken(const std::optional<QString>& token)
{
    if (!token || token->isEmpty())
        return std::nullopt;
    const auto claims = Jwt::claims(*token);
    if (!claims)
        return std::nullopt;
    if (auto uuid = textClaim(*claims, QStringLiteral("uuid")))
        return uuid;
    return textClaim(*claims, QStringLiteral("sub"));
}

void UserDynamicConfigService::applyDefault()
{
    AppState::instance().vlessCarrier = VlessCarrier::http2;
}

// Every path leaves a carrier set in AppState: no user id, no entry, a non-object entry, an
// expired copy or any exception all apply the default.
QCoro::Task<> UserDynamicConfigService::loadCachedForCurrentUser()
{
    const auto userId = userIdFromToken(AppState::instance().authToken);
    if (!userId) {
        applyDefault();
        co_return;
    }
    try {
        const QString entry = preferences().value(cacheKeyPrefix + *userId).toString();
        if (entry.isEmpty()) {
            applyDefault();
            co_return;
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(entry.toUtf8(), &error);
        // A malformed entry is thrown into the catch below, which logs it and applies the default;
        // the entry itself stays in the store.
        if (error.error != QJsonParseError::NoError)
            throw JsonFormatError(error.errorString());
        if (!doc.isObject()) {
            applyDefault();
            co_return;
        }
        const QJsonObject cached = doc.object();
        const QJsonValue expiresValue = cached.value(QStringLiteral("expires_at"));
        // A missing or null expires_at stays 0, which is never later than now, so such an entry
        // counts as expired: now 1700000000123 ms gives 1700000000 > 0.
        qint64 expiresAt = 0;
        if (!expiresValue.isUndefined() && !expiresValue.isNull()) {
            const auto parsed = Json::integer(expiresValue);
            if (!parsed)
                throw JsonFormatError(QStringLiteral("expires_at is not an integer"));
            expiresAt = *parsed;
        }
        // An expired copy is never used: the server may have moved this user to another carrier.
        // Compared in seconds: a far-off expiry in milliseconds would not fit.
        if (expiresAt > clock().nowMs() / 1000)
            AppState::instance().vlessCarrier =
                Carrier::parse(carrierText(cached.value(QStringLiteral("vless_carrier"))));
        else
            applyDefault();
    } catch (const std::exception& e) {
        qCWarning(lcDynamicConfig).noquote()
            << QStringLiteral("[dynamic-config] cached config parse failed: %1").arg(errorText(e));
        applyDefault();
    }
}

// Loops only after waiting on a refresh made for another token; each pass re-reads AppState, so a
// session that ended meanwhile returns without a request.
QCoro::Task<> UserDynamicConfigService::refresh(bool force)
{
    for (;;) {
        const AppState& state = AppState::instance();
        if (!state.authToken || state.authToken->isEmpty() || !state.deviceAuth ||
            state.deviceAuth->isEmpty())
            co_return;
        const QString token = *state.authToken;

        // Callers of the same session arriving while a refresh runs share its completion, forced or
        // not: no second request is started.
        if (std::shared_ptr<Completion> running = m_inFlight) {
            co_await CompletionAwaiter(running);
            if (running->token == token)
                co_return;
            // That refresh was made for an earlier session and its reply is dropped; this session
            // asks again once it is over (one request at a time).
            continue;
        }

        // With the default 30000 ms throttle: last attempt at 100000, an unforced call at 125000
        // gives 25000 < 30000 and returns; at 130000 it fetches. A forced call skips this check
        // but not the sharing above.
        const bool due = force || !m_lastAttemptMs || clock().nowMs() - *m_lastAttemptMs >= m_throttleMs;
        if (!due)
            co_return;

        auto completion = std::make_shared<Completion>();
        completion->token = token;
        // Set before the detached task starts, so a caller arriving during the request finds it
        // and shares this completion.
        m_inFlight = completion;
        // Runs on its own, so it completes (and clears inFlight) even when no caller waits.
        startDetached(runRefresh(token, *state.deviceAuth, completion),
                      QStringLiteral("[dynamic-config] refresh"));
        co_await CompletionAwaiter(completion);
        co_return;
    }
}

QCoro::Task<> UserDynamicConfigService::runRefresh(QString token, QString deviceSecret,
                                                   std::shared_ptr<Completion> completion)
{
    co_await fetchAndApply(std::move(token), std::move(deviceSecret));
    // Cleared only while it is still this completion, so a newer refresh's record is never
    // dropped; cleared before resuming, so a resumed caller that loops can start a new request.
    if (m_inFlight == completion)
        m_inFlight.reset();
    completion->complete();
}

QCoro::Task<> UserDynamicConfigService::fetchAndApply(QString token, QString deviceSecret)
{
    // Recorded before the request, so failed and dropped attempts count for the throttle too.
    m_lastAttemptMs = clock().nowMs();
    try {
        const HttpHeaders headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token},
                                  {QStringLiteral("X-Device-Auth"), deviceSecret}};
        const ApiResponse reply = co_await m_client.get(configPath, headers);
        if (!reply.isSuccess()) {
            qCWarning(lcDynamicConfig).noquote()
                << QStringLiteral("[dynamic-config] refresh failed status=%1").arg(reply.statusCode);
            co_return;
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &error);
        if (error.error != QJsonParseError::NoError)
            throw JsonFormatError(error.errorString());
        if (!doc.isObject())
            co_return;
        const QJsonObject config = doc.object();

        const QJsonValue expiresValue = config.value(QStringLiteral("expires_at"));
        qint64 expiresAt = 0;
        if (!expiresValue.isUndefined() && !expiresValue.isNull()) {
            const auto parsed = Json::integer(expiresValue);
            if (!parsed)
                throw JsonFormatError(QStringLiteral("expires_at is not an integer"));
            expiresAt = *parsed;
        }
        // A missing, null or non-positive expires_at means nothing is applied or cached and the
        // current carrier stays.
        if (expiresAt < 1)
            co_return; // the reply carries no configuration

        // A reply for a session that has ended since (sign-out, or another account signed in) is
        // dropped: applying or caching it would give one user's settings to another.
        if (AppState::instance().authToken != token)
            co_return;

        // Applied before the user id is looked up, so a token without uuid or sub claims still
        // gets the carrier; only the cached copy is skipped.
        const VlessCarrier carrier =
            Carrier::parse(carrierText(config.value(QStringLiteral("vless_carrier"))));
        AppState::instance().vlessCarrier = carrier;

        const auto userId = userIdFromToken(token);
        if (!userId)
            co_return;
        QJsonObject cached;
        // Stored in wire form, which loadCachedForCurrentUser reads back through Carrier::parse;
        // expires_at keeps the server's value unchanged.
        cached.insert(QStringLiteral("vless_carrier"), Carrier::wireValue(carrier));
        cached.insert(QStringLiteral("expires_at"), expiresAt);
        preferences().setValue(cacheKeyPrefix + *userId,
                               QString::fromUtf8(QJsonDocument(cached).toJson(QJsonDocument::Compact)));
    } catch (const std::exception& e) {
        qCWarning(lcDynamicConfig).noquote()
            << QStringLiteral("[dynamic-config] refresh error: %1").arg(errorText(e));
    }
}

// Takes the ended session's token explicitly, so the copy removed is that user's whatever AppState
// holds now.
QCoro::Task<> UserDynamicConfigService::clearCachedForCurrentUser(const QString& token)
{
    applyDefault();
    if (const auto userId = userIdFromToken(token))
        preferences().remove(cacheKeyPrefix + *userId);
    co_return;
}
