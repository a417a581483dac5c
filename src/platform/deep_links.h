#pragma once

#include <optional>
#include <QLocalServer>
#include <QObject>
#include <QUrl>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

// Delivers the link the application was opened with and every link that arrives later. On the
// desktop a link opens a second process (the `zembrio:` scheme handler); that process hands the
// link to the running one over a per-user local socket and exits.
class DeepLinkReceiver : public QObject {
    Q_OBJECT

public:
    static constexpr int probeTimeoutMs = 200;

    explicit DeepLinkReceiver(const QString& socketName, QObject* parent = nullptr);

    // Finds a link among the command-line arguments.
    static std::optional<QUrl> linkFromArguments(const QStringList& arguments);
    // Hands a link to an already running instance; true when one took it.
    static bool forwardToRunningInstance(const QString& socketName, const QUrl& link);
    static QString defaultSocketName();

    void setInitialLink(const std::optional<QUrl>& link) { m_initial = link; }
    std::optional<QUrl> initialLink() const { return m_initial; }
    // Starts listening for links from later processes. A name left behind by a crashed instance is
    // taken over; one a running instance still answers on is not.
    QCoro::Task<bool> listen();

Q_SIGNALS:
    void linkReceived(const QUrl& link);

private:
    QString m_socketName;
    QLocalServer m_server;
    std::optional<QUrl> m_initial;
};
