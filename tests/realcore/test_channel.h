#pragma once

// A plain native-channel client for tests that must not link the client: one local socket, requests
// sent as frames, replies matched by id. A call waits in a local event loop (the test's own servers
// keep answering meanwhile); send() and wait() split a call so that others can overlap it.

#include "platform/native_wire.h"

#include <optional>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHash>
#include <QLocalSocket>
#include <QTimer>

class TestChannel {
public:
    struct Reply {
        bool answered = false; // false: no answer before the deadline, or the connection dropped
        QCborValue value;
        QString errorCode; // set when the core answered with an error
        QString errorMessage;
    };

    explicit TestChannel(const QString& channelName)
    {
        m_socket.connectToServer(NativeWire::socketNameFor(channelName));
        m_socket.waitForConnected(5'000);
        QObject::connect(&m_socket, &QLocalSocket::readyRead, [this] { read(); });
    }

    bool isConnected() const { return m_socket.state() == QLocalSocket::ConnectedState; }

    qint64 send(const QString& method, const QCborMap& args = {})
    {
        const qint64 id = m_nextId++;
        m_socket.write(NativeWire::encodeFrame(NativeWire::requestMessage(id, method, args)));
        m_socket.flush();
        return id;
    }

    Reply wait(qint64 id, int timeoutMs = 40'000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!m_replies.contains(id) && !deadline.hasExpired() && isConnected()) {
            QEventLoop loop;
            QObject::connect(&m_socket, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
            QObject::connect(&m_socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
            QTimer::singleShot(int(std::min<qint64>(200, std::max<qint64>(1, deadline.remainingTime()))),
                               &loop, &QEventLoop::quit);
            loop.exec();
            read();
        }
        return m_replies.take(id);
    }

    Reply call(const QString& method, const QCborMap& args = {}, int timeoutMs = 40'000)
    {
        return wait(send(method, args), timeoutMs);
    }

private:
    void read()
    {
        m_decoder.append(m_socket.readAll());
        QCborMap message;
        while (m_decoder.next(&message) == NativeWire::FrameDecoder::Status::Message) {
            const auto reply = NativeWire::parseReply(message);
            if (!reply)
                continue;
            Reply out;
            out.answered = true;
            if (reply->isError) {
                out.errorCode = reply->errorCode;
                out.errorMessage = reply->errorMessage;
            } else {
                out.value = reply->result;
            }
            m_replies.insert(reply->id, out);
        }
    }

    QLocalSocket m_socket;
    NativeWire::FrameDecoder m_decoder;
    QHash<qint64, Reply> m_replies;
    qint64 m_nextId = 1;
};
