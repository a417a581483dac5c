// The tunnel helper's request reader: what it accepts, exactly, and each way a request is refused;
// a request written by the core reads back the same.

#include "tunnel_request.h"

#include <QTest>

// The fixture up is a complete, valid up request. Most refusal rows below change or append just
// one piece of it, so each row fails for the one reason its name gives.
class TestTunnelRequest : public QObject {
    Q_OBJECT

    static inline const QByteArray up = "up server=203.0.113.7 port=443 name=vless.zembrio.test carrier=quic "
                                        "id=0123456789ABCDEF0123456789abcdef probe=api.zembrio.test:443";

private Q_SLOTS:
    void readsAnUpRequest()
    {
        QString error;
        // Both optional fields are appended here, so one parse checks the required and optional
        // fields together; error is passed so any refusal message shows through QVERIFY2.
        const auto request = TunnelRequest::parse(up + " path=/vl-ess_1 limit=2000", &error);
        QVERIFY2(request, qPrintable(error));
        QCOMPARE(request->verb, TunnelRequest::Verb::Up);
        QCOMPARE(request->serverAddress, QStringLiteral("203.0.113.7"));
        QCOMPARE(request->serverPort, quint16(443));
        QCOMPARE(request->serverName, QStringLiteral("vless.zembrio.test"));
        QCOMPARE(request->carrier, QStringLiteral("quic"));
        // The id goes in as 32 hex digits in mixed case and reads back lower-case in the dashed
        // 8-4-4-4-12 form.
        QCOMPARE(request->uuid, QStringLiteral("01234567-89ab-cdef-0123-456789abcdef"));
        QCOMPARE(request->probeHost, QStringLiteral("api.zembrio.test"));
        QCOMPARE(request->probePort, quint16(443));
        QCOMPARE(request->h2Path, QStringLiteral("/vl-ess_1"));
        QCOMPARE(request->speedLimitKbps, 2000);
        // Optional fields default; the core's own line reads back equal.
        const auto plain = TunnelRequest::parse(up, &error);
        QVERIFY(plain);
        // Without path or limit, the path reads as "/" and the limit as 0.
        QCOMPARE(plain->h2Path, QStringLiteral("/"));
        QCOMPARE(plain->speedLimitKbps, 0);
        // The line from toLine ends in a newline. It is chopped off before parsing again, and the
        // result must compare equal to the first request.
        QByteArray line = request->toLine();
        QVERIFY(line.endsWith('\n'));
        line.chop(1);
        QCOMPARE(*TunnelRequest::parse(line, &error), *request);
    }

    void readsBareVerbs()
    {
        QString error;
        // down and status stand alone; the refusal rows show that status with any field, or even a
        // trailing space, is refused.
        QCOMPARE(TunnelRequest::parse("down", &error)->verb, TunnelRequest::Verb::Down);
        QCOMPARE(TunnelRequest::parse("status", &error)->verb, TunnelRequest::Verb::Status);
        // The server may be a bare IPv6 address, but an IPv6 probe host must be bracketed before
        // its port; the unbracketed row below is refused.
        QVERIFY(TunnelRequest::parse("up server=2001:db8::7 port=1 name=a carrier=http2 "
                                     "id=0123456789abcdef0123456789abcdef probe=[2001:db8::8]:80",
                                     &error));
    }

    void refuses_data()
    {
        // Each row is one line that parse must refuse.
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unknown verb") << QByteArray("restart");
        QTest::newRow("verb in capitals") << QByteArray("STATUS");
        QTest::newRow("status with a field") << QByteArray("status all=1");
        QTest::newRow("trailing space") << QByteArray("status ");
        QTest::newRow("two spaces") << QByteArray(up).replace(" port", "  port");
        QTest::newRow("tab") << QByteArray(up).replace(" port", "\tport");
        QTest::newRow("host name for the server") << QByteArray(up).replace("203.0.113.7", "vless.example");
        // The server must be an IP address in its usual written form. A leading zero in an octet,
        // a single decimal number, the any address and a multicast address are each refused.
        QTest::newRow("address not in its usual form")
            << QByteArray(up).replace("203.0.113.7", "203.0.113.007");
        QTest::newRow("address in one number") << QByteArray(up).replace("203.0.113.7", "3405803783");
        QTest::newRow("any address") << QByteArray(up).replace("203.0.113.7", "0.0.0.0");
        QTest::newRow("multicast") << QByteArray(up).replace("203.0.113.7", "224.0.0.1");
        // Ports must lie in 1..65535 and be written in plain decimal, with no sign and no leading
        // zero.
        QTest::newRow("port 0") << QByteArray(up).replace("port=443", "port=0");
        QTest::newRow("port too big") << QByteArray(up).replace("port=443", "port=65536");
        QTest::newRow("port with a sign") << QByteArray(up).replace("port=443", "port=+443");
        QTest::newRow("port with a leading zero") << QByteArray(up).replace("port=443", "port=0443");
        // A server name holding a slash or semicolon, or beginning with a dash, is refused.
        QTest::newRow("name with a slash") << QByteArray(up).replace("name=vless", "name=/etc/vless");
        QTest::newRow("name with a semicolon") << QByteArray(up).replace("name=vless", "name=a;b");
        QTest::newRow("name starting with a dash") << QByteArray(up).replace("name=vless", "name=-vless");
        QTest::newRow("carrier tcp") << QByteArray(up).replace("carrier=quic", "carrier=tcp");
        // Replacing "id=0123" with "id=" leaves 28 of the 32 hex digits.
        QTest::newRow("id too short") << QByteArray(up).replace("id=0123", "id=");
        QTest::newRow("id dashed") << QByteArray(up).replace("id=01234567", "id=01234567-");
        QTest::newRow("id not hex") << QByteArray(up).replace("id=0", "id=g");
        QTest::newRow("probe without port") << QByteArray(up).replace(":443", "");
        QTest::newRow("probe IPv6 unbracketed")
            << QByteArray(up).replace("api.zembrio.test:443", "2001:db8::1:443");
        QTest::newRow("relative path") << up + " path=x";
        QTest::newRow("path going up with spaces") << up + " path=/a%20b";
        // Here the path holds "/" plus 200 letters; the "too long" row below instead makes the
        // whole line long with 600 letters.
        QTest::newRow("path too long") << up + " path=/" + QByteArray(200, 'a');
        QTest::newRow("negative limit") << up + " limit=-1";
        // The limit must be a whole number from 0 up; -1, 10000001 and a word are each refused.
        QTest::newRow("limit too high") << up + " limit=10000001";
        QTest::newRow("limit not a number") << up + " limit=fast";
        // carrier already appears in up, so a second carrier is refused even with a valid value.
        QTest::newRow("field twice") << up + " carrier=http2";
        QTest::newRow("unknown field") << up + " config=/etc/zembrio.json";
        QTest::newRow("upper-case key") << up + " LIMIT=1";
        QTest::newRow("field without value") << up + " limit=";
        QTest::newRow("field without key") << up + " =1";
        QTest::newRow("missing server") << QByteArray(up).replace("server=203.0.113.7 ", "");
        QTest::newRow("missing probe") << QByteArray(up).replace(" probe=api.zembrio.test:443", "");
        QTest::newRow("non-ASCII byte") << QByteArray(up).replace("vless", "vl\xc3\xa9ss");
        // The explicit length of 5 keeps the NUL byte inside the QByteArray instead of ending the
        // literal there.
        QTest::newRow("NUL byte") << QByteArray(up).replace("vless", QByteArray("vl\0ss", 5));
        QTest::newRow("too long") << QByteArray(up + " path=/" + QByteArray(600, 'a'));
        // One verb and 17 fields, each well formed on its own.
        QTest::newRow("too many fields")
            << QByteArray("up a=1 b=1 c=1 d=1 e=1 f=1 g=1 h=1 i=1 j=1 k=1 l=1 m=1 n=1 o=1 p=1 q=1");
    }

    void refuses()
    {
        QFETCH(QByteArray, line);
        QString error;
        const auto request = TunnelRequest::parse(line, &error);
        // If parse wrongly accepts a row, the accepted request's toLine becomes the failure
        // message, showing what parse read.
        QVERIFY2(!request, request ? request->toLine().constData() : "");
        // Every refusal must also fill in a non-empty error.
        QVERIFY(!error.isEmpty());
    }

    void readsReplies()
    {
        // An ok reply carries key=value fields; the down field lands in downlink.
        const auto ok = TunnelReply::parse("ok state=up up=10 down=20 latency=3 probes=2 limit=2000");
        QVERIFY(ok && ok->ok);
        QCOMPARE(ok->state, QStringLiteral("up"));
        QCOMPARE(ok->downlink, 20);
        QCOMPARE(ok->speedLimitKbps, 2000);
        // An error reply is the word error, a code, then a message that runs to the end of the
        // line with its spaces kept.
        const auto error = TunnelReply::parse("error tls_error the server's certificate was not accepted");
        QVERIFY(error && !error->ok);
        QCOMPARE(error->code, QStringLiteral("tls_error"));
        QCOMPARE(error->message, QStringLiteral("the server's certificate was not accepted"));
        // A line starting with neither ok nor error is refused, and so is an ok line carrying only
        // up=.
        QVERIFY(!TunnelReply::parse("HTTP/1.1 200 OK"));
        QVERIFY(!TunnelReply::parse("ok up=1"));
        // The error reply's own line, with its newline chopped, reads back the same message.
        QByteArray line = error->toLine();
        line.chop(1);
        QCOMPARE(TunnelReply::parse(line)->message, error->message);
    }
};

QTEST_GUILESS_MAIN(TestTunnelRequest)
#include "tst_tunnel_request.moc"
