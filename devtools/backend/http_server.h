#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrlQuery>

#include <functional>

// One parsed HTTP/1.1 request.
struct HttpRequest {
    QByteArray method;
    QString path; // percent-decoded path without the query
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QHostAddress peer;

    QByteArray header(const QByteArray& lowerName) const { return headers.value(lowerName); }
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    // Fault injection: hold the reply back, or close the connection without any reply.
    int delayMs = 0;
    bool dropConnection = false;

    static HttpResponse json(int status, const QByteArray& body);
    static HttpResponse error(int status, const QString& code);
};

// A small HTTP/1.1 server: Content-Length bodies only, keep-alive, one request at a time per
// connection, a body limit, optional TLS. Handlers run on the event loop thread.
class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    static constexpr qint64 kMaxBodyBytes = 1024 * 1024;
    static constexpr qint64 kMaxHeaderBytes = 64 * 1024;
    static constexpr int kIdleTimeoutMs = 60000;

    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    ~HttpServer() override;

    void setTls(const QSslCertificate& certificate, const QSslKey& key);
    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const;
    bool tls() const { return !m_certificate.isNull(); }
    void close();

private:
    class Listener;
    class Connection;
    void accept(qintptr descriptor);

    Handler m_handler;
    Listener* m_listener;
    QSslCertificate m_certificate;
    QSslKey m_key;
};
