/*
 * Loads, refreshes and serves the encrypted server-group list. The first load, started once by
 * init(), decrypts the bundled asset and then the cache file, and takes the cache only when its
 * version is higher. refreshFromRemote then asks the mirrors in order, stopping at the first that
 * applies a newer list or reports one that is not newer. A newly applied blob is written back to
 * the cache. Every decryption goes through decrypt(), which parses the hex key once, opens the
 * blob and demands strict UTF-8, and apply() is the only place the version and text change.
 */
#include "services/server_groups_service.h"

#include "base/async.h"
#include "base/build_settings.h"
#include "base/errors.h"
#include "base/logging.h"
#include "base/private_files.h"
#include "crypto/hex.h"
#include "crypto/server_groups_blob.h"

#include "base/signal_wait.h"
#include <algorithm>
#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

// Replies belong to the manager until finished; afterwards to us, released on the event loop.
struct ReplyGuard {
    // A QPointer, so the destructor sees null if the reply was already deleted elsewhere and does
    // not touch it twice.
    QPointer<QNetworkReply> reply;
    ~ReplyGuard()
    {
        // Deferred deletion: the reply is not freed while the event loop may still be delivering
        // its signals.
        if (reply)
            reply->deleteLater();
    }
};

// Strict UTF-8: any malformed, overlong or surrogate sequence rejects the whole text. A leading BOM is
// kept as a character, so the text handed on is exactly what was encrypted.
std::optional<QString> decodeUtf8Strict(const QByteArray& bytes)
{
    // Stateless: a sequence cut off at the end is an error, not input held back for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    // Any decoding error rejects the whole text; no replacement characters are ever passed on.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The texts of the elements of a JSON array that has already been validated, cut from the original:
// re-serialising would reorder object keys and could reformat numbers the native core reads.
QList<QStringView> topLevelElements(QStringView array)
{
    QList<QStringView> elements;
    // The caller has already checked that the text is a JSON array, so the first '[' opens it and
    // elements start right after it.
    qsizetype i = array.indexOf(QLatin1Char('[')) + 1;
    qsizetype start = i;
    int depth = 0;
    bool inString = false;
    for (; i < array.size(); ++i) {
        const QChar c = array[i];
        if (inString) {
            // A backslash skips the next character, so an escaped quote inside a string does not
            // end it.
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inString = false;
        } else if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
            // A closing bracket seen at depth 0 is the array's own ']', which ends the last
            // element. For example, [{"a":1},[2]] yields {"a":1} at the comma and [2] here. An
            // empty array would yield one empty element, which is why the caller rejects empty
            // arrays first.
            if (depth-- == 0) {
                elements << array.sliced(start, i - start).trimmed();
                break;
            }
        } else if (c == QLatin1Char(',') && depth == 0) {
            // Only commas outside strings and nested values split elements; trimmed() drops the
            // whitespace around each.
            elements << array.sliced(start, i - start).trimmed();
            start = i + 1;
        }
    }
    return elements;
}

} // namespace

// Only stores the arguments; nothing is read, decrypted or downloaded until init().
ServerGroupsService::ServerGroupsService(const QString& assetPath, const QString& cachePath,
                                         const QStringList& mirrorUrls, const QString& keyHex,
                                         int downloadTimeoutMs, QNetworkAccessManager* network,
                                         QObject* parent)
    : QObject(parent)
    , m_assetPath(assetPath)
    , m_cachePath(cachePath)
    , m_mirrors(mirrorUrls)
    , m_keyHex(keyHex)
    , m_downloadTimeoutMs(downloadTimeoutMs)
    , m_network(network)
{}

ServerGroupsService::~ServerGroupsService() = default;

ServerGroupsService& ServerGroupsService::instance()
{
    // Lives for the whole process: consumers read the list until the very end.
    static ServerGroupsService* service = [] {
        const BuildSettings& settings = BuildSettings::current();
        const QString supportDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // The cache lives in the application's writable data folder. The asset path, mirrors and
        // key come from the build settings, with the default timeout and a network manager created
        // on first use.
        return new ServerGroupsService(settings.asset(QStringLiteral("server_groups.enc")),
                                       supportDir + QStringLiteral("/server_groups.enc"),
                                       settings.serverGroupMirrors, settings.serverGroupsKeyHex);
    }();
    return *service;
}

QCoro::Task<> ServerGroupsService::init()
{
    // The flag makes sure only the first caller starts the load, which runs detached.
    if (!m_loadStarted) {
        m_loadStarted = true;
        startDetached(firstLoad(), QStringLiteral("[server-groups] first load"));
    }
    // This is checked after starting because firstLoad has no suspension point and may already
    // have finished and emitted. Waiting for the signal then would never resume.
    if (!m_loadDone)
        co_await waitForSignal(this, &ServerGroupsService::firstLoadFinished);
}

QCoro::Task<> ServerGroupsService::ready()
{
    // Returns init() itself, so awaiting either one shares the single first load.
    return init();
}

QCoro::Task<> ServerGroupsService::firstLoad()
{
    // The asset goes first, so a cache of the same version as the asset is ignored and only a
    // newer cache replaces it.
    loadAsset();
    loadCache();
    // Version -1 and length 0 in this line mean that neither source decrypted.
    qCInfo(lcServerGroups).noquote() << QStringLiteral("[server-groups] init done version=%1 len=%2")
                                            .arg(m_currentVersion)
                                            .arg(m_currentJson ? m_currentJson->size() : 0);
    // The flag is set before the signal, so a waiter resumed by it, and any later init(), both see
    // the load as done.
    m_loadDone = true;
    Q_EMIT firstLoadFinished();
    co_return;
}

void ServerGroupsService::loadAsset()
{
    QFile file(m_assetPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcServerGroups).noquote()
            << QStringLiteral("[server-groups] asset load failed: ") + file.errorString();
        return;
    }
    const QByteArray data = file.readAll();
    // readAll reports nothing on failure, so the device's error is checked separately.
    if (file.error() != QFileDevice::NoError) {
        qCWarning(lcServerGroups).noquote()
            << QStringLiteral("[server-groups] asset load failed: ") + file.errorString();
        return;
    }
    // When the asset does not decrypt, the version stays at -1 and any cache blob of a higher
    // version can still be taken.
    if (auto list = decrypt(data))
        apply(*list);
    else
        qCWarning(lcServerGroups).noquote()
            << QStringLiteral("[server-groups] bundled asset failed to decrypt");
}

void ServerGroupsService::loadCache()
{
    QFile file(m_cachePath);
    // A missing cache is the normal case before any download and is not logged.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcServerGroups).noquote()
            << QStringLiteral("[server-groups] cache read failed: ") + file.errorString();
        return;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        qCWarning(lcServerGroups).noquote()
            << QStringLiteral("[server-groups] cache read failed: ") + file.errorString();
        return;
    }
    // Same or lower version: the asset wins the tie, and a stale cache never goes back in time.
    if (!Crypto::ServerGroupsBlob::isBlob(data) ||
        qint64(Crypto::ServerGroupsBlob::version(data)) <= m_currentVersion)
        return;
    // Reached only when the cache claims a newer version than the list in use. A decrypt failure
    // just logs and keeps the asset's list.
    if (auto list = decrypt(data))
        apply(*list);
}

std::optional<QByteArray> ServerGroupsService::key(QString* error)
{
    // A key parsed earlier is returned without touching `error`.
    if (m_key)
        return m_key;
    const auto parsed = Crypto::hexDecode(QStringView(m_keyHex).trimmed());
    // `error` is dereferenced, so callers must pass a valid pointer; decrypt always does.
    if (!parsed) {
        *error = QStringLiteral("server-groups key is not hexadecimal");
        return std::nullopt;
    }
    // A wrong-sized key is left to the cipher, which names the size it got.
    m_key = *parsed;
    // The key is stored only on success, so a bad hex string is parsed and reported again on every
    // call.
    return m_key;
}

std::optional<ServerGroupsService::Decrypted> ServerGroupsService::decrypt(const QByteArray& blob)
{
    // `error` holds the reason from the first failing step: key parsing, blob opening or UTF-8
    // decoding. Any failure logs exactly one warning.
    QString error;
    std::optional<Decrypted> result;
    if (const auto k = key(&error)) {
        if (auto opened = Crypto::ServerGroupsBlob::open(*k, blob, &error)) {
            if (auto text = decodeUtf8Strict(opened->plaintext))
                result = Decrypted{qint64(opened->version), std::move(*text)};
            else
                error = QStringLiteral("plaintext is not valid UTF-8");
        }
    }
    if (!result)
        qCWarning(lcServerGroups).noquote() << QStringLiteral("[server-groups] decrypt error: ") + error;
    return result;
}

void ServerGroupsService::apply(const Decrypted& list)
{
    // loadCache and tryMirror compare versions before calling this. loadAsset calls it first,
    // while nothing has been applied yet.
    m_currentVersion = list.version;
    m_currentJson = list.json;
}

QNetworkAccessManager* ServerGroupsService::network()
{
    // Parented to the service, so it is deleted with it. Because m_network is a QPointer, a
    // destroyed injected manager also leads to a fresh one here.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return m_network;
}

QCoro::Task<bool> ServerGroupsService::refreshFromRemote()
{
    // The QPointer detects the service being destroyed during an await. After that no member is
    // touched and the refresh reports false.
    QPointer<ServerGroupsService> self(this);
    co_await ready();
    if (!self)
        co_return false;
    // Copied, so the loop walks a stable list across the awaits in tryMirror.
    const QStringList mirrors = m_mirrors;
    for (const QString& url : mirrors) {
        const DownloadOutcome outcome = co_await tryMirror(url);
        if (!self)
            co_return false;
        if (outcome == DownloadOutcome::Applied)
            co_return true;
        // A mirror whose version is equal or older ends the walk; later mirrors are not asked.
        if (outcome == DownloadOutcome::StopNotNewer)
            co_return false;
    }
    co_return false;
}

QCoro::Task<ServerGroupsService::DownloadOutcome> ServerGroupsService::tryMirror(QString url)
{
    // Logs the error and yields TryNext, so every failure at one mirror moves on to the next.
    const auto failed = [&url](const QString& error) {
        qCWarning(lcServerGroups).noquote()
            << QStringLiteral("[server-groups] %1 failed: %2").arg(url, error);
        return DownloadOutcome::TryNext;
    };

    QPointer<ServerGroupsService> self(this);
    QByteArray body;
    try {
        QNetworkRequest request{QUrl(url)};
        // A stalled transfer is aborted after this time and then shows up as
        // OperationCanceledError.
        request.setTransferTimeout(m_downloadTimeoutMs);
        // AlwaysNetwork bypasses any HTTP cache, so the version seen is what the mirror serves
        // now.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        ReplyGuard guard{network()->get(request)};
        QNetworkReply* reply = guard.reply;
        bool tooLarge = false;
        // Both the bytes received and the announced total are checked, so an oversized announced
        // length aborts before the body arrives. The reply is the connection's context, so the
        // handler goes away with it.
        connect(reply, &QNetworkReply::downloadProgress, reply,
                [reply, &tooLarge](qint64 received, qint64 total) {
                    if (received > maxDownloadBytes || total > maxDownloadBytes) {
                        tooLarge = true;
                        reply->abort();
                    }
                });

        // Resumes when the reply finishes, including after an abort.
        co_await reply;
        // A null guard means the reply was deleted while waiting, such as when its network manager
        // was destroyed.
        if (!self || !guard.reply)
            co_return DownloadOutcome::TryNext;

        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Tested before the error checks: the size abort also sets OperationCanceledError, which
        // would otherwise be reported as a timeout.
        if (tooLarge)
            co_return failed(QStringLiteral("response larger than %1 bytes").arg(maxDownloadBytes));
        // A non-200 status is logged with its code. An invalid status means no HTTP response at
        // all, and that falls through to the error checks below.
        if (status.isValid() && status.toInt() != 200) {
            qCWarning(lcServerGroups).noquote()
                << QStringLiteral("[server-groups] %1 status=%2").arg(url, QString::number(status.toInt()));
            co_return DownloadOutcome::TryNext;
        }
        if (reply->error() == QNetworkReply::OperationCanceledError)
            co_return failed(QStringLiteral("timed out after %1 ms").arg(m_downloadTimeoutMs));
        if (reply->error() != QNetworkReply::NoError)
            co_return failed(reply->errorString());
        if (!status.isValid())
            co_return failed(QStringLiteral("no HTTP status in the reply"));
        body = reply->readAll();
    } catch (const std::exception& e) {
        // An exception thrown while making the request counts as a failed mirror, not a failed
        // refresh.
        co_return failed(errorText(e));
    }

    // The format and version are checked before decrypting, so a blob that is not newer never
    // costs a decryption.
    if (!Crypto::ServerGroupsBlob::isBlob(body)) {
        qCWarning(lcServerGroups).noquote()
            << QStringLiteral("[server-groups] %1: not a server-groups blob").arg(url);
        co_return DownloadOutcome::TryNext;
    }
    const qint64 version = Crypto::ServerGroupsBlob::version(body);
    // Equal counts as not newer. For example, with version 7 in use, a mirror serving 7 yields
    // StopNotNewer.
    if (version <= m_currentVersion) {
        qCInfo(lcServerGroups).noquote()
            << QStringLiteral("[server-groups] %1: version %2 not newer than %3")
                   .arg(url, QString::number(version), QString::number(m_currentVersion));
        co_return DownloadOutcome::StopNotNewer;
    }
    const auto list = decrypt(body);
    if (!list) {
        qCWarning(lcServerGroups).noquote() << QStringLiteral("[server-groups] %1: decrypt failed").arg(url);
        co_return DownloadOutcome::TryNext;
    }
    // No suspension since the version check above, so nothing newer can have been applied meanwhile.
    apply(*list);
    // The cache is written only after the list is applied. A failed write is only logged, and the
    // new list stays in use for this run.
    writeCache(body);
    qCInfo(lcServerGroups).noquote()
        << QStringLiteral("[server-groups] applied version %1 from %2").arg(QString::number(version), url);
    co_return DownloadOutcome::Applied;
}

void ServerGroupsService::writeCache(const QByteArray& blob)
{
    // Write to a temporary file, flush it to disk and rename it over the cache: a crash midway leaves
    // the previous cache intact, never a truncated one.
    const QFileInfo info(m_cachePath);
    // Without the folder the save file cannot be created, so the write gives up here.
    if (!PrivateFiles::makeFolder(info.absolutePath())) {
        qCWarning(lcServerGroups).noquote()
            << QStringLiteral("[server-groups] cache write failed: ") +
                   QStringLiteral("cannot create %1").arg(info.absolutePath());
        return;
    }
    QSaveFile file(m_cachePath);
    // The steps short-circuit at the first failure, and restrict runs before any byte is written.
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file) ||
        file.write(blob) != blob.size() || !file.commit()) {
        qCWarning(lcServerGroups).noquote()
            << QStringLiteral("[server-groups] cache write failed: ") + file.errorString();
        // Discards the temporary file, so the previous cache stays intact.
        file.cancelWriting();
    }
}

QString ServerGroupsService::currentJsonOrEmptyList() const
{
    // The "[]" fallback means callers always get valid JSON, even before any list has loaded.
    return m_currentJson.value_or(QStringLiteral("[]"));
}

QStringList ServerGroupsService::individualGroupJsons() const
{
    const QString current = currentJsonOrEmptyList();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(current.toUtf8(), &error);
    // Text that does not parse, is not an array, or is an empty array is returned whole as the
    // only entry. For example, "[]" before any load gives ["[]"].
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().isEmpty())
        return {current};
    QStringList out;
    // Each element is cut from the text rather than re-serialised, then wrapped back into a
    // one-element array.
    for (const QStringView group : topLevelElements(current))
        out << QStringLiteral("[") + group.toString() + QLatin1Char(']');
    std::shuffle(out.begin(), out.end(), *QRandomGenerator::global());
    return out;
}
