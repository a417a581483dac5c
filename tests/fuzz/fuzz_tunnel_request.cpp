// The tunnel helper's request reader, as any member of the VPN users' group may write to it (the
// whole input is one request line). Whatever it accepts is what the privileged helper builds from:
// every field within its bounds, and the request written again reads back the same.
#include "fuzz_support.h"
#include "tunnel_request.h"

#include <QHostAddress>

FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray line(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 4096)));
    QString error;
    const auto request = TunnelRequest::parse(line, &error);
    if (!request) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(line.size() <= TunnelRequest::maxLineBytes);
    if (request->verb == TunnelRequest::Verb::Up) {
        const QHostAddress server(request->serverAddress);
        FUZZ_CHECK(!server.isNull() && server.toString() == request->serverAddress);
        FUZZ_CHECK(request->serverPort > 0 && request->probePort > 0);
        FUZZ_CHECK(request->carrier == QLatin1String("http2") || request->carrier == QLatin1String("quic"));
        FUZZ_CHECK(request->uuid.size() == 36 && request->uuid == request->uuid.toLower());
        FUZZ_CHECK(request->speedLimitKbps >= 0 &&
                   request->speedLimitKbps <= TunnelRequest::maxSpeedLimitKbps);
        FUZZ_CHECK(isPlainHostName(request->serverName));
        FUZZ_CHECK(request->h2Path.startsWith(QLatin1Char('/')) && request->h2Path.size() <= 128);
        for (const QString& field : {request->serverName, request->h2Path, request->probeHost})
            for (QChar c : field)
                FUZZ_CHECK(c.unicode() > 0x20 && c.unicode() < 0x7f && c != QLatin1Char(';') &&
                           c != QLatin1Char('\\'));
    }
    QByteArray again = request->toLine();
    FUZZ_CHECK(again.endsWith('\n') && again.count('\n') == 1);
    again.chop(1);
    const auto reread = TunnelRequest::parse(again, &error);
    FUZZ_CHECK(reread && *reread == *request);
    return 0;
}
