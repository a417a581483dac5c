#pragma once

#include <memory>
#include <optional>
#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;

// The server-group list handed to the native core with every call. Ships as an encrypted asset, a
// newer list downloaded earlier is kept in a cache file, and after start-up the mirrors are checked for
// a newer one. The version in use only ever grows during a run. Nothing here reaches the user: every
// failure is logged and leaves the list in use unchanged.
class ServerGroupsService : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultDownloadTimeoutMs = 10000;
    // A server-group list is a few kilobytes; a mirror sending more than this is refused outright.
    static constexpr qint64 maxDownloadBytes = 16 * 1024 * 1024;

    // `network` is used if given (not owned); otherwise the service makes its own on first use.
    ServerGroupsService(const QString& assetPath, const QString& cachePath, const QStringList& mirrorUrls,
                        const QString& keyHex, int downloadTimeoutMs = defaultDownloadTimeoutMs,
                        QNetworkAccessManager* network = nullptr, QObject* parent = nullptr);
    ~ServerGroupsService() override;

    // The one instance of the process, built from the build settings on first use.
    static ServerGroupsService& instance();

    // Starts the first load (asset, then cache) and completes when it is done. Every call, and
    // ready(), shares the same load; it never fails.
    QCoro::Task<> init();
    QCoro::Task<> ready();

    // Looks for a newer list on the mirrors, in order. True when one was applied.
    QCoro::Task<bool> refreshFromRemote();

    // One JSON text per group, each a one-element array, in a new random order on every call.
    QStringList individualGroupJsons() const;
    std::optional<QString> currentJson() const { return m_currentJson; }
    QString currentJsonOrEmptyList() const;
    qint64 currentVersion() const { return m_currentVersion; }

    // Decrypts a blob with the configured key: (version, text), or nothing when any step fails (the
    // reason is logged as a decrypt error).
    struct Decrypted {
        qint64 version;
        QString json;
    };
    std::optional<Decrypted> decrypt(const QByteArray& blob);

Q_SIGNALS:
    void firstLoadFinished();

private:
    enum class DownloadOutcome { Applied, StopNotNewer, TryNext };

    QCoro::Task<> firstLoad();
    void loadAsset();
    void loadCache();
    QCoro::Task<DownloadOutcome> tryMirror(QString url);
    void apply(const Decrypted& list);
    void writeCache(const QByteArray& blob);
    std::optional<QByteArray> key(QString* error);
    QNetworkAccessManager* network();

    QString m_assetPath;
    QString m_cachePath;
    QStringList m_mirrors;
    QString m_keyHex;
    int m_downloadTimeoutMs;
    QPointer<QNetworkAccessManager> m_network;
    std::optional<QByteArray> m_key; // parsed on first use, then kept

    qint64 m_currentVersion = -1;
    std::optional<QString> m_currentJson;

    bool m_loadStarted = false;
    bool m_loadDone = false;
};
