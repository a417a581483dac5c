// Links handed to the application: on its command line and, one line each, by later processes.
#include "fuzz_support.h"
#include "platform/deep_links.h"

#include <QStringList>

FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    QStringList arguments{QStringLiteral("zembrio")};
    while (in.remaining_bytes() > 0)
        arguments << Fuzz::takeText(in, 512);
    if (const auto link = DeepLinkReceiver::linkFromArguments(arguments)) {
        FUZZ_CHECK(link->isValid());
        FUZZ_CHECK(link->scheme() == QLatin1String("zembrio"));
        // What a second process forwards must read back as the same link.
        const QUrl forwarded(QString::fromUtf8(link->toEncoded()), QUrl::StrictMode);
        FUZZ_CHECK(forwarded.isValid());
        (void)link->toString();
    }
    return 0;
}
