/*
 * Holds the switches and resets for test users: it stores the VLESS carrier override and copies it
 * into AppState, resets the backend's unlink counter, wipes local state back to a first run, and
 * turns server-group JSON into what the panel shows. Null stores given to the constructor are
 * looked up again on each use through preferences() and secrets(), which fall back to the shared
 * instances. The static members take their store as an argument and resolve it the same way.
 */
#include "services/tweaks_service.h"

#include "base/errors.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "services/api_clients.h"
#include "services/app_state.h"
#include "services/chat_repository.h"
#include "services/device_secret_service.h"
#include "services/device_service.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>

// An empty path is replaced by the default here, so resetFirstTimeUseState always has a concrete
// file to compare connection names against. The comparison is by exact string.
TweaksService::TweaksService(PreferenceStore* preferences, SecureStore* secrets, QString chatDatabasePath,
                             std::function<QCoro::Task<>()> resetUnlinks)
    : m_preferences(preferences)
    , m_secrets(secrets)
    , m_chatPath(chatDatabasePath.isEmpty() ? ChatRepository::defaultPath() : std::move(chatDatabasePath))
    , m_resetUnlinks(std::move(resetUnlinks))
{}

PreferenceStore& TweaksService::preferences() const
{
    return m_preferences ? *m_preferences : PreferenceStore::shared();
}

SecureStore& TweaksService::secrets() const
{
    return m_secrets ? *m_secrets : SecureStore::shared();
}

QCoro::Task<> TweaksService::loadDevFlags(PreferenceStore* store)
{
    PreferenceStore& prefs = store ? *store : PreferenceStore::shared();
    auto& state = AppState::instance();
    // The newer key wins whenever it holds a value. Otherwise the legacy truth value decides: true
    // gives forceQuic, while false or absent gives followServer.
    const QVariant stored = prefs.value(QLatin1String(carrierOverrideKey));
    if (stored.isValid())
        state.carrierOverride = Carrier::parseOverride(stored.toString());
    else
        state.carrierOverride = prefs.value(QLatin1String(legacyQuicKey)).toBool()
                                    ? VlessCarrierOverride::forceQuic
                                    : VlessCarrierOverride::followServer;
    co_return;
}

QCoro::Task<> TweaksService::setVlessCarrierOverride(VlessCarrierOverride value, PreferenceStore* store)
{
    PreferenceStore& prefs = store ? *store : PreferenceStore::shared();
    // AppState is assigned only after both store calls return, so an exception from either leaves
    // the in-memory override unchanged.
    prefs.setValue(QLatin1String(carrierOverrideKey), Carrier::wireValue(value));
    prefs.remove(QLatin1String(legacyQuicKey));
    AppState::instance().carrierOverride = value;
    co_return;
}

QCoro::Task<> TweaksService::resetDeviceUnlinkCounter()
{
    // An injected callable replaces the backend path entirely, and no DeviceService is built.
    if (m_resetUnlinks) {
        co_await m_resetUnlinks();
        co_return;
    }
    try {
        DeviceService devices(HTTPClient(), m_secrets);
        co_await devices.resetUnlinkCounter();
    } catch (const DeviceServiceException& e) {
        throw ZembrioError(e.message); // the backend's word alone, for the notice
    }
}

QCoro::Task<> TweaksService::resetFirstTimeUseState()
{
    AppState& state = AppState::instance();
    // Memory is cleared first and stays cleared even if a later step throws.
    state.authToken.reset();
    state.deviceAuth.reset();

    SecureStore& store = secrets();
    // Each awaited step that throws ends the sequence here, so the preferences and the chat file
    // are left untouched.
    co_await DeviceSecretService(&store).clearStoredSecret();
    co_await store.removeAll();

    preferences().clear();

    // The chat history: no connection of ours may keep the file, then the file and its journals go.
    for (const QString& name : QSqlDatabase::connectionNames()) {
        // Passing false reads the connection's file name without opening it.
        if (QSqlDatabase::database(name, false).databaseName() == m_chatPath)
            QSqlDatabase::removeDatabase(name);
    }
    // The main file and its "-wal" and "-shm" companions; a file that does not exist is skipped.
    // The first file that cannot be removed throws, and the files before it stay deleted.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString path = m_chatPath + suffix;
        if (QFile::exists(path) && !QFile::remove(path))
            throw PlatformError(QStringLiteral("chat_db"), QStringLiteral("cannot delete %1").arg(path));
    }
}

ServerGroupInfo TweaksService::serverGroupInfo(const QString& json, std::optional<qint64> groupIndex)
{
    ServerGroupInfo info;
    info.groupIndex = groupIndex;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Parse failure or a null document leaves prettyJson as the raw text and yields no addresses.
    const bool decoded = error.error == QJsonParseError::NoError && !doc.isNull();
    // The trim drops the trailing newline that toJson appends.
    info.prettyJson = decoded ? QString::fromUtf8(doc.toJson(QJsonDocument::Indented)).trimmed() : json;
    // QJsonDocument indents by four spaces; the panel shows two.
    if (decoded) {
        QStringList lines = info.prettyJson.split(QLatin1Char('\n'));
        for (QString& line : lines) {
            // JSON strings cannot hold raw newlines, so every line's leading spaces are
            // indentation; 8 spaces become 4 and 4 become 2.
            qsizetype spaces = 0;
            while (spaces < line.size() && line.at(spaces) == QLatin1Char(' '))
                ++spaces;
            line = QString(spaces / 2, QLatin1Char(' ')) + line.mid(spaces);
        }
        info.prettyJson = lines.join(QLatin1Char('\n'));
    }

    // Each early return keeps prettyJson and groupIndex but leaves addresses empty: no index, a
    // negative index, undecoded text, or a top level that is not an array.
    if (!groupIndex || *groupIndex < 0 || !decoded || !doc.isArray())
        return info;
    const QJsonArray groups = doc.array();
    // For 3 groups, index 3 is already out of range.
    if (*groupIndex >= groups.size())
        return info;
    const QJsonValue group = groups.at(qsizetype(*groupIndex));
    if (!group.isObject() || !group.toObject().value(QStringLiteral("servers")).isArray())
        return info;
    for (const QJsonValue& server : group.toObject().value(QStringLiteral("servers")).toArray()) {
        const QJsonValue address = server.toObject().value(QStringLiteral("server_addr"));
        // Entries that are not objects, and addresses that are missing, not strings or empty, are
        // skipped. Order and duplicates are kept.
        if (server.isObject() && address.isString() && !address.toString().isEmpty())
            info.addresses << address.toString();
    }
    return info;
}
