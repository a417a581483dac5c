/*
 * Answers calls in a fixed order: the per-method queue, then the handler, then the standing
 * answer, then a MissingImplementation error. Each call is recorded before it is answered. A hung
 * call parks its coroutine handle in a shared Hang held in m_hangs; releaseHangs and failHangs
 * settle every parked Hang and resume the callers through resumeHangs.
 */
#include "support/fake_native_channel.h"

FakeNativeChannel::~FakeNativeChannel()
{
    // A hung call still pending when the fake goes away is left suspended: resuming it here could
    // run test code against a half-destroyed fixture.
}

QCoro::Task<QCborValue> FakeNativeChannel::call(const QString& method, const QCborValue& args)
{
    // Recording comes first, so a call that throws or hangs is still counted.
    m_calls.append({method, args});

    std::optional<Answer> answer;
    // takeFirst consumes the entry; an emptied list left in the hash counts as nothing queued.
    if (auto it = m_queued.find(method); it != m_queued.end() && !it->isEmpty())
        answer = it->takeFirst();

    if (!answer) {
        if (m_handler) {
            // A copy in this frame keeps the handler's closure alive even if the test replaces it
            // while this call is still running.
            const Handler handler = m_handler;
            // When a handler is set it answers everything the queue does not, and standing answers
            // are never consulted.
            co_return co_await handler(method, args);
        }
        if (auto it = m_standing.constFind(method); it != m_standing.constEnd())
            answer = *it;
    }
    if (!answer)
        throw NativeChannelError(NativeChannelError::Kind::MissingImplementation);

    switch (answer->type) {
    case Answer::Type::Result:
        co_return answer->result;
    case Answer::Type::Error:
        throw *answer->error;
    case Answer::Type::Hang: {
        // The Hang is owned both by m_hangs and by this frame; once resumeHangs drops the list,
        // the frame's copy keeps it alive until the call returns.
        auto hang = std::make_shared<Hang>();
        m_hangs.append(hang);
        // If the Hang were already settled, await_ready would skip the suspension.
        co_await HangAwaiter{hang.get()};
        // An error takes precedence over a result; failHangs only sets the error.
        if (hang->error)
            throw *hang->error;
        co_return *hang->result;
    }
    }
    // Reached only for a type outside the enum; it ends the coroutine with an empty value.
    co_return QCborValue();
}

void FakeNativeChannel::pushResult(const QString& method, const QCborValue& result)
{
    // Appended, so answers for one method come out first in, first out.
    m_queued[method].append({Answer::Type::Result, result, std::nullopt});
}

void FakeNativeChannel::pushError(const QString& method, const NativeChannelError& error)
{
    m_queued[method].append({Answer::Type::Error, {}, error});
}

void FakeNativeChannel::pushPlatformError(const QString& method, const QString& code, const QString& message)
{
    pushError(method, NativeChannelError(NativeChannelError::Kind::Platform, code, message));
}

void FakeNativeChannel::pushMissing(const QString& method)
{
    pushError(method, NativeChannelError(NativeChannelError::Kind::MissingImplementation));
}

void FakeNativeChannel::pushHang(const QString& method)
{
    m_queued[method].append({Answer::Type::Hang, {}, std::nullopt});
}

void FakeNativeChannel::setResult(const QString& method, const QCborValue& result)
{
    // insert replaces any earlier standing answer for the method.
    m_standing.insert(method, {Answer::Type::Result, result, std::nullopt});
}

void FakeNativeChannel::setError(const QString& method, const NativeChannelError& error)
{
    m_standing.insert(method, {Answer::Type::Error, {}, error});
}

void FakeNativeChannel::clearStanding(const QString& method)
{
    m_standing.remove(method);
}

void FakeNativeChannel::releaseHangs(const QCborValue& result)
{
    resumeHangs([&](Hang& h) { h.result = result; });
}

void FakeNativeChannel::failHangs(const NativeChannelError& error)
{
    resumeHangs([&](Hang& h) { h.error = error; });
}

void FakeNativeChannel::resumeHangs(const std::function<void(Hang&)>& settle)
{
    // Take the list first: a resumed caller may make new calls (and new hangs) right away.
    const auto hangs = std::exchange(m_hangs, {});
    // Every hang is settled before any caller resumes, so a resumed caller that inspects the fake
    // sees the whole batch answered.
    for (const auto& hang : hangs)
        settle(*hang);
    for (const auto& hang : hangs) {
        // A waiter is null if the call never suspended; exchange clears it before resume, so each
        // handle is resumed at most once.
        if (hang->waiter)
            std::exchange(hang->waiter, {}).resume();
    }
}

QList<FakeNativeChannel::Call> FakeNativeChannel::callsOf(const QString& method) const
{
    QList<Call> out;
    for (const Call& c : m_calls) {
        if (c.method == method)
            out.append(c);
    }
    return out;
}

QByteArray envelope(int status, const QByteArray& body)
{
    QByteArray bytes;
    // The status is written big-endian in two bytes: 200 gives 0x00 then 0xC8, followed by the
    // body. Bits above the lower 16 are dropped.
    bytes.append(char(status >> 8)).append(char(status & 0xff)).append(body);
    return bytes;
}
