#pragma once

// Shared set-up of the libFuzzer targets: one Qt application object for the whole run, log output
// swallowed (the formatting still runs, only the printing is skipped), and helpers that turn the
// fuzzer's bytes into the inputs the readers take.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <QByteArray>
#include <QCoreApplication>
#include <QString>

namespace Fuzz {

inline void quiet(QtMsgType type, const QMessageLogContext&, const QString&)
{
    // A fatal message is still a crash the fuzzer must see.
    if (type == QtFatalMsg)
        std::abort();
}

// Call from LLVMFuzzerInitialize.
inline void initialise(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::unique_ptr<QCoreApplication> app(new QCoreApplication(*argc, *argv));
    if (qEnvironmentVariableIsEmpty("ZEMBRIO_FUZZ_LOG"))
        qInstallMessageHandler(quiet);
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Text as a reader receives it: the bytes decoded as UTF-8 (invalid sequences become U+FFFD).
inline QString text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QString takeText(FuzzedDataProvider& in, size_t maxBytes = 256)
{
    return QString::fromStdString(in.ConsumeRandomLengthString(maxBytes));
}

inline QByteArray takeBytes(FuzzedDataProvider& in, size_t maxBytes = 256)
{
    return QByteArray::fromStdString(in.ConsumeRandomLengthString(maxBytes));
}

inline QByteArray restBytes(FuzzedDataProvider& in)
{
    return QByteArray::fromStdString(in.ConsumeRemainingBytesAsString());
}

// A failed property of a reader: reported like a crash, so the input is kept as an artifact.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            fprintf(stderr, "FUZZ_CHECK failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);              \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

} // namespace Fuzz

#define FUZZ_INITIALISE                                                                                      \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)                                             \
    {                                                                                                        \
        Fuzz::initialise(argc, argv);                                                                        \
        return 0;                                                                                            \
    }
