#pragma once

#include "base/errors.h"

#include <QCborValue>
#include <QCoroTask>
#include <QString>

// A named message channel to the native core: a call is a method name and one argument (a map, or
// null for none) and yields one result (text, integer, bytes, map or null).
class NativeChannel {
public:
    virtual ~NativeChannel() = default;

    // Yields the result, or throws NativeChannelError.
    virtual QCoro::Task<QCborValue> call(const QString& method, const QCborValue& args = QCborValue()) = 0;
};

class NativeChannelError : public ZembrioError {
public:
    enum class Kind {
        MissingImplementation, // no core is listening behind the channel
        Platform,              // the core answered with an error code and message
        Timeout,               // no answer in time
        Disconnected,          // the connection dropped while the call was in flight
    };

    NativeChannelError(Kind kind, const QString& code = {}, const QString& message = {});

    Kind kind;
    QString code;    // Platform errors only
    QString message; // may be empty
};
