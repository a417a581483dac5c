/*
 * Encodes and decodes the native channel's messages. The builder functions produce request, result
 * and error maps, encodeFrame prefixes a map's CBOR with its length, and FrameDecoder cuts an
 * incoming byte stream back into maps. The parse functions then check a decoded map's shape and
 * turn it into a Request or Reply. FrameDecoder keeps a buffer and a read offset into it; once it
 * fails, it stays failed and ignores further input.
 */
#include "platform/native_wire.h"

#include <QCborStreamReader>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <unistd.h>
#else
#include <QProcessEnvironment>
#endif

namespace NativeWire {

namespace {
const QString kId = QStringLiteral("id");
const QString kMethod = QStringLiteral("method");
const QString kArgs = QStringLiteral("args");
const QString kResult = QStringLiteral("result");
const QString kError = QStringLiteral("error");
const QString kCode = QStringLiteral("code");
const QString kMessage = QStringLiteral("message");
} // namespace

QString currentUserId()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    const auto env = QProcessEnvironment::systemEnvironment();
    // USERNAME is preferred and USER is read only when USERNAME is absent; with neither variable
    // set, the id is empty.
    QString name = env.value(QStringLiteral("USERNAME"), env.value(QStringLiteral("USER")));
    // Keep the name usable inside a pipe name.
    for (QChar& c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return name;
#endif
}

QString socketNameFor(const QString& channelName)
{
    QString name = channelName;
    // Example: channel "run/core" for user id 1000 becomes "run.core.1000".
    name.replace(QLatin1Char('/'), QLatin1Char('.'));
    return name + QLatin1Char('.') + currentUserId();
}

QByteArray encodeFrame(const QCborMap& message)
{
    const QByteArray body = message.toCborValue().toCbor();
    QByteArray frame(headerBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    frame.append(body);
    return frame;
}

QCborMap requestMessage(qint64 id, const QString& method, const QCborValue& args)
{
    QCborMap m;
    m.insert(kId, id);
    m.insert(kMethod, method);
    // "nothing" travels as null, never as CBOR undefined.
    m.insert(kArgs, args.isMap() ? args : QCborValue(QCborValue::Null));
    return m;
}

QCborMap resultMessage(qint64 id, const QCborValue& result)
{
    QCborMap m;
    m.insert(kId, id);
    // The reply side follows the same rule: an undefined result goes out as null.
    m.insert(kResult, result.isUndefined() ? QCborValue(QCborValue::Null) : result);
    return m;
}

QCborMap errorMessage(qint64 id, const QString& code, const QString& message)
{
    QCborMap error;
    error.insert(kCode, code);
    error.insert(kMessage, message.isEmpty() ? QCborValue(QCborValue::Null) : QCborValue(message));
    QCborMap m;
    m.insert(kId, id);
    m.insert(kError, error);
    return m;
}

std::optional<Request> parseRequest(const QCborMap& message)
{
    const QCborValue id = message.value(kId);
    const QCborValue method = message.value(kMethod);
    const QCborValue args = message.value(kArgs);
    // A request needs an integer id and a non-empty text method. Its args may be a map, null or
    // absent (absent reads as undefined), and both of the latter become null.
    if (!id.isInteger() || !method.isString() || method.toString().isEmpty())
        return std::nullopt;
    if (!args.isMap() && !args.isNull() && !args.isUndefined())
        return std::nullopt;
    return Request{id.toInteger(), method.toString(), args.isMap() ? args : QCborValue(QCborValue::Null)};
}

std::optional<Reply> parseReply(const QCborMap& message)
{
    const QCborValue id = message.value(kId);
    if (!id.isInteger())
        return std::nullopt;
    Reply reply;
    reply.id = id.toInteger();
    // When a message carries both "error" and "result", the error wins and the result is ignored.
    if (message.contains(kError)) {
        const QCborValue error = message.value(kError);
        if (!error.isMap())
            return std::nullopt;
        const QCborMap e = error.toMap();
        if (!e.value(kCode).isString())
            return std::nullopt;
        reply.isError = true;
        reply.errorCode = e.value(kCode).toString();
        reply.errorMessage = e.value(kMessage).toString(); // null → empty
        return reply;
    }
    if (!message.contains(kResult))
        return std::nullopt;
    const QCborValue result = message.value(kResult);
    reply.result = result.isUndefined() ? QCborValue(QCborValue::Null) : result;
    return reply;
}

void FrameDecoder::append(const QByteArray& bytes)
{
    if (m_failed)
        return;
    // Drop what was consumed before growing, so the buffer holds at most one partial frame.
    if (m_offset > 0 && m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    } else if (m_offset > 64 * 1024) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(bytes);
}

FrameDecoder::Status FrameDecoder::next(QCborMap* message, QString* error)
{
    auto fail = [&](const QString& why) {
        m_failed = true;
        m_buffer.clear();
        m_offset = 0;
        if (error)
            *error = why;
        return Status::Error;
    };
    if (m_failed)
        return fail(QStringLiteral("stream already failed"));
    if (buffered() < headerBytes)
        return Status::NeedMore;

    // The length is peeked, not consumed: the offset moves only once the whole frame is present.
    // So NeedMore can be returned at either check, and the next call starts again at the same
    // header.
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_offset);
    if (length == 0)
        return fail(QStringLiteral("empty frame"));
    if (qint64(length) > maxFrameBytes)
        return fail(QStringLiteral("frame of %1 bytes exceeds the limit").arg(length));
    if (buffered() < headerBytes + qsizetype(length))
        return Status::NeedMore;

    const QByteArray body = m_buffer.mid(m_offset + headerBytes, length);
    m_offset += headerBytes + length;

    QCborStreamReader reader(body);
    const QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError)
        return fail(QStringLiteral("not CBOR: %1").arg(reader.lastError().toString()));
    // A frame must hold exactly one CBOR value; a body holding two concatenated maps fails here.
    if (reader.currentOffset() != body.size())
        return fail(QStringLiteral("trailing bytes after the message"));
    if (!value.isMap())
        return fail(QStringLiteral("message is not a map"));
    if (message)
        *message = value.toMap();
    return Status::Message;
}

} // namespace NativeWire
