#include "platform/local_socket_channel.h"

#include "base/async.h"
#include "base/logging.h"

#include "base/signal_wait.h"
#include <chrono>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <memory>
#include <windows.h>
#endif

namespace {
using Kind = NativeChannelError::Kind;

#ifdef Q_OS_WIN
// The user (SID) a process token belongs to, copied into `buffer`; null when it cannot be read.
PSID tokenUser(HANDLE token, std::unique_ptr<char[]>& buffer)
{
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return nullptr;
    buffer = std::make_unique<char[]>(size);
    if (!::GetTokenInformation(token, TokenUser, buffer.get(), size, &size))
        return nullptr;
    return reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid;
}

// The user running process `pid`, compared with the user running this process.
bool processRunsAsThisUser(DWORD pid)
{
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return false;
    HANDLE peerToken = nullptr;
    HANDLE ownToken = nullptr;
    const bool opened = ::OpenProcessToken(process, TOKEN_QUERY, &peerToken) &&
                        ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &ownToken);
    bool same = false;
    if (opened) {
        std::unique_ptr<char[]> peerBuffer;
        std::unique_ptr<char[]> ownBuffer;
        const PSID peer = tokenUser(peerToken, peerBuffer);
        const PSID own = tokenUser(ownToken, ownBuffer);
        same = peer && own && ::EqualSid(peer, own);
    }
    if (peerToken)
        ::CloseHandle(peerToken);
    if (ownToken)
        ::CloseHandle(ownToken);
    ::CloseHandle(process);
    return same;
}
#endif

// The socket name lives in a shared namespace; anybody could have taken it first. Talk only to a
// core run by this very user, since the calls carry the tunnel credential and the sign-in token.
bool peerIsThisUser(QLocalSocket* socket)
{
#ifdef Q_OS_LINUX
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
#elif defined(Q_OS_WIN)
    // Named pipes: the process that created the pipe's server end must run as this user.
    ULONG serverPid = 0;
    const auto pipe = reinterpret_cast<HANDLE>(socket->socketDescriptor());
    if (!::GetNamedPipeServerProcessId(pipe, &serverPid))
        return false;
    return processRunsAsThisUser(serverPid);
#else
    Q_UNUSED(socket);
    return true; // not a platform this client ships on
#endif
}
} // namespace

LocalSocketChannel::LocalSocketChannel(const QString& channelName, int callTimeoutMs, int connectTimeoutMs,
                                       int stallTimeoutMs, QObject* parent)
    : QObject(parent)
    , m_channelName(channelName)
    , m_socketName(NativeWire::socketNameFor(channelName))
    , m_callTimeoutMs(callTimeoutMs)
    , m_connectTimeoutMs(connectTimeoutMs)
    , m_stallTimer(new QTimer(this))
{
    m_stallTimer->setSingleShot(true);
    m_stallTimer->setInterval(stallTimeoutMs);
    connect(m_stallTimer, &QTimer::timeout, this,
            [this] { onDropped(QStringLiteral("a frame from the core stalled half-way")); });
}

LocalSocketChannel::~LocalSocketChannel()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    // Calls still waiting fail as if the connection dropped, but later: their callers must not run
    // inside this destructor.
    Settled settled;
    for (const auto& pending : std::as_const(m_pending)) {
        pending->done = true;
        pending->error = NativeChannelError(Kind::Disconnected);
        pending->timer.reset();
        settled.append(pending);
    }
    m_pending.clear();
    if (!settled.isEmpty() && QCoreApplication::instance())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [settled] { resume(settled); }, Qt::QueuedConnection);
}

QCoro::Task<QCborValue> LocalSocketChannel::call(const QString& method, const QCborValue& args)
{
    if (!args.isMap() && !args.isNull() && !args.isUndefined())
        throw ZembrioError(
            QStringLiteral("native call %1: the argument must be a map or nothing").arg(method));

    QPointer<LocalSocketChannel> self(this);
    co_await ensureConnected();
    if (self && m_socket && m_socket->state() != QLocalSocket::ConnectedState) {
        // The core went away while we were idle and the news has not been processed yet: that
        // is not this call's failure, so connect afresh.
        onDropped(QStringLiteral("found closed before a call"));
        if (!self)
            throw NativeChannelError(Kind::Disconnected);
        co_await ensureConnected();
    }
    if (!self || !m_socket)
        throw NativeChannelError(Kind::Disconnected);

    const QByteArray frame = NativeWire::encodeFrame(NativeWire::requestMessage(m_nextId, method, args));
    if (frame.size() - NativeWire::headerBytes > NativeWire::maxFrameBytes)
        throw ZembrioError(QStringLiteral("native call %1: the argument is too large").arg(method));

    const qint64 id = m_nextId++;
    auto pending = std::make_shared<Pending>();
    pending->timer = std::make_unique<QTimer>();
    pending->timer->setSingleShot(true);
    connect(pending->timer.get(), &QTimer::timeout, this, [this, id] { timeOut(id); });
    pending->timer->start(m_callTimeoutMs);
    m_pending.insert(id, pending);

    if (m_socket->write(frame) != frame.size()) {
        Settled settled;
        dropConnection(QStringLiteral("write failed"), settled);
        resume(settled); // our own call is among them; it is already marked done
    }

    co_await PendingAwaiter{pending.get()};
    if (pending->error)
        throw *pending->error;
    co_return pending->result;
}

QCoro::Task<> LocalSocketChannel::ensureConnected()
{
    QPointer<LocalSocketChannel> self(this);
    if (m_state == State::Connected)
        co_return;
    if (m_state == State::Connecting) {
        // Join the attempt already under way.
        const std::optional<bool> ok =
            co_await waitForSignal(this, &LocalSocketChannel::connectAttemptFinished);
        if (!self)
            throw NativeChannelError(Kind::Disconnected);
        if (!ok.value_or(false) || m_state != State::Connected)
            throw NativeChannelError(Kind::MissingImplementation);
        co_return;
    }

    m_state = State::Connecting;
    auto* socket = new QLocalSocket(this);
    bool ok = co_await connectSocket(socket);
    if (!self)
        throw NativeChannelError(Kind::Disconnected);
    // No core answers: start one, and give it a moment to open its channel.
    if (!ok && m_launcher && m_launcher()) {
        qCInfo(lcNativeChannel).noquote() << "[channel] no core answered; started one";
        const QDeadlineTimer deadline(launchWaitMs);
        while (!ok && !deadline.hasExpired()) {
            socket->abort();
            co_await sleepFor(100);
            if (!self)
                throw NativeChannelError(Kind::Disconnected);
            ok = co_await connectSocket(socket);
            if (!self)
                throw NativeChannelError(Kind::Disconnected);
        }
    }

    if (ok) {
        m_socket = socket;
        m_decoder = NativeWire::FrameDecoder();
        m_state = State::Connected;
        connect(socket, &QLocalSocket::readyRead, this, &LocalSocketChannel::onReadyRead);
        connect(socket, &QLocalSocket::disconnected, this,
                [this] { onDropped(QStringLiteral("the core closed the connection")); });
        connect(socket, &QLocalSocket::errorOccurred, this, [this, socket](QLocalSocket::LocalSocketError) {
            if (socket == m_socket)
                onDropped(socket->errorString());
        });
        qCDebug(lcNativeChannel).noquote() << "[channel] connected to" << m_socketName;
    } else {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        m_state = State::Disconnected;
    }
    Q_EMIT connectAttemptFinished(ok);
    if (!ok)
        throw NativeChannelError(Kind::MissingImplementation);
}

QCoro::Task<bool> LocalSocketChannel::connectSocket(QLocalSocket* socket)
{
    QPointer<QLocalSocket> guard(socket);
    socket->connectToServer(m_socketName);
    // On most systems a local connect completes (or fails) inside connectToServer; otherwise wait
    // for the state to move on, within the connect time-out.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(m_connectTimeoutMs);
    while (guard && socket->state() == QLocalSocket::ConnectingState && deadline.isActive()) {
        const auto remaining = std::chrono::milliseconds(std::max(1, deadline.remainingTime()));
        co_await waitForSignal(socket, &QLocalSocket::stateChanged, remaining);
    }
    if (!guard || socket->state() != QLocalSocket::ConnectedState) {
        if (guard)
            qCDebug(lcNativeChannel).noquote()
                << "[channel] no core behind" << m_socketName << "-" << socket->errorString();
        co_return false;
    }
    if (!peerIsThisUser(socket)) {
        qCWarning(lcNativeChannel).noquote()
            << "[channel] refusing" << m_socketName << ": the listening process belongs to another user";
        co_return false;
    }
    co_return true;
}

void LocalSocketChannel::onReadyRead()
{
    if (!m_socket)
        return;
    m_decoder.append(m_socket->readAll());
    Settled settled;
    QCborMap message;
    QString error;
    for (;;) {
        const auto status = m_decoder.next(&message, &error);
        if (status == NativeWire::FrameDecoder::Status::NeedMore)
            break;
        if (status == NativeWire::FrameDecoder::Status::Error) {
            dropConnection(QStringLiteral("malformed frame from the core: ") + error, settled);
            break;
        }
        const auto reply = NativeWire::parseReply(message);
        if (!reply) {
            dropConnection(QStringLiteral("malformed reply from the core"), settled);
            break;
        }
        const auto pending = m_pending.take(reply->id);
        if (!pending) {
            // A reply to a call that already timed out.
            qCDebug(lcNativeChannel) << "[channel] late reply ignored, id" << reply->id;
            continue;
        }
        pending->done = true;
        pending->timer.reset();
        if (reply->isError)
            pending->error = NativeChannelError(Kind::Platform, reply->errorCode, reply->errorMessage);
        else
            pending->result = reply->result;
        settled.append(pending);
    }
    // Bytes of a frame begun but not finished: the rest must follow soon. Any progress restarts
    // the wait; a trickle slower than that is bounded by the call time-out.
    if (m_socket && m_decoder.buffered() > 0)
        m_stallTimer->start();
    else
        m_stallTimer->stop();
    resume(settled);
}

void LocalSocketChannel::onDropped(const QString& why)
{
    Settled settled;
    dropConnection(why, settled);
    resume(settled);
}

void LocalSocketChannel::dropConnection(const QString& why, Settled& settled)
{
    if (m_socket) {
        qCDebug(lcNativeChannel).noquote() << "[channel] connection to" << m_socketName << "lost:" << why;
        QLocalSocket* socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    if (m_state == State::Connected)
        m_state = State::Disconnected;
    m_decoder = NativeWire::FrameDecoder();
    m_stallTimer->stop();
    for (const auto& pending : std::as_const(m_pending)) {
        pending->done = true;
        pending->error = NativeChannelError(Kind::Disconnected);
        pending->timer.reset();
        settled.append(pending);
    }
    m_pending.clear();
}

void LocalSocketChannel::timeOut(qint64 id)
{
    const auto pending = m_pending.take(id);
    if (!pending)
        return;
    qCDebug(lcNativeChannel) << "[channel] call timed out, id" << id;
    pending->done = true;
    pending->error = NativeChannelError(Kind::Timeout);
    // Deleting the timer from inside its own timeout signal is not allowed; let it go later.
    pending->timer.release()->deleteLater();
    // A core that let one call go unanswered this long is wedged or lost track of ids: the calls
    // behind it would wait just as long. Start over on a fresh connection.
    Settled settled{pending};
    dropConnection(QStringLiteral("a call timed out"), settled);
    resume(settled);
}

void LocalSocketChannel::resume(const Settled& settled)
{
    for (const auto& pending : settled) {
        if (pending->waiter)
            std::exchange(pending->waiter, {}).resume();
    }
}
