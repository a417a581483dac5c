/*
 * Drives the app's inspector over one TCP socket to localhost. Each request goes out as one
 * compact JSON line, and the first whole line that comes back is parsed as the reply object. Any
 * way of not getting a readable reply becomes an {"ok":false,"error":"no reply: ..."} object, so
 * callers check a single shape: not connected, deadline passed, connection lost, or text that is
 * not a JSON object. The shorthands build a request with a "cmd" field and pick fields out of the
 * reply; a failure reply lacks those fields, so they yield empty lists, empty text or false.
 */
#include "inspector_client.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QTest>

namespace {
QJsonObject failure(const QString& error)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
}

// A missing or non-array value gives an empty list, which is what pages() and texts() return when
// the request failed.
QStringList textList(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        out << v.toString();
    return out;
}
} // namespace

bool InspectorClient::connectTo(quint16 port, int deadlineMs)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    return m_socket.waitForConnected(deadlineMs);
}

void InspectorClient::disconnect()
{
    m_socket.abort();
}

QJsonObject InspectorClient::request(const QJsonObject& request, int deadlineMs)
{
    return requestLine(QJsonDocument(request).toJson(QJsonDocument::Compact), deadlineMs);
}

QJsonObject InspectorClient::requestLine(const QByteArray& line, int deadlineMs)
{
    if (!isConnected())
        return failure(QStringLiteral("no reply: not connected"));
    m_socket.write(line + '\n');
    // A single deadline covers the write and all the waiting, however many pieces the reply
    // arrives in.
    QDeadlineTimer deadline(deadlineMs);
    while (!m_socket.canReadLine()) {
        if (deadline.hasExpired() || !isConnected())
            return failure(QStringLiteral("no reply: %1").arg(m_socket.errorString()));
        // Each wait takes what is left of that one deadline but at least 1 ms, so a nearly spent
        // deadline never passes 0 or a negative value. The loop checks canReadLine again because a
        // reply may arrive in several reads.
        m_socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    QJsonParseError error;
    // Only the first complete line is read; anything after it stays in the socket's buffer.
    const QJsonDocument reply = QJsonDocument::fromJson(m_socket.readLine(), &error);
    if (!reply.isObject())
        return failure(QStringLiteral("no reply: unreadable answer (%1)").arg(error.errorString()));
    return reply.object();
}

bool InspectorClient::waitFor(const std::function<bool()>& predicate, int deadlineMs)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!predicate()) {
        // On expiry the predicate is asked once more, so a condition that became true during the
        // last wait still counts.
        if (deadline.hasExpired())
            return predicate();
        // qWait runs the test's event loop between checks, so the socket and process states that
        // predicates read keep being updated.
        QTest::qWait(25); // the pace of asking, not a guess at how long the app needs
    }
    return true;
}

QStringList InspectorClient::pages()
{
    return textList(
        request({{QStringLiteral("cmd"), QStringLiteral("pages")}}).value(QStringLiteral("pages")));
}

QString InspectorClient::topPage()
{
    const QStringList all = pages();
    // The last entry is the top page; a failed request gives an empty list and so an empty name.
    return all.isEmpty() ? QString() : all.last();
}

QStringList InspectorClient::texts()
{
    return textList(
        request({{QStringLiteral("cmd"), QStringLiteral("texts")}}).value(QStringLiteral("texts")));
}

QJsonObject InspectorClient::find(const QString& name)
{
    return request({{QStringLiteral("cmd"), QStringLiteral("find")}, {QStringLiteral("name"), name}});
}

bool InspectorClient::isVisible(const QString& name)
{
    return find(name).value(QStringLiteral("visible")).toBool();
}

QJsonObject InspectorClient::click(const QString& name)
{
    return request({{QStringLiteral("cmd"), QStringLiteral("click")}, {QStringLiteral("name"), name}});
}

QJsonObject InspectorClient::clickText(const QString& text)
{
    return request({{QStringLiteral("cmd"), QStringLiteral("click")}, {QStringLiteral("text"), text}});
}

QJsonObject InspectorClient::type(const QString& name, const QString& text)
{
    return request({{QStringLiteral("cmd"), QStringLiteral("type")},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("text"), text}});
}
