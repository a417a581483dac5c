#pragma once

#include "platform/native_wire.h"

#include <functional>
#include <QLocalServer>
#include <QObject>
#include <QPointer>

class QLocalSocket;
class ChannelConnection;

// How a handler answers one request, now or later. Answering after the client went away is a no-op.
class Responder {
public:
    Responder() = default;
    Responder(ChannelConnection* connection, qint64 id);

    void result(const QCborValue& value) const;
    void error(const QString& code, const QString& message = {}) const;
    // Closes the client's connection without answering (fault injection).
    void drop() const;
    bool connected() const { return !m_connection.isNull(); }

private:
    QPointer<ChannelConnection> m_connection;
    qint64 m_id = 0;
};

using RequestHandler = std::function<void(const NativeWire::Request&, const Responder&)>;

// One client connection: decodes frames, hands well-formed requests to the handler, and closes the
// connection on the first malformed frame (other clients are unaffected).
class ChannelConnection : public QObject {
    Q_OBJECT
public:
    ChannelConnection(QLocalSocket* socket, const RequestHandler& handler, QObject* parent);

    void send(const QCborMap& message);
    void close(const QString& why);

private:
    void onReadyRead();

    QLocalSocket* m_socket;
    const RequestHandler& m_handler;
    NativeWire::FrameDecoder m_decoder;
    bool m_closed = false;
};

// Serves one channel name on a local socket reachable by this user only.
class ChannelServer : public QObject {
    Q_OBJECT
public:
    ChannelServer(const QString& channelName, RequestHandler handler, QObject* parent = nullptr);
    ~ChannelServer() override;

    // False (with *error set) when the name is taken by a live server or cannot be bound.
    bool listen(QString* error);
    QString socketName() const { return m_socketName; }

private:
    void onNewConnection();

    QString m_channelName;
    QString m_socketName;
    RequestHandler m_handler;
    QLocalServer m_server;
};
