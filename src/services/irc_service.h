#pragma once

#include "base/errors.h"
#include "models/chat_message.h"

#include <memory>
#include <optional>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QTimer>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

class Clock;
class IrcMessageAssembler;
class QSslSocket;

// A failure of the chat connection; the text is the message ("IRC registration timed out", ...) and
// the kind what the chat screen tells the user.
class IrcServiceException : public ZembrioError {
public:
    enum class Kind {
        Other,
        Certificate, // the server's certificate was refused: another CA, another address, expired
        TimedOut,    // no welcome within the limit
        Unreachable, // the connection could not be made, or the server closed it
    };

    explicit IrcServiceException(const QString& message, Kind failureKind = Kind::Other)
        : ZembrioError(message)
        , kind(failureKind)
    {}
    Kind kind;
};

// The waits of a chat connection; tests shorten them.
struct IrcServiceTiming {
    // From the start of the connection to the server's welcome: the TCP connect, the TLS handshake and
    // the registration together, so a server that accepts and then says nothing cannot hold the chat.
    int connectTimeoutMs = 15'000;
    int keepAliveMs = 10'000;
    int flushDelayMs = 120;
    int fragmentLifetimeMs = 120'000;
};

// One chat connection to the user's AI server: IRC over TLS that trusts exactly the AI servers' CA.
// It registers a nickname, joins the channel, sends user messages (plain or in fragments) and turns
// the agent's lines into chat messages. One object per connection attempt; a closed service is never
// reconnected. Held through a shared pointer: each running operation keeps the object alive.
class IrcService : public QObject, public std::enable_shared_from_this<IrcService> {
    Q_OBJECT

public:
    using Timing = IrcServiceTiming;
    static inline const QString caAssetName = QStringLiteral("zembrio-ai-ca.crt");
    // A peer that sends this much without ending a line is cut off.
    static constexpr int maxPendingLineBytes = 64 * 1024;
    // How much of what the server sent is taken in at a time, and how many of its lines are handled
    // before the event loop gets its turn again.
    static constexpr qint64 readBufferBytes = 256 * 1024;
    static constexpr int linesPerTurn = 200;
    // A peer that stops reading while we keep writing (answers to its PINGs, say) is cut off once
    // this much waits to be written, rather than letting the queue grow without end.
    static constexpr qint64 maxQueuedWriteBytes = 4 * 1024 * 1024;

    // Loads the CA asset and returns an unconnected service. Throws IrcServiceException when the
    // asset cannot be loaded or parsed, or when a setting cannot be written into an IRC line.
    static QCoro::Task<std::shared_ptr<IrcService>> create(QString host, int port, QString nickname,
                                                           QString channel);
    // The certificates of a PEM file; throws IrcServiceException when there is none.
    static QList<QSslCertificate> loadTrust(const QString& path);

    IrcService(QString host, int port, QString nickname, QString channel, QList<QSslCertificate> trust,
               const Clock* clock = nullptr, Timing timing = {});
    ~IrcService() override;

    // Opens the TLS connection and registers; completes once the server has welcomed the nickname and
    // the JOIN is sent.
    virtual QCoro::Task<> connect();
    // Sends one user message; completes when its lines are handed to the socket.
    virtual QCoro::Task<> sendMessage(QString text);
    // Ends the connection. Later calls find it done.
    QCoro::Task<> disconnect();
    // Disconnects and closes both streams; nothing is emitted afterwards.
    virtual QCoro::Task<> dispose();

    QString host() const { return m_host; }
    int port() const { return m_port; }
    QString nickname() const { return m_nickname; }
    QString channel() const { return m_channel; }
    bool isDisposed() const { return m_disposed; }
    // The bytes kept for the relayed ":nick!user@host " in front of each line sent.
    int relayPrefixBytes() const;
    // The source the server relays for us, once learned from our JOIN; empty before.
    QString relaySource() const { return m_relaySource; }

    // The line as the log shows it: PRIVMSG texts replaced by "<redacted>", long lines cut.
    static QString redact(const QString& line);
    // A setting that could end or split an IRC line (CR, LF, NUL), or a nickname or channel with a
    // space or comma in it. Empty when usable.
    static QString settingsProblem(const QString& host, int port, const QString& nickname,
                                   const QString& channel);

Q_SIGNALS:
    // The streams: each value goes to the receivers connected when it is delivered (queued).
    void messageReceived(const ChatMessage& message);
    void connectedChanged(bool connected);

    // Internal wake-ups of waiting operations.
    void tlsSettled();
    void registrationSettled();

private:
    enum class Wait { Pending, Done, Failed };

    void onReadyRead();
    void handleLine(const QString& line);
    void writeLine(const QString& line);
    void onDisconnect(const QString& reason);
    void emitConnected(bool value, const QString& reason);
    void emitMessage(const QString& sender, const QString& text);
    void settleRegistration(Wait result, const QString& error = {});
    void startKeepAlive();
    void stopKeepAlive();
    void closeSocket();
    // The line as this connection logs it: redacted, the nickname masked.
    QString forLog(const QString& line) const;
    QString ageText(const std::optional<qint64>& ms) const;

    QString m_host;
    int m_port;
    QString m_nickname;
    QString m_channel;
    QList<QSslCertificate> m_trust;
    const Clock* m_clock;
    Timing m_timing;

    QPointer<QSslSocket> m_socket;
    QByteArray m_receiveBuffer;
    bool m_readScheduled = false;
    Wait m_tls = Wait::Pending;
    QString m_tlsError;
    IrcServiceException::Kind m_tlsFailure = IrcServiceException::Kind::Other;
    Wait m_registration = Wait::Pending;
    QString m_registrationError;
    QTimer m_keepAlive;
    std::unique_ptr<IrcMessageAssembler> m_assembler;
    QString m_relaySource;

    bool m_disposed = false;
    bool m_disconnectHandled = false;
    bool m_localDisconnectRequested = false;
    bool m_disconnectStarted = false;
    bool m_streamsClosed = false;
    bool m_lastConnectedEmitted = false;

    qint64 m_lastFragmentId = 0;
    std::optional<QString> m_lastReceived;
    std::optional<QString> m_lastSent;
    std::optional<qint64> m_registeredAtMs;
    std::optional<qint64> m_lastReadMs;
    std::optional<qint64> m_lastWriteMs;
};
