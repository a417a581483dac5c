/*
 * Tests the framing used on a native channel, where each frame is a 4-byte big-endian body length
 * followed by one CBOR-encoded map. Messages are built with requestMessage, resultMessage or
 * errorMessage and turned into bytes by encodeFrame. The bytes are fed piecewise into a
 * FrameDecoder, whose next() yields Message, NeedMore or Error, and the maps it returns are
 * checked by parseRequest and parseReply. The tests pin the decoder's contract: reassembly across
 * any chunk boundary, a size ceiling checked from the header alone, and a failed state that never
 * clears once a frame is rejected.
 */
#include "platform/native_wire.h"

#include <QCborArray>
#include <QtEndian>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace NativeWire;

namespace {
// Wraps any body in a frame without checking it, so malformed bodies can reach the decoder; for a
// 3-byte body the header bytes are 00 00 00 03.
QByteArray frameOf(const QByteArray& body)
{
    // Uninitialized is fine here because qToBigEndian writes all four bytes before they are read.
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    return frame + body;
}

// Produces a bare length header with no body, for cases the decoder must decide from the declared
// length alone.
QByteArray header(quint32 length)
{
    QByteArray h(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, h.data());
    return h;
}
} // namespace

class TestNativeWire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected name is the channel with '/' turned into '.', followed by the process's real
    // user id.
    void socketNameIsPerChannelAndUser()
    {
#ifdef Q_OS_UNIX
        const QString uid = QString::number(::getuid());
        QCOMPARE(socketNameFor(QStringLiteral("run.qimo.zembrio/vpn")),
                 QStringLiteral("run.qimo.zembrio.vpn.") + uid);
        QCOMPARE(socketNameFor(QStringLiteral("run.qimo.zembrio/push")),
                 QStringLiteral("run.qimo.zembrio.push.") + uid);
#endif
        // This is the only check that runs outside Unix: whatever the name format, no '/' may
        // remain in it.
        QVERIFY(!socketNameFor(QStringLiteral("a/b")).contains(QLatin1Char('/')));
    }

    // The frame must be exactly the header plus the same bytes toCbor() gives for the map, so any
    // extra envelope or padding fails the size comparison.
    void frameIsBigEndianLengthThenCbor()
    {
        // A default-constructed QCborValue is the "no args" input that the last check inspects.
        const QCborMap message = requestMessage(7, QStringLiteral("status"), QCborValue());
        const QByteArray frame = encodeFrame(message);
        const QByteArray body = message.toCborValue().toCbor();
        QCOMPARE(frame.size(), 4 + body.size());
        QCOMPARE(qFromBigEndian<quint32>(frame.constData()), quint32(body.size()));
        QCOMPARE(frame.mid(4), body);
        // "nothing" travels as null, not as CBOR undefined
        QVERIFY(message.value(QStringLiteral("args")).isNull());
    }

    // Frames arriving split at every possible byte, and several in one chunk.
    void decoderReassemblesSplitAndBatchedFrames()
    {
        // A 300-byte payload makes the first frame far longer than most chunk sizes, so its body
        // spans many append() calls.
        QCborMap args;
        args.insert(QStringLiteral("body"), QByteArray(300, 'x'));
        const QByteArray stream = encodeFrame(requestMessage(1, QStringLiteral("httpRequest"), args)) +
                                  encodeFrame(resultMessage(2, QStringLiteral("connected"))) +
                                  encodeFrame(errorMessage(3, QStringLiteral("mac_app_not_installed"), {}));

        // Chunk sizes 1 and 3 cut inside the 4-byte headers, 4, 5 and 64 cut at shifting points in
        // headers and bodies, and the last size delivers all three frames in one append.
        for (int chunk : {1, 3, 4, 5, 64, int(stream.size())}) {
            FrameDecoder decoder;
            QList<QCborMap> messages;
            for (qsizetype at = 0; at < stream.size(); at += chunk) {
                decoder.append(stream.mid(at, chunk));
                QCborMap m;
                FrameDecoder::Status status;
                // Drains every complete frame after each append; the loop has to end on NeedMore
                // and never on Error, because every split of a valid stream is acceptable input.
                while ((status = decoder.next(&m)) == FrameDecoder::Status::Message)
                    messages.append(m);
                QCOMPARE(status, FrameDecoder::Status::NeedMore);
            }
            QCOMPARE(messages.size(), 3);
            const auto request = NativeWire::parseRequest(messages[0]);
            QVERIFY(request);
            QCOMPARE(request->id, 1);
            QCOMPARE(request->args.toMap().value(QStringLiteral("body")).toByteArray(), QByteArray(300, 'x'));
            const auto result = NativeWire::parseReply(messages[1]);
            QVERIFY(result && !result->isError);
            QCOMPARE(result->result.toString(), QStringLiteral("connected"));
            const auto error = NativeWire::parseReply(messages[2]);
            QVERIFY(error && error->isError);
            QCOMPARE(error->id, 3);
            QCOMPARE(error->errorCode, QStringLiteral("mac_app_not_installed"));
            // The empty third argument to errorMessage comes back as an empty message text.
            QCOMPARE(error->errorMessage, QString());
            // After the last frame no bytes may be left in the decoder's buffer, whatever the
            // chunking.
            QCOMPARE(decoder.buffered(), 0);
        }
    }

    // Each row is one stream that must be rejected on the first next() call; rows built with
    // header() carry no body at all.
    void decoderRejectsMalformedStreams_data()
    {
        QTest::addColumn<QByteArray>("stream");
        // One byte over the 16 MiB ceiling, that is 16,777,217.
        QTest::newRow("length over 16 MiB") << header(16 * 1024 * 1024 + 1);
        // The largest length a quint32 header can hold; it has to be rejected from the header
        // alone.
        QTest::newRow("length 4 GiB - 1") << header(0xFFFFFFFFu);
        // An empty body is rejected even though the frame is already complete.
        QTest::newRow("zero length") << header(0);
        QTest::newRow("not CBOR") << frameOf(QByteArray("\xff\xff\xff\xff", 4));
        // Cutting the encoded text to three bytes ends the CBOR item early, inside an otherwise
        // complete frame.
        QTest::newRow("truncated CBOR") << frameOf(QCborValue(QStringLiteral("hello")).toCbor().left(3));
        QTest::newRow("an array, not a map") << frameOf(QCborArray{1, 2}.toCborValue().toCbor());
        QTest::newRow("text, not a map") << frameOf(QCborValue(QStringLiteral("x")).toCbor());
        // A valid map followed by one extra byte in the same frame: the body must be exactly one
        // CBOR item.
        QTest::newRow("trailing bytes")
            << frameOf(QCborMap{{QStringLiteral("id"), 1}}.toCborValue().toCbor() + "\x01");
    }
    void decoderRejectsMalformedStreams()
    {
        QFETCH(QByteArray, stream);
        FrameDecoder decoder;
        decoder.append(stream);
        QCborMap m;
        QString error;
        // The optional second argument receives a description, which must be non-empty for every
        // row.
        QCOMPARE(decoder.next(&m, &error), FrameDecoder::Status::Error);
        QVERIFY(!error.isEmpty());
        // A failed stream stays failed: no resynchronising on garbage.
        decoder.append(encodeFrame(resultMessage(1, 1)));
        QCOMPARE(decoder.next(&m), FrameDecoder::Status::Error);
        QVERIFY(decoder.failed());
    }

    // 64 MiB is declared but no body bytes follow; getting Error rather than NeedMore shows the
    // limit is enforced without waiting for the body.
    void oversizeLengthIsRejectedBeforeItsBodyArrives()
    {
        FrameDecoder decoder;
        decoder.append(header(64 * 1024 * 1024));
        // A null output pointer is passed here, so next() has to accept one.
        QCOMPARE(decoder.next(nullptr), FrameDecoder::Status::Error);
    }

    // Shows that the ceiling is inclusive: a body of exactly maxFrameBytes decodes.
    void frameAtTheLimitIsAccepted()
    {
        // A map holding one byte string sized so that the whole body is exactly the limit.
        QCborMap probe{{QStringLiteral("id"), 1}, {QStringLiteral("result"), QByteArray()}};
        // The overhead is measured with an empty byte string, whose length fits in its initial
        // byte.
        const qsizetype overhead = probe.toCborValue().toCbor().size();
        // the byte-string length header grows from 1 to 5 bytes for large strings
        QCborMap big{{QStringLiteral("id"), 1},
                     {QStringLiteral("result"), QByteArray(maxFrameBytes - overhead - 4, 'a')}};
        const QByteArray frame = encodeFrame(big);
        // With overhead O the string holds maxFrameBytes - O - 4 bytes and its header grows by 4,
        // so the body is O + 4 + (maxFrameBytes - O - 4) = maxFrameBytes.
        QCOMPARE(frame.size() - 4, maxFrameBytes);
        FrameDecoder decoder;
        decoder.append(frame);
        QCOMPARE(decoder.next(nullptr), FrameDecoder::Status::Message);
    }

    // A request needs an integer id and a non-empty text method; args may be a map, null or
    // absent, and nothing else.
    void parseRequest_data()
    {
        QTest::addColumn<QCborMap>("message");
        QTest::addColumn<bool>("valid");
        const QCborMap args{{QStringLiteral("a"), 1}};
        QTest::newRow("map args") << QCborMap{{QStringLiteral("id"), 1},
                                              {QStringLiteral("method"), QStringLiteral("m")},
                                              {QStringLiteral("args"), args}}
                                  << true;
        QTest::newRow("null args") << QCborMap{{QStringLiteral("id"), 1},
                                               {QStringLiteral("method"), QStringLiteral("m")},
                                               {QStringLiteral("args"), QCborValue(QCborValue::Null)}}
                                   << true;
        QTest::newRow("args absent") << QCborMap{{QStringLiteral("id"), 1},
                                                 {QStringLiteral("method"), QStringLiteral("m")}}
                                     << true;
        QTest::newRow("id missing") << QCborMap{{QStringLiteral("method"), QStringLiteral("m")}} << false;
        QTest::newRow("id is text") << QCborMap{{QStringLiteral("id"), QStringLiteral("1")},
                                                {QStringLiteral("method"), QStringLiteral("m")}}
                                    << false;
        QTest::newRow("method missing") << QCborMap{{QStringLiteral("id"), 1}} << false;
        QTest::newRow("method empty")
            << QCborMap{{QStringLiteral("id"), 1}, {QStringLiteral("method"), QString()}} << false;
        QTest::newRow("method not text")
            << QCborMap{{QStringLiteral("id"), 1}, {QStringLiteral("method"), 5}} << false;
        QTest::newRow("args an array") << QCborMap{{QStringLiteral("id"), 1},
                                                   {QStringLiteral("method"), QStringLiteral("m")},
                                                   {QStringLiteral("args"), QCborArray{1}}}
                                       << false;
    }
    void parseRequest()
    {
        QFETCH(QCborMap, message);
        QFETCH(bool, valid);
        const auto request = NativeWire::parseRequest(message);
        QCOMPARE(request.has_value(), valid);
        // Absent args are normalised, so a valid request's args is a map or null and never
        // undefined.
        if (valid)
            QVERIFY(request->args.isMap() || request->args.isNull());
    }

    // A reply needs an id and either a result or an error; an error must be a map with a code,
    // while its message may be null.
    void parseReply_data()
    {
        QTest::addColumn<QCborMap>("message");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("isError");
        const QCborMap err{{QStringLiteral("code"), QStringLiteral("c")},
                           {QStringLiteral("message"), QCborValue(QCborValue::Null)}};
        QTest::newRow("null result") << QCborMap{{QStringLiteral("id"), 1},
                                                 {QStringLiteral("result"), QCborValue(QCborValue::Null)}}
                                     << true << false;
        QTest::newRow("error, null message")
            << QCborMap{{QStringLiteral("id"), 1}, {QStringLiteral("error"), err}} << true << true;
        QTest::newRow("error without code")
            << QCborMap{{QStringLiteral("id"), 1}, {QStringLiteral("error"), QCborMap{}}} << false << false;
        QTest::newRow("error not a map")
            << QCborMap{{QStringLiteral("id"), 1}, {QStringLiteral("error"), QStringLiteral("x")}} << false
            << false;
        QTest::newRow("neither result nor error") << QCborMap{{QStringLiteral("id"), 1}} << false << false;
        QTest::newRow("no id") << QCborMap{{QStringLiteral("result"), 1}} << false << false;
    }
    void parseReply()
    {
        QFETCH(QCborMap, message);
        QFETCH(bool, valid);
        QFETCH(bool, isError);
        const auto reply = NativeWire::parseReply(message);
        QCOMPARE(reply.has_value(), valid);
        if (valid) {
            QCOMPARE(reply->isError, isError);
            if (!isError)
                QVERIFY(reply->result.isNull());
        }
    }
};

// Runs under a QCoreApplication, since nothing tested here needs a GUI.
QTEST_GUILESS_MAIN(TestNativeWire)
#include "tst_native_wire.moc"
