#pragma once

// The head of one request to the browser proxy, read into where to connect and what to send first.
// Only QtCore is used here.

#include <QByteArray>
#include <QString>

struct ProxyRequest {
    int refuseStatus = 0; // non-zero: answer with this status and close
    QByteArray refuseReason;
    QString host;
    quint16 port = 0;
    bool tunnel = false;   // CONNECT: answer "200 Connection Established", then relay bytes both ways
    QByteArray firstBytes; // what goes upstream once connected
};

// `head`: the request line and headers, each ending in CRLF (the blank line not included); `rest`:
// what the client sent after the blank line.
ProxyRequest readProxyRequest(const QByteArray& head, const QByteArray& rest);
