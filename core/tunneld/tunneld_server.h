#pragma once

#include "system_tunnel.h"

#include <QLocalServer>
#include <QObject>

#include <sys/types.h>

// The helper's socket: a path in its own folder, read and written by root and the allowed group
// (0660), and each caller checked again from the kernel's credentials of the connection (its uid, its
// groups), so a socket mode changed by hand lets nobody else in. One request a connection, one reply;
// requests are read with a bounded buffer and a deadline, and at most a few connections are served
// at once.
class TunneldServer : public QObject {
    Q_OBJECT
public:
    static constexpr int maxConnections = 16;
    static constexpr int requestDeadlineMs = 5000;
    static constexpr int refusalLingerMs = 2000;

    TunneldServer(SystemTunnel* tunnel, gid_t allowedGroup, QObject* parent = nullptr);

    // False (with *error set) when the socket cannot be made or given to the group.
    bool listen(const QString& path, QString* error);

    // Whether the peer of `fd` may use the tunnel: root, or a member of `group` (its primary group or
    // one of its supplementary groups as the kernel saw them when it connected).
    static bool peerAllowed(int fd, gid_t group, uid_t* uid);

private:
    void onNewConnection();
    void serve(class QLocalSocket* socket, uid_t uid);
    // Answers a caller that is not served, without reading its request.
    void refuse(QLocalSocket* socket, const QByteArray& line);
    void answer(QLocalSocket* socket, const QByteArray& line);

    SystemTunnel* m_tunnel;
    gid_t m_group;
    QLocalServer m_server;
    QString m_path;
    int m_open = 0;
    int m_refused = 0; // refused callers whose connection is still open
};
