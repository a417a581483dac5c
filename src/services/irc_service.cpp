/*
 * Connects to one IRC server over TLS, registers a nickname, joins one channel and then carries
 * chat text both ways. create checks the settings and loads the CA, connect runs the TLS handshake
 * and registration against one deadline, and onReadyRead cuts the received bytes into lines for
 * handleLine. Channel PRIVMSG payloads go to an IrcMessageAssembler, whose finished texts leave
 * through emitMessage; sendMessage writes framed payloads through writeLine. The state flags
 * (m_tls, m_registration, m_disposed, m_localDisconnectRequested, m_disconnectHandled,
 * m_streamsClosed) are shared between the awaiting coroutines and the socket handlers. Signals are
 * emitted queued, so listeners never run inside a socket handler.
 */
#include "services/irc_service.h"

#include "base/build_settings.h"
#include "base/clock.h"
#include "base/logging.h"
#include "services/irc_framing.h"
#include "services/tls_peer_name.h"

#include "base/signal_wait.h"
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringDecoder>

namespace {
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Longest non-PRIVMSG line, in characters, that redact keeps for the log before cutting it and
// adding "...".
constexpr int redactedLineLimit = 240;
} // namespace

// Throws when the file cannot be opened, holds no PEM certificate, or its first one is null.
// Otherwise every certificate found is returned and becomes the only roots connect trusts.
QList<QSslCertificate> IrcService::loadTrust(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IrcServiceException(
            QStringLiteral("cannot load the AI server CA certificate %1: %2").arg(path, file.errorString()));
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty() || certificates.first().isNull())
        throw IrcServiceException(
            QStringLiteral("the AI server CA certificate %1 cannot be parsed").arg(path));
    return certificates;
}

// Returns an empty string when all four settings are usable, otherwise the first problem found.
// CR, LF or NUL in a value would end the line writeLine sends and start another one. Whitespace or
// a comma would split the NICK, JOIN or PRIVMSG parameter, and a leading ':' would turn it into
// the trailing parameter. The port range matches the quint16 cast in connect.
QString IrcService::settingsProblem(const QString& host, int port, const QString& nickname,
                                    const QString& channel)
{
    static const QRegularExpression lineBreaking(QStringLiteral("[\\r\\n\\x{0}]"));
    static const QRegularExpression wordBreaking(QStringLiteral("[\\s,]"));
    if (host.isEmpty() || host.contains(lineBreaking))
        return QStringLiteral("the server address is missing or unusable");
    if (port < 1 || port > 65535)
        return QStringLiteral("the port %1 is out of range").arg(port);
    if (nickname.isEmpty() || nickname.contains(lineBreaking) || nickname.contains(wordBreaking) ||
        nickname.startsWith(QLatin1Char(':')))
        return QStringLiteral("the nickname is unusable");
    if (channel.isEmpty() || channel.contains(lineBreaking) || channel.contains(wordBreaking) ||
        channel.startsWith(QLatin1Char(':')))
        return QStringLiteral("the channel name is unusable");
    return {};
}

// Throws before any network use when the settings or the CA asset are unusable. The service has to
// be owned by a shared_ptr, because connect, sendMessage, disconnect and dispose call
// shared_from_this.
QCoro::Task<std::shared_ptr<IrcService>> IrcService::create(QString host, int port, QString nickname,
                                                            QString channel)
{
    if (const QString problem = settingsProblem(host, port, nickname, channel); !problem.isEmpty())
        throw IrcServiceException(QStringLiteral("IRC settings are not usable: %1").arg(problem));
    QList<QSslCertificate> trust = loadTrust(BuildSettings::current().asset(caAssetName));
    co_return std::make_shared<IrcService>(std::move(host), port, std::move(nickname), std::move(channel),
                                           std::move(trust));
}

// A null clock falls back to the system clock. The assembler's sink routes each finished text
// through emitMessage, so its disposed checks apply.
IrcService::IrcService(QString host, int port, QString nickname, QString channel,
                       QList<QSslCertificate> trust, const Clock* clock, Timing timing)
    : m_host(std::move(host))
    , m_port(port)
    , m_nickname(std::move(nickname))
    , m_channel(std::move(channel))
    , m_trust(std::move(trust))
    , m_clock(clock ? clock : &Clock::system())
    , m_timing(timing)
{
    m_assembler = std::make_unique<IrcMessageAssembler>(
        m_clock, [this](const QString& sender, const QString& text) { emitMessage(sender, text); },
        m_timing.flushDelayMs, m_timing.fragmentLifetimeMs);
    m_keepAlive.setTimerType(Qt::PreciseTimer);
    // The keep-alive PING carries the current time in milliseconds. It is skipped without a
    // socket, after dispose, or once a local disconnect has begun.
    QObject::connect(&m_keepAlive, &QTimer::timeout, this, [this] {
        if (m_socket && !m_disposed && !m_localDisconnectRequested)
            writeLine(QStringLiteral("PING :zembrio-%1").arg(m_clock->nowMs()));
    });
}

// Handlers are detached before abort, so the signals abort raises cannot reach this half-destroyed
// object. The socket is deleted at once here rather than with deleteLater.
IrcService::~IrcService()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

// Until the echo of our own JOIN reveals the real source, the largest one the server could assign
// is assumed. Budgets are therefore never larger than what the relayed line can hold.
int IrcService::relayPrefixBytes() const
{
    return m_relaySource.isEmpty() ? IrcFraming::assumedRelayPrefixBytes(m_nickname)
                                   : IrcFraming::relayPrefixBytes(m_relaySource);
}

// Prepares a line for the log with any chat text hidden. A line parseLine calls Privmsg keeps
// everything before its text; this assumes the text sits at the end of the line.
QString IrcService::redact(const QString& line)
{
    // A received line that handleLine takes for a chat message: its text goes, however odd the
    // source in front of it (a space in it, say).
    const IrcFraming::IncomingLine parsed = IrcFraming::parseLine(line);
    if (parsed.kind == IrcFraming::IncomingLine::Kind::Privmsg)
        return line.left(line.size() - parsed.text.size()) + QStringLiteral("<redacted>");
    // [":source "] "PRIVMSG" " " target " :" text
    qsizetype command = 0;
    // The command starts after the first space when the line begins with a source, and the rest of
    // the line is then searched case-insensitively for "PRIVMSG ".
    if (line.startsWith(QLatin1Char(':'))) {
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        command = space < 0 ? line.size() : space + 1;
    }
    if (QStringView(line).mid(command).startsWith(QLatin1String("PRIVMSG "), Qt::CaseInsensitive)) {
        // 8 is the length of "PRIVMSG ". For "PRIVMSG #c :hello", textMark is 10, so the result is
        // "PRIVMSG #c :<redacted>". For "PRIVMSG #c hello", targetEnd is 10, giving "PRIVMSG #c
        // <redacted>".
        const qsizetype targetStart = command + 8;
        const qsizetype textMark = line.indexOf(QLatin1String(" :"), targetStart);
        if (textMark >= 0)
            return line.left(textMark + 2) + QStringLiteral("<redacted>");
        const qsizetype targetEnd = line.indexOf(QLatin1Char(' '), targetStart);
        if (targetEnd >= 0)
            return line.left(targetEnd + 1) + QStringLiteral("<redacted>");
        return line;
    }
    if (line.size() > redactedLineLimit)
        return line.left(redactedLineLimit) + QStringLiteral("...");
    return line;
}

// self keeps the object alive across every co_await. remaining never returns less than 1 ms, so
// waitForSignal always gets a positive wait even at the very edge of the deadline.
QCoro::Task<> IrcService::connect()
{
    const auto self = shared_from_this();
    QElapsedTimer stopwatch;
    stopwatch.start();
    // One limit for the whole way to the welcome: connect, handshake and registration.
    const QDeadlineTimer deadline(m_timing.connectTimeoutMs, Qt::PreciseTimer);
    const auto remaining = [&deadline] {
        return std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
    };
    qCInfo(lcIrc).noquote() << QStringLiteral("[irc] connect start host=%1 port=%2 nick=%3 channel=%4")
                                   .arg(m_host)
                                   .arg(m_port)
                                   .arg(Log::maskedNickname(m_nickname), m_channel);

    // Every attempt starts from cleared registration, disconnect and receive state, so nothing
    // carries over from an earlier connection.
    m_registration = Wait::Pending;
    m_registrationError.clear();
    m_disconnectHandled = false;
    m_localDisconnectRequested = false;
    m_lastReceived.reset();
    m_lastSent.reset();
    m_registeredAtMs.reset();
    m_lastReadMs.reset();
    m_lastWriteMs.reset();
    m_receiveBuffer.clear();
    m_relaySource.clear();

    if (m_disposed)
        throw IrcServiceException(QStringLiteral("IRC service was closed during TLS connect"));

    // Exactly the AI servers' CA: no system roots, the peer must match the host, no errors ignored.
    auto* socket = new QSslSocket(this);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(m_trust);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::SecureProtocols);
    socket->setSslConfiguration(tls);
    socket->setPeerVerifyName(m_host);
    socket->setReadBufferSize(readBufferBytes);
    m_socket = socket;
    m_tls = Wait::Pending;
    m_tlsError.clear();
    m_tlsFailure = IrcServiceException::Kind::Other;

    // sslErrors lives in this coroutine's frame. The handlers that refer to it are detached by
    // socket->disconnect(this) as soon as the handshake wait ends.
    QStringList sslErrors;
    QObject::connect(socket, &QSslSocket::sslErrors, this,
                     [&sslErrors, socket](const QList<QSslError>& errors) {
                         Q_UNUSED(socket);
                         for (const QSslError& e : errors)
                             sslErrors << e.errorString();
                     });
    QObject::connect(socket, &QSslSocket::encrypted, this, [this] {
        if (m_tls == Wait::Pending) {
            m_tls = Wait::Done;
            Q_EMIT tlsSettled();
        }
    });
    // Any error during the handshake ends the wait. If certificate errors were collected it counts
    // as a Certificate failure, otherwise as Unreachable.
    QObject::connect(
        socket, &QSslSocket::errorOccurred, this, [this, socket, &sslErrors](QAbstractSocket::SocketError) {
            if (m_tls == Wait::Pending) {
                m_tls = Wait::Failed;
                m_tlsFailure = sslErrors.isEmpty() ? IrcServiceException::Kind::Unreachable
                                                   : IrcServiceException::Kind::Certificate;
                m_tlsError = sslErrors.isEmpty()
                                 ? socket->errorString()
                                 : QStringLiteral("%1 (%2)").arg(socket->errorString(),
                                                                 sslErrors.join(QStringLiteral("; ")));
                Q_EMIT tlsSettled();
            }
        });
    socket->connectToHostEncrypted(m_host, quint16(m_port));
    // The wait ends when encrypted or errorOccurred settles m_tls, or when disconnect marks it
    // failed. When the shared deadline expires first, it becomes a TimedOut failure.
    while (m_tls == Wait::Pending) {
        if (deadline.hasExpired()) {
            m_tls = Wait::Failed;
            m_tlsError = QStringLiteral("IRC connection timed out");
            m_tlsFailure = IrcServiceException::Kind::TimedOut;
            break;
        }
        co_await waitForSignal(this, &IrcService::tlsSettled, remaining());
    }
    // The handshake's handlers are done with; later socket events go to the receive path.
    socket->disconnect(this);
    // The platform also accepts the address in the certificate's common name alone; we do not.
    if (m_tls == Wait::Done && !TlsPeerName::certificateNamesHost(socket->peerCertificate(), m_host)) {
        m_tls = Wait::Failed;
        m_tlsError = QStringLiteral("The host name did not match any of the valid hosts for this certificate "
                                    "(the address is not among its subject alternative names)");
        m_tlsFailure = IrcServiceException::Kind::Certificate;
    }

    // m_socket is cleared only if it still points to this socket, because a disconnect during the
    // wait may already have released it.
    if (m_tls == Wait::Failed) {
        const QString error = m_tlsError.isEmpty() ? QStringLiteral("TLS connect failed") : m_tlsError;
        qCWarning(lcIrc).noquote() << QStringLiteral("[irc] tls connect failed elapsed=%1ms error=%2")
                                          .arg(stopwatch.elapsed())
                                          .arg(error);
        if (m_socket == socket)
            m_socket.clear();
        socket->abort();
        socket->deleteLater();
        throw IrcServiceException(error, m_tlsFailure);
    }
    // A dispose or disconnect that arrived during the handshake wins, even when the handshake
    // itself succeeded.
    if (m_disposed || m_localDisconnectRequested || m_socket != socket) {
        if (m_socket == socket)
            m_socket.clear();
        socket->abort();
        socket->deleteLater();
        throw IrcServiceException(QStringLiteral("IRC service was closed during TLS connect"));
    }

    qCInfo(lcIrc).noquote() << QStringLiteral("[irc] tls connected elapsed=%1ms local=%2:%3 remote=%4:%5")
                                   .arg(stopwatch.elapsed())
                                   .arg(socket->localAddress().toString())
                                   .arg(socket->localPort())
                                   .arg(socket->peerAddress().toString())
                                   .arg(socket->peerPort());

    // NICK and USER go out before readyRead is connected. Any reply that arrives in between is
    // picked up by the explicit read further down.
    writeLine(QStringLiteral("NICK %1").arg(m_nickname));
    writeLine(QStringLiteral("USER %1 0 * :Zembrio").arg(m_nickname));

    QObject::connect(socket, &QSslSocket::readyRead, this, &IrcService::onReadyRead);
    QObject::connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        if (socket == m_socket)
            onDisconnect(QStringLiteral("socket done"));
    });
    QObject::connect(socket, &QSslSocket::errorOccurred, this,
                     [this, socket](QAbstractSocket::SocketError error) {
                         if (socket != m_socket)
                             return;
                         // The peer closing is the end of the stream, not a failure.
                         if (error == QAbstractSocket::RemoteHostClosedError) {
                             onDisconnect(QStringLiteral("socket done"));
                             return;
                         }
                         const QString text = socket->errorString();
                         qCWarning(lcIrc).noquote() << QStringLiteral("[irc] socket error: %1").arg(text);
                         onDisconnect(QStringLiteral("socket error: %1").arg(text));
                     });
    if (socket->bytesAvailable() > 0)
        onReadyRead();

    // Registration is settled by the welcome (Done), by a nickname in use or a closed connection
    // (Failed), or here by the deadline.
    while (m_registration == Wait::Pending) {
        if (deadline.hasExpired()) {
            settleRegistration(Wait::Failed, QStringLiteral("IRC registration timed out"));
            break;
        }
        co_await waitForSignal(this, &IrcService::registrationSettled, remaining());
    }
    if (m_registration == Wait::Failed) {
        qCWarning(lcIrc).noquote() << QStringLiteral("[irc] registration failed elapsed=%1ms error=%2")
                                          .arg(stopwatch.elapsed())
                                          .arg(Log::withNicknameMasked(m_registrationError, m_nickname));
        using Kind = IrcServiceException::Kind;
        // The kind is chosen by matching the error text against the messages passed to
        // settleRegistration. For example, "IRC connection closed" from onDisconnect maps to
        // Unreachable.
        const Kind kind = m_registrationError == QLatin1String("IRC registration timed out") ? Kind::TimedOut
                          : m_registrationError == QLatin1String("IRC connection closed") ? Kind::Unreachable
                                                                                          : Kind::Other;
        throw IrcServiceException(m_registrationError, kind);
    }
    // If the service was closed while registering, the live socket is shut down properly before
    // connect reports the failure.
    if (m_disposed || m_localDisconnectRequested) {
        co_await disconnect();
        throw IrcServiceException(QStringLiteral("IRC service was closed during registration"));
    }

    qCInfo(lcIrc).noquote() << QStringLiteral("[irc] registered elapsed=%1ms").arg(stopwatch.elapsed());
    m_registeredAtMs = m_clock->nowMs();
    startKeepAlive();
    emitConnected(true, QStringLiteral("registered"));
}

// Runs on each readyRead and on its own zero-delay reschedules. socket is a QPointer copy, so the
// loop can notice when handleLine has released or replaced the connection.
void IrcService::onReadyRead()
{
    const QPointer<QSslSocket> socket = m_socket;
    if (!socket)
        return;
    m_lastReadMs = m_clock->nowMs();
    // What waits here stays bounded: the socket is read again only once the lines taken are handled,
    // and meanwhile the server's further lines wait in the system (it is slowed down, not us).
    if (m_receiveBuffer.size() < readBufferBytes)
        m_receiveBuffer += socket->read(readBufferBytes);
    // CR and LF never occur inside a UTF-8 sequence, so lines can be cut out of the bytes first.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    qsizetype start = 0;
    int handled = 0;
    bool lineLeft = false;
    // Stops as soon as m_socket changes, for example when a PONG overflows the send queue and
    // writeLine disconnects, so no line is handled for a dead connection.
    while (socket == m_socket) {
        const qsizetype end = m_receiveBuffer.indexOf("\r\n", start);
        if (end < 0)
            break;
        // A burst of lines is handled a share at a time, so the window keeps answering meanwhile.
        if (handled == linesPerTurn) {
            lineLeft = true;
            break;
        }
        const QString line = utf8.decode(QByteArrayView(m_receiveBuffer).sliced(start, end - start));
        start = end + 2;
        ++handled;
        handleLine(line);
    }
    // Only the complete lines handled are removed. Lines left over because of linesPerTurn, and
    // any partial line, stay at the front for the next turn.
    m_receiveBuffer.remove(0, start);
    if (socket != m_socket)
        return;
    // What is left holds no line end: part of a line, which may not grow without end.
    if (!lineLeft && m_receiveBuffer.size() > maxPendingLineBytes) {
        qCWarning(lcIrc).noquote() << QStringLiteral(
                                          "[irc] receive buffer over %1 bytes without a line end; closing")
                                          .arg(maxPendingLineBytes);
        m_receiveBuffer.clear();
        closeSocket();
        onDisconnect(QStringLiteral("line too long"));
        return;
    }
    // m_readScheduled keeps at most one deferred read pending, however many readyRead signals
    // arrive meanwhile.
    if ((lineLeft || socket->bytesAvailable() > 0) && !m_readScheduled) {
        m_readScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_readScheduled = false;
            onReadyRead();
        });
    }
}

// Every line is kept as m_lastReceived for the disconnect log, before it is parsed.
void IrcService::handleLine(const QString& line)
{
    using Kind = IrcFraming::IncomingLine::Kind;
    m_lastReceived = line;
    qCDebug(lcIrc).noquote() << QStringLiteral("[irc] << %1").arg(forLog(line));

    const IrcFraming::IncomingLine in = IrcFraming::parseLine(line);
    switch (in.kind) {
    case Kind::Ping:
        writeLine(QStringLiteral("PONG ") + in.text);
        return;
    case Kind::Error:
        qCWarning(lcIrc).noquote() << QStringLiteral("[irc] server ERROR: %1").arg(forLog(line));
        return;
    // JOIN is sent on every welcome, but only a pending registration is settled by it.
    case Kind::Welcome:
        writeLine(QStringLiteral("JOIN %1").arg(m_channel));
        if (m_registration == Wait::Pending)
            settleRegistration(Wait::Done);
        return;
    case Kind::NicknameInUse:
        if (m_registration == Wait::Pending)
            settleRegistration(Wait::Failed,
                               QStringLiteral("IRC nickname already in use: %1").arg(m_nickname));
        return;
    // When the source has no '!', indexOf gives -1 and left returns the whole string. The contains
    // check rules that case out. Nicknames are compared case-insensitively with toLower.
    case Kind::Join: {
        // The echo of our own JOIN shows the exact source the server puts in front of our lines.
        const QString nick = in.source.left(in.source.indexOf(QLatin1Char('!')));
        if (in.source.contains(QLatin1Char('!')) && nick.toLower() == m_nickname.toLower()) {
            m_relaySource = in.source;
            qCDebug(lcIrc).noquote()
                << QStringLiteral("[irc] relayed source length=%1").arg(in.source.toUtf8().size());
        }
        return;
    }
    // Only payloads to our channel, not from our own nickname and not after dispose reach the
    // assembler.
    case Kind::Privmsg:
        if (in.target.toLower() != m_channel.toLower() || in.source.toLower() == m_nickname.toLower() ||
            m_disposed || m_streamsClosed)
            return;
        m_assembler->handlePayload(in.source, in.target, in.text);
        return;
    case Kind::Other:
        return;
    }
}

// The line is recorded and logged even without a socket, in which case it goes nowhere.
void IrcService::writeLine(const QString& line)
{
    m_lastSent = line;
    m_lastWriteMs = m_clock->nowMs();
    qCDebug(lcIrc).noquote() << QStringLiteral("[irc] >> %1").arg(forLog(line));
    if (!m_socket)
        return;
    const QByteArray bytes = line.toUtf8() + "\r\n";
    // Both what waits to be encrypted and what waits, encrypted, for the system to take it.
    const qint64 queued = m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite();
    // Once the queued bytes plus this line exceed maxQueuedWriteBytes, the line is not written.
    // The connection is aborted and handled as a disconnect, which leaves m_socket empty for
    // callers such as sendMessage to check.
    if (queued + bytes.size() > maxQueuedWriteBytes) {
        qCWarning(lcIrc).noquote()
            << QStringLiteral("[irc] send queue over %1 bytes: the server is not reading; closing")
                   .arg(maxQueuedWriteBytes);
        QSslSocket* socket = m_socket;
        socket->disconnect(this);
        socket->abort();
        onDisconnect(QStringLiteral("send queue full"));
        return;
    }
    m_socket->write(bytes);
}

// Throws when not connected. The payloads come from privmsgPayloadsForChannel, which uses the
// current relay prefix budget.
QCoro::Task<> IrcService::sendMessage(QString text)
{
    const auto self = shared_from_this();
    if (m_disposed || m_localDisconnectRequested || !m_socket)
        throw IrcServiceException(QStringLiteral("IRC service is disconnected"));
    // The id is the time in microseconds; two messages within the same one must not share it, or the
    // agent would join their fragments into one.
    m_lastFragmentId = std::max(m_clock->nowMs() * 1000, m_lastFragmentId + 1);
    const QStringList payloads =
        IrcFraming::privmsgPayloadsForChannel(text, m_channel, relayPrefixBytes(), m_lastFragmentId);
    for (const QString& payload : payloads)
        writeLine(QStringLiteral("PRIVMSG %1 :%2").arg(m_channel, payload));
    // A server that stopped reading is cut off on the way (the send queue is full).
    if (!m_socket)
        throw IrcServiceException(QStringLiteral("IRC service is disconnected"));
    // Flushing pushes the payloads out now instead of waiting for the event loop.
    m_socket->flush();
    co_return;
}

// Handlers are detached first, so the socket's own disconnected signal does not run onDisconnect a
// second time. An encrypted, connected socket is closed gracefully after flushing; any other
// socket is aborted. Deletion is deferred, because this may run inside one of the socket's
// signals.
void IrcService::closeSocket()
{
    QSslSocket* socket = m_socket;
    if (!socket)
        return;
    socket->disconnect(this);
    if (socket->isEncrypted() && socket->state() == QAbstractSocket::ConnectedState) {
        socket->flush();
        socket->disconnectFromHost();
    } else {
        socket->abort();
    }
    m_socket.clear();
    socket->deleteLater();
}

// Runs its body only once, through m_disconnectStarted. QUIT is sent only over an established TLS
// session. The assembler is reset, so partial messages are dropped unemitted. If the peer already
// closed, the onDisconnect call below is a logged duplicate.
QCoro::Task<> IrcService::disconnect()
{
    const auto self = shared_from_this();
    if (m_disconnectStarted)
        co_return;
    m_disconnectStarted = true;
    m_localDisconnectRequested = true;
    stopKeepAlive();
    m_assembler->reset();

    qCInfo(lcIrc).noquote()
        << QStringLiteral("[irc] disconnect requested socketPresent=%1 disposed=%2 disconnectHandled=%3")
               .arg(boolText(bool(m_socket)), boolText(m_disposed), boolText(m_disconnectHandled));
    if (m_socket) {
        if (m_socket->isEncrypted())
            writeLine(QStringLiteral("QUIT :bye"));
        closeSocket();
    }
    onDisconnect(QStringLiteral("local disconnect"));
    // A connect still waiting for the handshake learns that it is over.
    if (m_tls == Wait::Pending) {
        m_tls = Wait::Failed;
        m_tlsError = QStringLiteral("IRC service was closed during TLS connect");
        Q_EMIT tlsSettled();
    }
}

// Handles only the first disconnect after each connect, whatever its source: a socket error, a
// peer close, a full queue, an over-long line or a local request. It detaches and releases the
// socket without aborting it, reports the connection as down, and fails a pending registration so
// connect wakes up.
void IrcService::onDisconnect(const QString& reason)
{
    if (m_disconnectHandled) {
        qCDebug(lcIrc).noquote()
            << QStringLiteral("[irc] duplicate disconnect ignored reason=%1").arg(reason);
        return;
    }
    m_disconnectHandled = true;
    stopKeepAlive();
    qCInfo(lcIrc).noquote()
        << QStringLiteral("[irc] disconnected reason=%1 localRequested=%2 connectedFor=%3 sinceRead=%4 "
                          "sinceWrite=%5 lastServer=%6 lastClient=%7")
               .arg(reason, boolText(m_localDisconnectRequested), ageText(m_registeredAtMs),
                    ageText(m_lastReadMs), ageText(m_lastWriteMs),
                    m_lastReceived ? forLog(*m_lastReceived) : QStringLiteral("<none>"),
                    m_lastSent ? forLog(*m_lastSent) : QStringLiteral("<none>"));
    if (m_socket) {
        QSslSocket* socket = m_socket;
        socket->disconnect(this);
        m_socket.clear();
        socket->deleteLater();
    }
    emitConnected(false, reason);
    if (m_registration == Wait::Pending)
        settleRegistration(Wait::Failed, QStringLiteral("IRC connection closed"));
}

// m_disposed is set before disconnect runs, so emitConnected suppresses the final state change.
// Setting m_streamsClosed afterwards stops emissions already queued from being delivered.
QCoro::Task<> IrcService::dispose()
{
    const auto self = shared_from_this();
    if (m_disposed)
        co_return;
    qCInfo(lcIrc).noquote() << QStringLiteral("[irc] dispose requested");
    m_disposed = true;
    co_await disconnect();
    m_streamsClosed = true;
}

QString IrcService::forLog(const QString& line) const
{
    return Log::withNicknameMasked(redact(line), m_nickname);
}

// Gives the time since a moment in milliseconds, or "null" when it never happened.
QString IrcService::ageText(const std::optional<qint64>& ms) const
{
    return ms ? QStringLiteral("%1ms").arg(m_clock->nowMs() - *ms) : QStringLiteral("null");
}

// Suppresses repeats of the last value and anything after dispose. The streams are checked again
// at delivery time, since dispose may run between queueing and delivery.
void IrcService::emitConnected(bool value, const QString& reason)
{
    if (m_disposed || m_streamsClosed || value == m_lastConnectedEmitted)
        return;
    m_lastConnectedEmitted = value;
    qCInfo(lcIrc).noquote()
        << QStringLiteral("[irc] state connected=%1 reason=%2").arg(boolText(value), reason);
    QMetaObject::invokeMethod(
        this,
        [this, value] {
            if (!m_streamsClosed)
                Q_EMIT connectedChanged(value);
        },
        Qt::QueuedConnection);
}

// The id joins the receive time in milliseconds with the sender. The text is capped to the chat's
// message size before it is queued.
void IrcService::emitMessage(const QString& sender, const QString& text)
{
    if (m_disposed || m_streamsClosed)
        return;
    ChatMessage message;
    const QDateTime now = m_clock->now();
    message.id = QStringLiteral("%1_%2").arg(now.toMSecsSinceEpoch()).arg(sender);
    message.sender = sender;
    message.text = ChatText::capped(text); // a server may make a message of any length
    message.timestamp = now.toLocalTime();
    message.isMe = false;
    message.channel = m_channel;
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (!m_streamsClosed)
                Q_EMIT messageReceived(message);
        },
        Qt::QueuedConnection);
}

// Emits on every call, so callers check for a pending registration themselves to avoid overwriting
// an earlier result.
void IrcService::settleRegistration(Wait result, const QString& error)
{
    m_registration = result;
    m_registrationError = error;
    Q_EMIT registrationSettled();
}

// Restarts the interval, so the next PING comes a full keepAliveMs after registration.
void IrcService::startKeepAlive()
{
    m_keepAlive.stop();
    m_keepAlive.start(m_timing.keepAliveMs);
    qCInfo(lcIrc).noquote()
        << QStringLiteral("[irc] keepalive start interval=%1s").arg(m_timing.keepAliveMs / 1000.0);
}

void IrcService::stopKeepAlive()
{
    if (!m_keepAlive.isActive())
        return;
    m_keepAlive.stop();
    qCInfo(lcIrc).noquote() << QStringLiteral("[irc] keepalive stop");
}
