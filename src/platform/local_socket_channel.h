#pragma once

#include "platform/native_channel.h"
#include "platform/native_wire.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <QHash>
#include <QObject>
#include <QPointer>

class QLocalSocket;
class QTimer;

// The native channel over a local socket to the core process (see native_wire.h for the frames).
//
// The connection is opened by the first call and reopened by the first call after it dropped.
// Calls overlap freely on one connection; replies are matched by id. A call fails with
//   MissingImplementation  when no core listens behind the channel (or one run by another user), and
//                          none could be started (setCoreLauncher),
//   Platform               when the core answers with an error,
//   Disconnected           when the connection drops while the call waits,
//   Timeout                when no answer comes within the call time-out.
// A core that stops answering must not hold the channel: after a call times out, or when a frame
// begun by the core stays incomplete for the stall time-out, the connection is dropped (the calls
// still waiting on it fail as Disconnected) and the next call connects afresh.
class LocalSocketChannel : public QObject, public NativeChannel {
    Q_OBJECT
public:
    static constexpr int defaultCallTimeoutMs = 60'000;
    // Connecting to a local socket is immediate unless the core is wedged; give up quickly then.
    static constexpr int defaultConnectTimeoutMs = 5'000;
    // The core writes a frame in one go; a frame that stops arriving for this long never completes.
    static constexpr int defaultStallTimeoutMs = 3'000;

    explicit LocalSocketChannel(const QString& channelName, int callTimeoutMs = defaultCallTimeoutMs,
                                int connectTimeoutMs = defaultConnectTimeoutMs,
                                int stallTimeoutMs = defaultStallTimeoutMs, QObject* parent = nullptr);
    ~LocalSocketChannel() override;

    QCoro::Task<QCborValue> call(const QString& method, const QCborValue& args = QCborValue()) override;

    // Starts a core when none answers; true when one was started (the connect is then tried again
    // for a few seconds). Called at most once per failed connect.
    using CoreLauncher = std::function<bool()>;
    void setCoreLauncher(CoreLauncher launcher) { m_launcher = std::move(launcher); }
    static constexpr int launchWaitMs = 5'000;

    QString channelName() const { return m_channelName; }
    QString socketName() const { return m_socketName; }
    bool isConnected() const { return m_state == State::Connected; }
    int pendingCount() const { return int(m_pending.size()); }

Q_SIGNALS:
    void connectAttemptFinished(bool ok);

private:
    enum class State { Disconnected, Connecting, Connected };

    struct Pending {
        std::coroutine_handle<> waiter;
        bool done = false;
        QCborValue result;
        std::optional<NativeChannelError> error;
        std::unique_ptr<QTimer> timer;
    };
    // Holds a plain pointer on purpose: g++ 12 may destroy a braced awaiter temporary twice, which
    // would drop a shared_ptr's count below its owners. The calling frame keeps the Pending alive.
    struct PendingAwaiter {
        Pending* pending;
        bool await_ready() const noexcept { return pending->done; }
        void await_suspend(std::coroutine_handle<> h) noexcept { pending->waiter = h; }
        void await_resume() const noexcept {}
    };
    using Settled = QList<std::shared_ptr<Pending>>;

    QCoro::Task<> ensureConnected();
    QCoro::Task<bool> connectSocket(QLocalSocket* socket);
    void onReadyRead();
    void onDropped(const QString& why);
    void dropConnection(const QString& why, Settled& settled);
    void timeOut(qint64 id);
    // Resumes the callers of settled calls. Runs last in every handler: a resumed caller may make
    // new calls or even destroy this channel.
    static void resume(const Settled& settled);

    QString m_channelName;
    QString m_socketName;
    int m_callTimeoutMs;
    int m_connectTimeoutMs;
    QTimer* m_stallTimer;
    State m_state = State::Disconnected;
    QPointer<QLocalSocket> m_socket;
    NativeWire::FrameDecoder m_decoder;
    qint64 m_nextId = 1;
    QHash<qint64, std::shared_ptr<Pending>> m_pending;
    CoreLauncher m_launcher;
};
