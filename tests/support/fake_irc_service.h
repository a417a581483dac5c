#pragma once

#include "base/errors.h"
#include "services/irc_service.h"

#include <QStringList>

// An IRC service that talks to nobody: connect succeeds (or fails with `connectError`), sends are
// recorded (or fail with `sendError`), and the test delivers messages and state changes itself.
class FakeIrcService : public IrcService {
public:
    FakeIrcService()
        : IrcService(QStringLiteral("10.0.0.1"), 6697, QStringLiteral("ann"), QStringLiteral("#openclaw"), {})
    {}

    QCoro::Task<> connect() override
    {
        ++connectCalls;
        if (!connectError.isEmpty())
            throw IrcServiceException(connectError, connectErrorKind);
        co_return;
    }
    QCoro::Task<> sendMessage(QString text) override
    {
        if (!sendError.isEmpty())
            throw IrcServiceException(sendError);
        sent << text;
        co_return;
    }
    QCoro::Task<> dispose() override
    {
        ++disposeCalls;
        co_return;
    }

    void deliver(const ChatMessage& message) { Q_EMIT messageReceived(message); }
    void deliverState(bool connected) { Q_EMIT connectedChanged(connected); }

    QString connectError;
    IrcServiceException::Kind connectErrorKind = IrcServiceException::Kind::Other;
    QString sendError;
    QStringList sent;
    int connectCalls = 0;
    int disposeCalls = 0;
};
