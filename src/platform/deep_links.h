#pragma once

#include <optional>
#include <QLocalServer>
#include <QObject>
#include <QUrl>

class QLocalSocket;

// The one running instance per user and the links handed to it. A second start of the application
// (plain, or the `zembrio:` scheme handler opening a link) hands its link, or nothing, to the running
// instance over a per-user local socket and exits; the running instance then brings its window
// forward and opens the link.
//
// The socket takes one line per connection: the link, or an empty line for a plain start. What
// arrives there comes from any program of this user, so it is held to little: a line longer than
// maxLineBytes or a connection idle for idleTimeoutMs is closed, and at most maxConnections are
// served at once (more are turned away).
class DeepLinkReceiver : public QObject {
    Q_OBJECT

public:
    static constexpr int probeTimeoutMs = 200;
    static constexpr qint64 maxLineBytes = 8 * 1024;
    static constexpr int defaultIdleTimeoutMs = 5'000;
    static constexpr int maxConnections = 4;

    explicit DeepLinkReceiver(const QString& socketName, int idleTimeoutMs = defaultIdleTimeoutMs,
                              QObject* parent = nullptr);

    // Finds a link among the command-line arguments.
    static std::optional<QUrl> linkFromArguments(const QStringList& arguments);
    // Hands a start (with its link, if any) to an already running instance; true when one took it.
    // Blocks for at most about a second: meant for before the event loop runs.
    static bool forwardToRunningInstance(const QString& socketName, const std::optional<QUrl>& link);
    // Per user: in the user's runtime folder on Linux, named after the user on Windows.
    static QString defaultSocketName();

    void setInitialLink(const std::optional<QUrl>& link) { m_initial = link; }
    std::optional<QUrl> initialLink() const { return m_initial; }
    // Starts listening for later starts; false when another instance has the name (or it cannot be
    // had). A name left behind by a crashed instance is taken over. Blocks for at most probeTimeoutMs,
    // and only while a name exists that does not answer at once.
    bool listen();
    bool isListening() const { return m_server.isListening(); }
    int connectionCount() const { return m_connections; }

Q_SIGNALS:
    // Another start of the application: the window should come forward.
    void activationRequested();
    void linkReceived(const QUrl& link);

private:
    static bool answers(const QString& socketName);
    void accept(QLocalSocket* socket);
    void readFrom(QLocalSocket* socket);

    QString m_socketName;
    int m_idleTimeoutMs;
    int m_connections = 0; // before the server: its connections count down as it goes
    QLocalServer m_server;
    std::optional<QUrl> m_initial;
};
