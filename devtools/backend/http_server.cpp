/*
 * A small HTTP/1.x server over Qt sockets, with optional TLS, that passes each parsed request to a
 * single handler function and writes back its reply. Listener hands each new descriptor to
 * HttpServer::accept, which wraps it in a plain or server-side TLS socket and gives it to a
 * Connection owned by the server. The Connection buffers bytes, parses a head and a Content-Length
 * body, and calls the handler. It then answers each pipelined request in turn. A response may ask
 * for a delay, which pauses parsing until it is sent, or for the connection to be dropped.
 * Malformed input gets a 400 and a close, and an idle timer aborts quiet connections.
 */
#include "http_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

HttpResponse HttpResponse::json(int status, const QByteArray& body)
{
    HttpResponse r;
    r.status = status;
    r.body = body;
    return r;
}

// Error bodies are compact JSON, e.g. error(404, "no_account") gives {"error":"no_account"}.
HttpResponse HttpResponse::error(int status, const QString& code)
{
    return json(status,
                QJsonDocument(QJsonObject{{QStringLiteral("error"), code}}).toJson(QJsonDocument::Compact));
}

// Supplies the text after the code in the status line; any unlisted code, e.g. 418, gets the
// generic "Status".
static QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

class HttpServer::Listener : public QTcpServer {
public:
    explicit Listener(HttpServer* owner)
        : QTcpServer(owner)
        , m_owner(owner)
    {}

protected:
    // Each descriptor goes straight to the owner, which builds the socket itself, so QTcpServer's
    // pending-connection queue is never used.
    void incomingConnection(qintptr descriptor) override { m_owner->accept(descriptor); }

private:
    HttpServer* m_owner;
};

// One client connection: reads requests, hands them to the handler and writes the replies in order.
class HttpServer::Connection : public QObject {
public:
    Connection(QTcpSocket* socket, const Handler& handler, QObject* parent)
        : QObject(parent)
        , m_socket(socket)
        , m_handler(handler)
    {
        // The connection becomes the socket's parent, so deleting the connection also deletes the
        // socket.
        socket->setParent(this);
        m_idle.setSingleShot(true);
        m_idle.setInterval(kIdleTimeoutMs);
        // The timer restarts on every read, so only kIdleTimeoutMs without incoming data aborts
        // the socket.
        connect(&m_idle, &QTimer::timeout, this, [this] { m_socket->abort(); });
        connect(socket, &QIODevice::readyRead, this, &Connection::onReadyRead);
        connect(socket, &QAbstractSocket::disconnected, this, &QObject::deleteLater);
        // An error deletes the connection only once the socket is already unconnected; otherwise
        // the disconnected signal does it.
        connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (m_socket->state() == QAbstractSocket::UnconnectedState)
                deleteLater();
        });
        m_idle.start();
    }

private:
    void onReadyRead()
    {
        m_buffer += m_socket->readAll();
        m_idle.start();
        process();
    }

    // Parses as many complete requests as the buffer holds, one at a time: a delayed reply pauses parsing.
    void process()
    {
        while (!m_busy && !m_closing) {
            if (!m_haveHead) {
                // Bytes stay buffered until the blank line ending the head arrives; a head growing
                // past kMaxHeaderBytes without it is rejected.
                const qsizetype end = m_buffer.indexOf("\r\n\r\n");
                if (end < 0) {
                    if (m_buffer.size() > kMaxHeaderBytes)
                        fail("headers_too_large");
                    return;
                }
                if (!parseHead(m_buffer.left(end)))
                    return;
                // Drops the head and its four-byte terminator, leaving any body bytes at the front
                // of the buffer.
                m_buffer.remove(0, end + 4);
                m_haveHead = true;
                // A client that sent Expect: 100-continue waits for this interim reply before
                // sending its body.
                if (m_request.header("expect").toLower() == "100-continue")
                    m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            // Waits for the whole body, which has length 0 without Content-Length. Extra bytes
            // stay for the next pipelined request, e.g. 30 buffered bytes with Content-Length 10
            // leave 20.
            if (m_buffer.size() < m_contentLength)
                return;
            m_request.body = m_buffer.left(m_contentLength);
            m_buffer.remove(0, m_contentLength);
            m_haveHead = false;
            dispatch();
        }
    }

    bool parseHead(const QByteArray& head)
    {
        const QList<QByteArray> lines = head.split('\n');
        // The request line needs exactly three space-separated parts and an HTTP/1.x version, e.g.
        // "GET /api/v1/devices HTTP/1.1".
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
            fail("bad_request");
            return false;
        }
        // The request is reset so no headers or body from an earlier pipelined request carry over.
        m_request = HttpRequest();
        m_request.method = requestLine[0];
        m_request.peer = m_socket->peerAddress();
        const QUrl url(QString::fromLatin1(requestLine[1]));
        // Only targets starting with '/' are accepted, so absolute URLs are rejected.
        if (!url.isValid() || !requestLine[1].startsWith('/')) {
            fail("bad_request");
            return false;
        }
        // The path is percent-decoded, while the query stays encoded for QUrlQuery to split.
        m_request.path = url.path(QUrl::FullyDecoded);
        m_request.query = QUrlQuery(url.query(QUrl::FullyEncoded));
        // Keep-alive defaults by version: HTTP/1.1 stays open and HTTP/1.0 closes, unless a
        // Connection header below overrides it.
        m_keepAlive = requestLine[2] == "HTTP/1.1";
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (line.isEmpty())
                continue;
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                fail("bad_request");
                return false;
            }
            // Header names are lowercased, so header() lookups must use lowercase keys.
            m_request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const QByteArray connection = m_request.header("connection").toLower();
        if (connection == "close")
            m_keepAlive = false;
        else if (connection == "keep-alive")
            m_keepAlive = true;
        // Any Transfer-Encoding is refused because bodies are framed only by Content-Length.
        if (m_request.headers.contains("transfer-encoding")) {
            fail("chunked_not_supported");
            return false;
        }
        m_contentLength = 0;
        if (m_request.headers.contains("content-length")) {
            bool ok = false;
            m_contentLength = m_request.header("content-length").toLongLong(&ok);
            // A non-numeric or negative length, or one above kMaxBodyBytes, is rejected before any
            // body is read.
            if (!ok || m_contentLength < 0) {
                fail("bad_request");
                return false;
            }
            if (m_contentLength > kMaxBodyBytes) {
                fail("body_too_large");
                return false;
            }
        }
        return true;
    }

    void dispatch()
    {
        HttpResponse response;
        try {
            // A handler exception becomes a 500 reply, and the connection stays usable for later
            // requests.
            response = m_handler(m_request);
        } catch (const std::exception& e) {
            qWarning("[backend] handler failed: %s", e.what());
            response = HttpResponse::error(500, QStringLiteral("internal_error"));
        }
        // Dropped connections are logged with status 0.
        qInfo("[backend] %s %s -> %d", m_request.method.constData(), qPrintable(m_request.path),
              response.dropConnection ? 0 : response.status);
        if (response.delayMs <= 0) {
            send(response);
            return;
        }
        // While a delayed reply is pending, m_busy keeps process() from dispatching further
        // requests, so replies stay in request order; the timer resumes parsing of anything that
        // arrived meanwhile.
        m_busy = true;
        QPointer<Connection> self(this);
        QTimer::singleShot(response.delayMs, this, [self, response] {
            if (!self)
                return;
            self->m_busy = false;
            self->send(response);
            self->process();
        });
    }

    void send(const HttpResponse& response)
    {
        // A dropped response writes nothing and aborts the socket, so the client gets no status
        // line at all.
        if (response.dropConnection) {
            m_closing = true;
            m_socket->abort();
            return;
        }
        // Content-Length is the body's byte count, and every reply is sent with Cache-Control:
        // no-store.
        QByteArray out =
            "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) +
            "\r\nContent-Type: " + response.contentType +
            "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
            "\r\nCache-Control: no-store\r\nConnection: " + (m_keepAlive ? "keep-alive" : "close") +
            "\r\n\r\n" + response.body;
        m_socket->write(out);
        // m_closing stops process() from handling any further buffered request after a closing
        // reply.
        if (!m_keepAlive) {
            m_closing = true;
            m_socket->disconnectFromHost();
        }
    }

    // A request that cannot be read: answer 400 and close, since the stream position is lost.
    void fail(const char* code)
    {
        m_keepAlive = false;
        send(HttpResponse::error(400, QString::fromLatin1(code)));
    }

    QTcpSocket* m_socket;
    // This refers to the server's m_handler; it stays valid because the connection is a child of
    // the server and is destroyed with it.
    const Handler& m_handler;
    QByteArray m_buffer;
    HttpRequest m_request;
    qint64 m_contentLength = 0;
    bool m_haveHead = false;
    bool m_keepAlive = true;
    bool m_busy = false;
    bool m_closing = false;
    QTimer m_idle;
};

HttpServer::HttpServer(Handler handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_listener(new Listener(this))
{}

HttpServer::~HttpServer() = default;

void HttpServer::setTls(const QSslCertificate& certificate, const QSslKey& key)
{
    m_certificate = certificate;
    m_key = key;
}

bool HttpServer::listen(const QHostAddress& address, quint16 port, QString* error)
{
    // On failure the error text is written through error, so callers must pass a non-null pointer.
    if (!m_listener->listen(address, port)) {
        *error = m_listener->errorString();
        return false;
    }
    return true;
}

quint16 HttpServer::port() const
{
    return m_listener->serverPort();
}

void HttpServer::close()
{
    m_listener->close();
}

void HttpServer::accept(qintptr descriptor)
{
    QTcpSocket* socket = nullptr;
    // When tls() holds, the socket is a server-side QSslSocket using the certificate and key
    // stored by setTls.
    if (tls()) {
        auto* ssl = new QSslSocket;
        ssl->setLocalCertificate(m_certificate);
        ssl->setPrivateKey(m_key);
        // Client certificates are neither requested nor verified.
        ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket = ssl;
    } else {
        socket = new QTcpSocket;
    }
    // If the descriptor cannot be adopted, the socket is deleted and the connection is silently
    // dropped.
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    new Connection(socket, m_handler, this);
    // The server handshake starts only after the Connection has connected its signal handlers to
    // the socket.
    if (auto* ssl = qobject_cast<QSslSocket*>(socket))
        ssl->startServerEncryption();
}
