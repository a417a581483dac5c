#pragma once

#include "support/fake_native_channel.h"

#include <QCborValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Backend answers as the native core hands them to the client, for fake channels.
namespace NativeReplies {

// A tunnel credential, expiring at `expiresAtSeconds` (seconds since 1970).
inline QCborValue credential(qint64 expiresAtSeconds,
                             const QString& uuidHex = QStringLiteral("0123456789abcdef0123456789abcdef"))
{
    const QJsonObject o{{QStringLiteral("uuid_hex"), uuidHex},
                        {QStringLiteral("expires_at"), expiresAtSeconds},
                        {QStringLiteral("speed_limit_kbps"), 4096}};
    return QCborValue(envelope(200, QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

// A refusal with its error code.
inline QCborValue refusal(int status, const QString& code)
{
    return QCborValue(envelope(status, R"({"error":")" + code.toUtf8() + R"("})"));
}

} // namespace NativeReplies
