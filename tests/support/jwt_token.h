#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// A three-part signed token carrying `claims` (a JSON object's text); its signature is not real.
inline QString tokenWith(const QByteArray& claims)
{
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.%1.c2ln")
        .arg(QString::fromLatin1(
            claims.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
}

// A well-formed sign-in token for `email` that expires in 2030.
inline QString sessionToken(const QByteArray& email = "user@example.com")
{
    return tokenWith(R"({"sub":")" + email + R"(","uuid":"u-1","exp":1900000000})");
}

// The backend's sign-in reply carrying `token`.
inline QByteArray tokenReply(const QString& token)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("token"), token}}).toJson(QJsonDocument::Compact);
}
