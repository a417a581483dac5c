// The head of a request to the core stand-in's browser proxy, as any local program may send it.
#include "fuzz_support.h"
#include "proxy_request.h"

#include <QList>

FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const QByteArray head = Fuzz::takeBytes(in, 4096);
    const QByteArray rest = Fuzz::restBytes(in);
    const ProxyRequest request = readProxyRequest(head, rest);
    if (request.refuseStatus != 0) {
        FUZZ_CHECK(request.refuseStatus >= 400 && request.refuseStatus <= 599);
        return 0;
    }
    FUZZ_CHECK(!request.host.isEmpty());
    FUZZ_CHECK(request.firstBytes.endsWith(rest));
    if (request.tunnel) {
        FUZZ_CHECK(request.port > 0);
        FUZZ_CHECK(request.firstBytes == rest);
        return 0;
    }
    // The forwarded head: a request line, headers, one blank line; nothing meant for the proxy.
    const qsizetype end = request.firstBytes.indexOf("\r\n\r\n");
    FUZZ_CHECK(end > 0 && request.firstBytes.size() - rest.size() == end + 4);
    const QList<QByteArray> lines = request.firstBytes.left(end).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(i == lines.size() - 1 || lines[i].endsWith('\r'));
        const QByteArray name = lines[i].left(lines[i].indexOf(':')).trimmed().toLower();
        if (i > 0)
            FUZZ_CHECK(name != "proxy-authorization" && name != "proxy-connection" && name != "keep-alive");
    }
    FUZZ_CHECK(request.firstBytes.left(end + 4).endsWith("Connection: close\r\n\r\n"));
    return 0;
}
