#pragma once

#include <functional>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

// Speaks to the app's inspector: one JSON request per line, one reply per line. Every wait has a
// deadline; a request that gets no reply in time yields {"ok":false,"error":"no reply: ..."}.
class InspectorClient {
public:
    static constexpr int defaultDeadlineMs = 10'000;

    bool connectTo(quint16 port, int deadlineMs = defaultDeadlineMs);
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void disconnect();

    QJsonObject request(const QJsonObject& request, int deadlineMs = defaultDeadlineMs);
    // Sends one line as it stands (for requests that are not even JSON).
    QJsonObject requestLine(const QByteArray& line, int deadlineMs = defaultDeadlineMs);

    // Asks `predicate` again and again until it holds or the deadline passes.
    static bool waitFor(const std::function<bool()>& predicate, int deadlineMs = defaultDeadlineMs);

    // Shorthands for the common requests.
    QStringList pages();
    QString topPage();
    QStringList texts();
    QJsonObject find(const QString& name);
    bool isVisible(const QString& name);
    QJsonObject click(const QString& name);
    QJsonObject clickText(const QString& text);
    QJsonObject type(const QString& name, const QString& text);

private:
    QTcpSocket m_socket;
};
