#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Answers of the native core as the client receives them, for fake channels.
namespace NativeReplies {

// An httpRequest result: the HTTP status in two bytes, big-endian, then the body.
inline QByteArray envelope(int status, const QByteArray& body)
{
    QByteArray bytes;
    bytes.append(char(status >> 8)).append(char(status & 0xff)).append(body);
    return bytes;
}

// A tunnel credential reply of the backend, expiring at `expiresAtSeconds` (seconds since 1970).
inline QCborValue credential(qint64 expiresAtSeconds,
                             const QString& uuidHex = QStringLiteral("0123456789abcdef0123456789abcdef"))
{
    const QJsonObject o{{QStringLiteral("uuid_hex"), uuidHex},
                        {QStringLiteral("expires_at"), expiresAtSeconds},
                        {QStringLiteral("speed_limit_kbps"), 4096}};
    return QCborValue(envelope(200, QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

// A refusal of the backend with its error code.
inline QCborValue refusal(int status, const QString& code)
{
    return QCborValue(envelope(status, R"({"error":")" + code.toUtf8() + R"("})"));
}

} // namespace NativeReplies
