#include "tunnel_probe.h"

void TunnelProbe::run(const QString& httpSocket, const Target& target, int timeoutMs, QObject* context,
                      Done done)
{
    auto* probe = new TunnelProbe(target, timeoutMs, std::move(done), context);
    probe->m_socket.connectToServer(httpSocket);
}

TunnelProbe::TunnelProbe(const Target& target, int timeoutMs, Done done, QObject* parent)
    : QObject(parent)
    , m_target(target)
    , m_done(std::move(done))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(false); });
    m_deadline.start(timeoutMs);
    connect(&m_socket, &QLocalSocket::connected, this, [this] {
        const QByteArray where = m_target.host.toUtf8() + ':' + QByteArray::number(m_target.port);
        m_socket.write("CONNECT " + where + " HTTP/1.1\r\nHost: " + where + "\r\n\r\n");
    });
    connect(&m_socket, &QLocalSocket::readyRead, this, &TunnelProbe::onData);
    connect(&m_socket, &QLocalSocket::disconnected, this, [this] { finish(false); });
    connect(&m_socket, &QLocalSocket::errorOccurred, this, [this] { finish(false); });
}

TunnelProbe::~TunnelProbe()
{
    // Going with its context while it runs: the socket's destructor aborts the connection, and the
    // signals that sends must not reach a probe whose timer is already gone (nor call `done`).
    m_socket.disconnect(this);
}

void TunnelProbe::onData()
{
    if (m_tunnelOpen) {
        // Any answer of the target's will do: only it can have sent these bytes.
        if (m_socket.bytesAvailable() > 0)
            finish(true);
        return;
    }
    m_head += m_socket.readAll();
    const qsizetype end = m_head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_head.size() > 8192)
            finish(false);
        return;
    }
    if (!m_head.startsWith("HTTP/1.1 200") && !m_head.startsWith("HTTP/1.0 200"))
        return finish(false);
    m_tunnelOpen = true;
    const QByteArray rest = m_head.mid(end + 4);
    m_sentAt.start();
    m_socket.write("HEAD / HTTP/1.0\r\nHost: " + m_target.host.toUtf8() + "\r\n\r\n");
    if (!rest.isEmpty())
        finish(true);
}

void TunnelProbe::finish(bool ok)
{
    if (m_finished)
        return;
    m_finished = true;
    m_deadline.stop();
    m_socket.disconnect(this);
    m_socket.abort();
    const qint64 roundTrip = ok && m_sentAt.isValid() ? std::max<qint64>(1, m_sentAt.elapsed()) : 0;
    Done done = std::move(m_done);
    deleteLater();
    if (done)
        done(ok, roundTrip);
}
