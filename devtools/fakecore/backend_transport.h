#pragma once

#include <functional>
#include <optional>
#include <QCborMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

// Carries the client's backend requests (`httpRequest`) to the backend base URL and returns the
// status envelope: 2 big-endian bytes of HTTP status, then the body.
class BackendTransport : public QObject {
    Q_OBJECT
public:
    // The envelope; or neither envelope nor error code when no HTTP reply came (the caller answers
    // null); or an error code/message when the request record itself is unusable.
    struct Outcome {
        std::optional<QByteArray> envelope;
        QString errorCode;
        QString errorMessage;
    };
    using Done = std::function<void(const Outcome&)>;

    static constexpr int defaultTransferTimeoutMs = 30'000;

    BackendTransport(const QUrl& baseUrl, int transferTimeoutMs = defaultTransferTimeoutMs,
                     QObject* parent = nullptr);

    // Plain http is for loopback stand-ins only; anything else must be https.
    static QString checkBaseUrl(const QUrl& url);

    void send(const QCborMap& record, Done done);
    // How long an exchange may stall before it ends with no HTTP reply; for requests sent from now on.
    void setTransferTimeoutMs(int ms) { m_transferTimeoutMs = ms; }

private:
    QUrl m_baseUrl;
    int m_transferTimeoutMs;
    QNetworkAccessManager m_network;
};
