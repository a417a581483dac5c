#pragma once

// moc reads no coroutine or concept code.
#ifndef Q_MOC_RUN
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <tuple>
#include <type_traits>

// Awaiting one emission of a signal, safe by construction.
//
//     if (co_await waitForSignal(window, &QQuickWindow::frameSwapped, 2s)) ...
//     const std::optional<bool> ok = co_await waitForSignal(channel, &Channel::attemptFinished);
//
// The result holds the signal's argument (one argument), a tuple (several) or std::monostate (none),
// and is empty when the time-out passed or the sender was destroyed first.
//
// What makes it safe, whatever the sender does:
//  - the connection is single-shot, so a signal emitted twice (or from another thread, such as a
//    window's frameSwapped from the render thread) is delivered at most once;
//  - delivery is queued to the application object, so the waiting coroutine always resumes from the
//    event loop of the interface thread, never inside the emitter's stack or on another thread;
//  - whichever of the signal, the time-out or the sender's end comes first settles the wait and the
//    others are ignored: every queued delivery holds the shared state, never the awaiting frame;
//  - a waiting frame destroyed before it resumes (its task dropped) cancels the wait.
// Coroutines run on the interface thread only; the wait is made and settled there.

namespace SignalWaitDetail {
template <typename... Args> struct ResultOf {
    using type = std::tuple<std::decay_t<Args>...>;
};
template <> struct ResultOf<> {
    using type = std::monostate;
};
template <typename Arg> struct ResultOf<Arg> {
    using type = std::decay_t<Arg>;
};

template <typename Result> struct State {
    std::optional<Result> result;
    std::coroutine_handle<> waiter;
    bool settled = false;
    QMetaObject::Connection signalConnection;
    QMetaObject::Connection destroyedConnection;
    QPointer<QTimer> timer;

    // Ends the wait once; resumes the waiter when it is already suspended.
    void settle()
    {
        if (settled)
            return;
        settled = true;
        QObject::disconnect(signalConnection);
        QObject::disconnect(destroyedConnection);
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
        if (const std::coroutine_handle<> handle = std::exchange(waiter, {}))
            handle.resume();
    }

    // The waiting frame is gone: nothing may resume it any more.
    void cancel()
    {
        waiter = {};
        settle();
    }
};
} // namespace SignalWaitDetail

template <typename Result> class [[nodiscard]] SignalWait {
public:
    using State = SignalWaitDetail::State<Result>;

    explicit SignalWait(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {}
    SignalWait(SignalWait&& other) noexcept = default;
    SignalWait(const SignalWait&) = delete;
    SignalWait& operator=(const SignalWait&) = delete;
    SignalWait& operator=(SignalWait&&) = delete;
    ~SignalWait()
    {
        if (m_state)
            m_state->cancel();
    }

    bool await_ready() const noexcept { return m_state->settled; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { m_state->waiter = waiter; }
    std::optional<Result> await_resume() { return std::move(m_state->result); }

private:
    std::shared_ptr<State> m_state;
};

template <typename Sender, typename SignalOwner, typename... Args>
requires std::is_base_of_v<SignalOwner, Sender> && std::is_base_of_v<QObject, SignalOwner>
auto waitForSignal(Sender* sender, void (SignalOwner::*signal)(Args...),
                   std::optional<std::chrono::milliseconds> timeout = std::nullopt)
{
    using Result = typename SignalWaitDetail::ResultOf<Args...>::type;
    using State = SignalWaitDetail::State<Result>;
    auto state = std::make_shared<State>();
    QObject* const context = QCoreApplication::instance();
    Q_ASSERT(context && QThread::currentThread() == context->thread());
    if (!sender) {
        state->settled = true;
        return SignalWait<Result>(state);
    }
    constexpr auto queuedOnce = Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection);
    state->signalConnection = QObject::connect(
        static_cast<SignalOwner*>(sender), signal, context,
        [state](const std::decay_t<Args>&... args) {
            if (state->settled)
                return;
            if constexpr (sizeof...(Args) == 0)
                state->result.emplace();
            else
                state->result.emplace(args...);
            state->settle();
        },
        queuedOnce);
    state->destroyedConnection = QObject::connect(
        sender, &QObject::destroyed, context, [state] { state->settle(); }, queuedOnce);
    if (timeout) {
        auto* timer = new QTimer(context);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, context, [state] { state->settle(); });
        timer->start(*timeout);
        state->timer = timer;
    }
    return SignalWait<Result>(state);
}
#endif // Q_MOC_RUN
