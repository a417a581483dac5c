#pragma once

#include "services/api_clients.h"

#include <QObject>
#include <QQmlEngine>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

// The home screen's way into the chat until the AI card takes its place: reads the AI server's state
// when asked, offers to reserve a server when there is none, and opens the chat once it is ready.
class AiChatEntryController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool reserveFailed READ reserveFailed NOTIFY stateChanged)

public:
    enum State { Unknown, Ready, Missing, Provisioning, Unavailable };
    Q_ENUM(State)

    explicit AiChatEntryController(QObject* parent = nullptr);
    AiChatEntryController(HTTPClient client, QObject* parent = nullptr);

    State state() const { return m_state; }
    bool busy() const { return m_busy; }
    bool reserveFailed() const { return m_reserveFailed; }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void reserve();
    Q_INVOKABLE void openChat();
    QCoro::Task<> runRefresh();
    QCoro::Task<> runReserve();

Q_SIGNALS:
    void stateChanged();

private:
    void setState(State state);
    HttpHeaders headers() const;

    HTTPClient m_client;
    State m_state = Unknown;
    bool m_busy = false;
    bool m_reserveFailed = false;
};
