#pragma once

#include <optional>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// The core reads only one thing from the server-group list the client sends: which groups a test
// marked `"dev_unreachable": true`. Index i of the result is true when group i is reachable.
// nullopt when the text is not a JSON array.
inline std::optional<QList<bool>> groupReachability(const QString& serverGroupsJson)
{
    const QJsonDocument doc = QJsonDocument::fromJson(serverGroupsJson.toUtf8());
    if (!doc.isArray())
        return std::nullopt;
    QList<bool> reachable;
    for (const QJsonValue& group : doc.array())
        reachable.append(
            !(group.isObject() && group.toObject().value(QLatin1String("dev_unreachable")).toBool()));
    return reachable;
}

// True when the list names groups and every one of them is marked unreachable.
inline bool allGroupsUnreachable(const QString& serverGroupsJson)
{
    const auto reachable = groupReachability(serverGroupsJson);
    return reachable && !reachable->isEmpty() && !reachable->contains(true);
}

// A tunnel credential as the core expects it: 32 hex digits.
inline bool isUuidHex(const QString& text)
{
    if (text.size() != 32)
        return false;
    for (QChar c : text) {
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) &&
            !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return false;
    }
    return true;
}
