/*
 * Launches the core binary named by ZEMBRIO_CORE as a child process, blocks until its standard
 * output reports it is listening, and later stops it by SIGTERM or by kill; the destructor kills
 * it if it is still running. MiniHttpServer listens on a free localhost port and buffers each
 * connection until the header block and the declared body have arrived. It then appends the
 * request to requests, asks the handler for a response, and writes that response after its delay
 * before closing. The test suites create the server first and pass its url() to CoreProcess::start
 * as the backend.
 */
#pragma once

// Helpers for the suites that run the real zembrio-core process: start it under a unique channel
// prefix and wait for its ready line, and a tiny scriptable HTTP backend on a free port.

#include <functional>
#include <QDeadlineTimer>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

class CoreProcess {
public:
    // The default prefix adds a fresh 32-hex-digit UUID, so each core gets socket names that no
    // other test uses.
    explicit CoreProcess(QString prefix = QStringLiteral("zt.") + QUuid::createUuid().toString(QUuid::Id128))
        : m_prefix(std::move(prefix))
    {
        // Standard error is kept apart, so start() reads lines only from standard output and shows
        // standard error only when it fails.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setReadChannel(QProcess::StandardOutput);
    }
    // Killing on destruction keeps a test that returns early from leaving a core running.
    ~CoreProcess() { kill(); }

    static QString binary() { return qEnvironmentVariable("ZEMBRIO_CORE"); }

    // Starts the core and waits (bounded) for its "core listening" line. Empty text on success.
    QString start(const QString& backendUrl, const QStringList& extraArgs = {}, int deadlineMs = 10'000)
    {
        if (binary().isEmpty())
            return QStringLiteral("ZEMBRIO_CORE is not set");
        m_process.start(binary(), QStringList{QStringLiteral("--channel-prefix"), m_prefix,
                                              QStringLiteral("--backend"), backendUrl} +
                                      extraArgs);
        QDeadlineTimer deadline(deadlineMs);
        QByteArray out;
        // Lines other than the ready line are kept for the error text. Once the process has exited
        // the loop stops; otherwise it waits for more output for the remaining time, but at least
        // 1 ms.
        while (!deadline.hasExpired()) {
            if (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine();
                if (line.startsWith("core listening on"))
                    return {};
                out += line;
                continue;
            }
            if (m_process.state() == QProcess::NotRunning)
                break;
            m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        }
        // Reached on time-out or early exit. The message carries the collected output and
        // everything written to standard error.
        return QStringLiteral("core did not get ready: %1 %2")
            .arg(QString::fromUtf8(out), QString::fromUtf8(m_process.readAllStandardError()));
    }

    QString vpnChannel() const { return m_prefix + QStringLiteral("/vpn"); }
    QString pushChannel() const { return m_prefix + QStringLiteral("/push"); }
    QString prefix() const { return m_prefix; }
    QProcess& process() { return m_process; }

    // SIGTERM; yields the exit code, or -1 when the core did not stop in time.
    int terminate(int deadlineMs = 5'000)
    {
#ifdef Q_OS_UNIX
        ::kill(pid_t(m_process.processId()), SIGTERM);
#else
        m_process.terminate();
#endif
        // A time-out and a crash both give -1, so 0 means the core shut down by itself with exit
        // code 0.
        if (!m_process.waitForFinished(deadlineMs))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // Does nothing once the process has stopped; otherwise waits up to 5 s for it to finish.
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5'000);
        }
    }

private:
    QString m_prefix;
    QProcess m_process;
};

// An HTTP/1.1 server for tests: one request per connection, answered by a handler, optionally
// after a delay. Records each request.
class MiniHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target;                     // as on the request line
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
    };
    // The defaults answer 200 with an empty body and no delay.
    struct Response {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
    };
    using Handler = std::function<Response(const Request&)>;

    explicit MiniHttpServer(Handler handler)
        : m_handler(std::move(handler))
    {
        // Drains every pending connection, because one signal can stand for several.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return m_server.serverPort(); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    // Requests are appended in the order they finished arriving, before the handler runs.
    QList<Request> requests;

private:
    void serve(QTcpSocket* socket)
    {
        socket->setParent(this);
        // The buffer is shared with the lambda, so it keeps its contents across readyRead calls
        // for the life of the connection.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request request;
            // Splitting on '\n' leaves a trailing '\r' on each line, which trimmed() removes. The
            // first line is the request line: method, target and version.
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.first().trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            // Lines without a colon, or starting with one, are skipped. A repeated header name
            // keeps its last value, since QHash::insert replaces.
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                           lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            // Waits for the whole body. For example, with the blank line at offset 100 and
            // Content-Length 7, the body starts at 104 and 111 bytes are needed.
            if (buffer->size() < end + 4 + length)
                return;
            request.body = buffer->mid(end + 4, length);
            // Removes this server's handlers from the socket, so later bytes are not parsed as a
            // second request. The deleteLater connection, whose receiver is the socket, stays.
            socket->disconnect(this);
            requests.append(request);
            const Response response = m_handler(request);
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) +
                             " X\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                             "\r\nConnection: close\r\n\r\n" + response.body;
            // A delay of 0 still defers the write to the event loop. With the socket as context, a
            // socket that is already deleted cancels the send.
            QTimer::singleShot(response.delayMs, socket, [socket, out] {
                socket->write(out);
                socket->disconnectFromHost();
            });
        });
    }

    Handler m_handler;
    QTcpServer m_server;
};
