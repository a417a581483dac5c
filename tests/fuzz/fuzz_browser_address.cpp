// What the user types into the browser's address bar, and the host parts it splits off.
#include "fuzz_support.h"
#include "services/browser_address_parser.h"

#include <QUrl>

FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const BrowserAddressParser parser(QUrl(QStringLiteral("https://search.example/search?q=")));
    const QString typed = Fuzz::text(data, size);
    // Every text yields a URL the browser can load.
    const QUrl url = parser.parse(typed);
    FUZZ_CHECK(url.isValid());
    FUZZ_CHECK(!url.scheme().isEmpty());
    (void)parser.searchUrl(typed);
    (void)BrowserAddressParser::looksLikeAddress(typed);
    if (const auto host = BrowserAddressParser::stripPort(typed))
        FUZZ_CHECK(host->size() <= typed.size());
    return 0;
}
