#pragma once

#include "platform/native_channel.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <QCborValue>
#include <QHash>
#include <QList>
#include <QString>

// In-process stand-in for the native core, for unit tests.
//
// How a call of `method` is answered, first match wins:
//   1. the next entry queued for `method` (pushResult / pushError / pushMissing / pushHang), consumed;
//   2. the handler, when one is set (setHandler);
//   3. the standing answer of `method` (setResult / setError);
//   4. otherwise a MissingImplementation failure, as when no core is running.
// Every call is recorded (method + args) before it is answered, also when it never answers.
//
//     FakeNativeChannel core;
//     core.setResult("status", QCborValue(u"connected"_qs));
//     core.pushPlatformError("toggle", "mac_app_not_installed", "install the app");
//     core.pushHang("metrics");                 // this call stays pending until releaseHangs()
//     ... run the code under test ...
//     QCOMPARE(core.callCount("toggle"), 1);
//     QCOMPARE(core.callsOf("toggle")[0].args.toMap().value(u"uuidHex"_qs).toString(), ...);
//
// Answers are given without a trip through the event loop (the awaiting coroutine resumes inside
// `call`), except for hangs, which resume when the test releases them. Tests that need a delay use
// a handler that awaits `sleepFor(ms)`.
class FakeNativeChannel : public NativeChannel {
public:
    struct Call {
        QString method;
        QCborValue args; // as passed: a map, or undefined/null for none
    };
    using Handler = std::function<QCoro::Task<QCborValue>(QString method, QCborValue args)>;

    FakeNativeChannel() = default;
    ~FakeNativeChannel() override;
    FakeNativeChannel(const FakeNativeChannel&) = delete;
    FakeNativeChannel& operator=(const FakeNativeChannel&) = delete;

    QCoro::Task<QCborValue> call(const QString& method, const QCborValue& args = QCborValue()) override;

    // One-shot answers, consumed in order per method.
    void pushResult(const QString& method, const QCborValue& result);
    void pushError(const QString& method, const NativeChannelError& error);
    void pushPlatformError(const QString& method, const QString& code, const QString& message = {});
    void pushMissing(const QString& method); // MissingImplementation for this one call
    void pushHang(const QString& method);    // stays pending until releaseHangs()/failHangs()

    // Standing answers, used when nothing is queued and no handler is set.
    void setResult(const QString& method, const QCborValue& result);
    void setError(const QString& method, const NativeChannelError& error);
    void clearStanding(const QString& method);

    // Answers every call not served by the queue. Pass {} to remove.
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Hung calls: answer them all now (in the order they were made).
    void releaseHangs(const QCborValue& result = QCborValue());
    void failHangs(const NativeChannelError& error);
    int hangingCount() const { return int(m_hangs.size()); }

    // Recorded calls.
    QList<Call> calls() const { return m_calls; }
    QList<Call> callsOf(const QString& method) const;
    int callCount(const QString& method) const { return int(callsOf(method).size()); }
    void clearCalls() { m_calls.clear(); }

private:
    struct Answer {
        enum class Type { Result, Error, Hang } type = Type::Result;
        QCborValue result;
        std::optional<NativeChannelError> error;
    };
    struct Hang {
        std::coroutine_handle<> waiter;
        std::optional<QCborValue> result;
        std::optional<NativeChannelError> error;
    };
    // Holds a plain pointer on purpose: g++ 12 may destroy a braced awaiter temporary twice, which
    // would drop a shared_ptr's count below its owners. The caller's frame keeps the Hang alive.
    struct HangAwaiter {
        Hang* hang;
        bool await_ready() const noexcept { return hang->result || hang->error; }
        void await_suspend(std::coroutine_handle<> h) noexcept { hang->waiter = h; }
        void await_resume() const noexcept {}
    };
    void resumeHangs(const std::function<void(Hang&)>& settle);

    QHash<QString, QList<Answer>> m_queued;
    QHash<QString, Answer> m_standing;
    Handler m_handler;
    QList<std::shared_ptr<Hang>> m_hangs;
    QList<Call> m_calls;
};

// A backend reply as the core hands it back for an "httpRequest" call: the HTTP status in two big-endian
// bytes, then the body. `core.pushResult("httpRequest", QCborValue(envelope(200, body)))`
QByteArray envelope(int status, const QByteArray& body = {});
