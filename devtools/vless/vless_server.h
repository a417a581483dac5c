#pragma once

#include <QObject>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QTimer>

// A VLESS server for development and tests: Debian's engine with an h2 inbound (TCP) and a QUIC
// inbound (UDP) on the same loopback port, both with TLS. It accepts a pool of user identities given
// at start (the backend stand-in hands them out) and, once the backend's database shows one revoked
// (its credential deleted or expired), restarts the engine without it. The group's backend identity
// may reach the backend's address only.
class VlessServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString engine;
        QString address = QStringLiteral("127.0.0.1");
        quint16 port = 0; // 0: a port free on both TCP and UDP
        QByteArray certPem;
        QByteArray keyPem;
        QString serverName;
        QString h2Path = QStringLiteral("/");
        QStringList identities; // 32 hex digits each
        QString backendIdentity;
        QString backendAddress; // "ip:port" the backend identity may reach
        QString backendDb;      // watched for revoked credentials; empty: none
        QString accessLog;
    };

    explicit VlessServer(const Options& options, QObject* parent = nullptr);
    ~VlessServer() override;

    // Starts the engine and waits until it accepts connections. Empty text on success.
    QString start();
    quint16 port() const { return m_port; }

private:
    QByteArray config() const;
    QString launch();
    void stopEngine();
    void checkRevocations();

    Options m_options;
    quint16 m_port = 0;
    QProcess m_engine;
    QSet<QString> m_issued;  // pool identities the backend handed out
    QSet<QString> m_revoked; // and then took back
    QTimer m_watch;
    QString m_dbConnection;
    QString m_lastDbProblem;
};
