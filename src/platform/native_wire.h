#pragma once

// The native channel's wire format, shared by the client and the core stand-in (which compiles
// this file by source): a frame is a 4-byte big-endian length followed by one CBOR map.
//   request  {"id": n, "method": text, "args": map|null}
//   reply    {"id": n, "result": value}  or  {"id": n, "error": {"code": text, "message": text|null}}
// Only QtCore is used here.

#include <optional>
#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QString>

namespace NativeWire {

// Larger frames are refused before their body is read: a hostile or broken peer cannot make us
// buffer without bound.
inline constexpr qint64 maxFrameBytes = 16 * 1024 * 1024;
inline constexpr int headerBytes = 4;

// This user's id as local socket names carry it: the numeric user id on Linux, the account name
// (letters, digits, '-' and '_') on Windows.
QString currentUserId();

// Local socket name of a channel: '/' replaced by '.', then "." and the user's id, so that two
// users on one machine never share a core.
QString socketNameFor(const QString& channelName);

// One frame holding `message`.
QByteArray encodeFrame(const QCborMap& message);

struct Request {
    qint64 id = 0;
    QString method;
    QCborValue args; // a map, or null
};

struct Reply {
    qint64 id = 0;
    bool isError = false;
    QCborValue result;    // when !isError
    QString errorCode;    // when isError
    QString errorMessage; // when isError; empty when the peer sent null
};

QCborMap requestMessage(qint64 id, const QString& method, const QCborValue& args);
QCborMap resultMessage(qint64 id, const QCborValue& result);
QCborMap errorMessage(qint64 id, const QString& code, const QString& message);

// Structural checks of a decoded message; nullopt when it is not a well-formed request/reply.
std::optional<Request> parseRequest(const QCborMap& message);
std::optional<Reply> parseReply(const QCborMap& message);

// Splits a byte stream into messages. Feed it whatever arrived; take messages until it says it
// needs more. After an error the stream cannot be resynchronised: the connection must be closed.
class FrameDecoder {
public:
    enum class Status { NeedMore, Message, Error };

    void append(const QByteArray& bytes);
    // On Message, *message holds the next message; on Error, *error says what was wrong.
    Status next(QCborMap* message, QString* error = nullptr);
    bool failed() const { return m_failed; }
    qsizetype buffered() const { return m_buffer.size() - m_offset; }

private:
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    bool m_failed = false;
};

} // namespace NativeWire
