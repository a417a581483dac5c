#pragma once

#include <optional>
#include <QLocalServer>
#include <QObject>
#include <QUrl>

// Delivers the link the application was opened with and every link that arrives later. On the
// desktop a link opens a second process (the `zembrio:` scheme handler); that process hands the
// link to the running one over a per-user local socket and exits.
class DeepLinkReceiver : public QObject {
    Q_OBJECT

public:
    explicit DeepLinkReceiver(const QString& socketName, QObject* parent = nullptr);

    // Finds a link among the command-line arguments.
    static std::optional<QUrl> linkFromArguments(const QStringList& arguments);
    // Hands a link to an already running instance; true when one took it.
    static bool forwardToRunningInstance(const QString& socketName, const QUrl& link);
    static QString defaultSocketName();

    void setInitialLink(const std::optional<QUrl>& link) { m_initial = link; }
    std::optional<QUrl> initialLink() const { return m_initial; }
    // Starts listening for links from later processes.
    bool listen();

Q_SIGNALS:
    void linkReceived(const QUrl& link);

private:
    QString m_socketName;
    QLocalServer m_server;
    std::optional<QUrl> m_initial;
};
