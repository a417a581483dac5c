/*
 * A loopback HTTP proxy. BrowserProxy owns the listening QTcpServer and creates one ProxySession
 * per accepted socket; each session reads the request head, lets readProxyRequest choose the
 * target or a refusal, connects upstream and then copies bytes both ways. Each byte copied is
 * reported to the traffic sink, upload as the first argument and download as the second. Sessions
 * are children of BrowserProxy, not of the listener, so moving the port leaves them open, while
 * stop deletes them.
 */
#include "browser_proxy.h"
#include "proxy_request.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTextStream>

namespace {
constexpr qsizetype kMaxHeadBytes = 64 * 1024;

void logLine(const QString& line)
{
    QTextStream(stderr) << "[core] " << line << Qt::endl;
}
} // namespace

BrowserProxy::BrowserProxy(TrafficSink sink, QObject* parent)
    : QObject(parent)
    , m_sink(std::move(sink))
{}

quint16 BrowserProxy::start(QString* error, bool movePort)
{
    // Without movePort, a second start does nothing and returns the current port.
    if (isRunning() && !movePort)
        return m_server->serverPort();
    // A new listener before the old one closes, so the new port always differs from the old.
    auto* server = new QTcpServer(this);
    // Port 0 asks the system for a free port; LocalHost keeps the listener on 127.0.0.1.
    if (!server->listen(QHostAddress::LocalHost, 0)) {
        *error = server->errorString();
        delete server;
        return 0;
    }
    connect(server, &QTcpServer::newConnection, this, &BrowserProxy::onNewConnection);
    if (isRunning())
        logLine(QStringLiteral("browser proxy moved from 127.0.0.1:%1 to 127.0.0.1:%2")
                    .arg(m_server->serverPort())
                    .arg(server->serverPort()));
    else
        logLine(QStringLiteral("browser proxy listening on 127.0.0.1:%1").arg(server->serverPort()));
    // Deleting the old listener only stops new connections, because sessions are parented to this
    // object. On a first start m_server is null and delete does nothing.
    delete m_server; // sessions already open carry on
    m_server = server;
    return m_server->serverPort();
}

void BrowserProxy::stop()
{
    if (!isRunning())
        return;
    delete m_server;
    m_server = nullptr;
    // Direct children only: the listener is already gone, and each socket belongs to its session,
    // so deleting a session also closes its client and upstream sockets.
    for (ProxySession* session : findChildren<ProxySession*>(Qt::FindDirectChildrenOnly))
        delete session;
    logLine(QStringLiteral("browser proxy stopped"));
}

void BrowserProxy::onNewConnection()
{
    // sender() is the listener that fired; the loop takes every pending connection, since one
    // signal can stand for several.
    auto* server = qobject_cast<QTcpServer*>(sender());
    while (QTcpSocket* socket = server ? server->nextPendingConnection() : nullptr)
        new ProxySession(socket, m_sink, this);
}

ProxySession::ProxySession(QTcpSocket* client, const BrowserProxy::TrafficSink& sink, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_sink(sink)
{
    // Reparenting makes the client socket die with the session.
    client->setParent(this);
    connect(client, &QTcpSocket::readyRead, this, &ProxySession::onClientData);
    connect(client, &QTcpSocket::disconnected, this, &ProxySession::finish);
}

void ProxySession::onClientData()
{
    // Once the head is parsed, later data is body or tunnel bytes and only needs relaying.
    if (m_headDone) {
        relayToUpstream();
        return;
    }
    m_head.append(m_client->readAll());
    const qsizetype end = m_head.indexOf("\r\n\r\n");
    // No blank line yet: keep waiting, but answer 431 once more than 64 KiB have arrived without
    // one.
    if (end < 0) {
        if (m_head.size() > kMaxHeadBytes)
            refuse(431, "Request Header Fields Too Large");
        return;
    }
    m_headDone = true;
    const QByteArray head = m_head.left(end + 2); // request line and headers, each ending in CRLF
    const QByteArray rest = m_head.mid(end + 4);
    m_head.clear();
    handleHead(head, rest);
}

void ProxySession::handleHead(const QByteArray& head, const QByteArray& rest)
{
    const ProxyRequest request = readProxyRequest(head, rest);
    // A nonzero refuseStatus means readProxyRequest refused the request; only then are host and
    // port left unused.
    if (request.refuseStatus != 0)
        return refuse(request.refuseStatus, request.refuseReason);
    openUpstream(request.host, request.port, request.firstBytes, request.tunnel);
}

void ProxySession::openUpstream(const QString& host, quint16 port, const QByteArray& firstBytes, bool tunnel)
{
    m_upstream = new QTcpSocket(this);
    m_upstream->setProxy(QNetworkProxy::NoProxy);
    // firstBytes and tunnel are captured by value because the lambda runs later, after this call
    // has returned.
    connect(m_upstream, &QTcpSocket::connected, this, [this, firstBytes, tunnel] {
        // A CONNECT tunnel gets its 200 only once the upstream is connected, so the client never
        // sends tunnel bytes before there is somewhere to send them.
        if (tunnel)
            m_client->write("HTTP/1.1 200 Connection Established\r\n\r\n");
        if (!firstBytes.isEmpty()) {
            m_upstream->write(firstBytes);
            m_sink(firstBytes.size(), 0);
        }
        relayToUpstream(); // bytes the client sent while we were connecting
    });
    connect(m_upstream, &QTcpSocket::readyRead, this, &ProxySession::relayToClient);
    connect(m_upstream, &QTcpSocket::disconnected, this, &ProxySession::finish);
    connect(m_upstream, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // RemoteHostClosedError is left to the disconnected handler, so finish runs once and
        // passes on any last data.
        if (error == QAbstractSocket::RemoteHostClosedError)
            return; // `disconnected` follows
        // A failure before connecting, with nothing to pass on, gets a 502 to the client; a
        // failure after connecting just closes both sides.
        if (m_upstream->state() != QAbstractSocket::ConnectedState && m_upstream->bytesAvailable() == 0 &&
            !m_finished) {
            refuse(502, "Bad Gateway");
            return;
        }
        finish();
    });
    m_upstream->connectToHost(host, port);
}

void ProxySession::relayToUpstream()
{
    // Bytes are not lost here: readAll is not called, so they wait in the client socket until the
    // connected handler calls this again.
    if (!m_upstream || m_upstream->state() != QAbstractSocket::ConnectedState)
        return; // kept in the client socket's buffer until the upstream is ready
    const QByteArray data = m_client->readAll();
    if (data.isEmpty())
        return;
    m_upstream->write(data);
    m_sink(data.size(), 0);
}

void ProxySession::relayToClient()
{
    const QByteArray data = m_upstream->readAll();
    if (data.isEmpty())
        return;
    m_client->write(data);
    m_sink(0, data.size());
}

void ProxySession::refuse(int status, const QByteArray& reason)
{
    // After finish the client is already closing, so no status line is written.
    if (m_finished)
        return;
    m_client->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                    "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    finish();
}

void ProxySession::finish()
{
    // finish can be reached from both sockets' disconnected signals, from errors and from refuse;
    // m_finished makes only the first call act.
    if (m_finished)
        return;
    m_finished = true;
    // Pass on what the upstream sent last, then let both sides flush and close.
    if (m_upstream && m_upstream->bytesAvailable() > 0)
        relayToClient();
    if (m_upstream) {
        // Detaching the signals first keeps disconnectFromHost from re-entering finish or relaying
        // more data.
        m_upstream->disconnect(this);
        m_upstream->disconnectFromHost();
    }
    m_client->disconnect(this);
    m_client->disconnectFromHost();
    // disconnectFromHost lets pending writes flush, so the session is deleted only once the client
    // socket is unconnected.
    if (m_client->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
    else
        connect(m_client, &QTcpSocket::disconnected, this, &QObject::deleteLater);
}
