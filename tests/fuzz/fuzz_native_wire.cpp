// The native channel's reading side: the frame decoder fed the bytes in arbitrary chunks, the
// request/reply checks of every decoded map, and the metrics map the core reports.
#include "fuzz_support.h"
#include "models/network_metrics.h"
#include "platform/native_wire.h"

FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // One decoder for each input, so bytes buffered for one input can never carry into the next.
    NativeWire::FrameDecoder decoder;
    qsizetype fed = 0;
    // The input is cut into chunks of random length up to 64 bytes, so a frame may be split
    // anywhere; fed counts every byte handed to the decoder.
    while (in.remaining_bytes() > 0) {
        const QByteArray chunk = Fuzz::takeBytes(in, 64);
        fed += chunk.size();
        decoder.append(chunk);
        // Drains every complete frame already buffered before the next chunk is appended.
        for (;;) {
            QCborMap message;
            QString error;
            const auto status = decoder.next(&message, &error);
            // NeedMore means only part of a frame is buffered, so the loop goes back for another
            // chunk.
            if (status == NativeWire::FrameDecoder::Status::NeedMore)
                break;
            if (status == NativeWire::FrameDecoder::Status::Error) {
                FUZZ_CHECK(decoder.failed());
                FUZZ_CHECK(!error.isEmpty());
                // A failed decoder stays failed.
                FUZZ_CHECK(decoder.next(&message) == NativeWire::FrameDecoder::Status::Error);
                return 0;
            }
            // The decoder never holds more bytes than it has been given.
            FUZZ_CHECK(decoder.buffered() <= fed);
            // Only a map that passes the request checks yields a value, and that value written
            // back must pass them again.
            if (const auto request = NativeWire::parseRequest(message)) {
                // A request that passed the checks survives a round trip through the writer.
                const QCborMap again =
                    NativeWire::requestMessage(request->id, request->method, request->args);
                const auto reparsed = NativeWire::parseRequest(again);
                FUZZ_CHECK(reparsed && reparsed->id == request->id && reparsed->method == request->method);
            }
            // Error and result replies are rebuilt by their own writers, so isError must survive
            // the round trip.
            if (const auto reply = NativeWire::parseReply(message)) {
                const QCborMap again = reply->isError ? NativeWire::errorMessage(reply->id, reply->errorCode,
                                                                                 reply->errorMessage)
                                                      : NativeWire::resultMessage(reply->id, reply->result);
                const auto reparsed = NativeWire::parseReply(again);
                FUZZ_CHECK(reparsed && reparsed->id == reply->id && reparsed->isError == reply->isError);
            }
            // The metrics reader gets the whole message and its "result" value; a format exception
            // is an accepted refusal, while any other failure ends the run.
            for (const QCborValue& metrics : {QCborValue(message), message.value(QStringLiteral("result"))}) {
                try {
                    (void)NetworkMetrics::fromPlatform(metrics);
                } catch (const NetworkMetricsFormatException&) {
                }
            }
        }
    }
    return 0;
}
