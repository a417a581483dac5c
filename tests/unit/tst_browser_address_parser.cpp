/*
 * Data-driven Qt tests pin down three behaviours: how typed text becomes a URL, how a host is
 * shown, and how a port is split off a host part. BrowserAddressParser is built from a search
 * prefix. parse returns either a web address, with https added when no scheme is typed, or that
 * prefix followed by the percent-encoded input. Empty input gives the start page. AddressDisplay
 * decides between Unicode and Punycode per host. Each *_data slot supplies rows that its
 * same-named slot reads with QFETCH.
 */
#include "services/address_display.h"
#include "services/browser_address_parser.h"

#include <QTest>

class TestBrowserAddressParser : public QObject {
    Q_OBJECT

    const BrowserAddressParser parser{QUrl(QStringLiteral("https://search.example/search?q="))};

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const QString start = QStringLiteral("https://search.example/");
        // The query text passed to this helper is already encoded, so each row spells out the
        // encoding it expects: a space becomes +, a colon %3A, a literal plus %2B.
        auto search = [](const char* q) {
            return QStringLiteral("https://search.example/search?q=") + QLatin1String(q);
        };

        // Empty or whitespace-only input goes to the start page, not to a search for nothing.
        QTest::newRow("empty") << "" << start;
        QTest::newRow("only spaces") << "   \t " << start;
        // No trailing slash is added to a bare host; the expected text keeps exactly what was
        // typed after the added scheme.
        QTest::newRow("host") << "example.com"
                              << "https://example.com";
        QTest::newRow("host, port, path, query") << "example.com:8443/path?x=1"
                                                 << "https://example.com:8443/path?x=1";
        // QUrl lower-cases the scheme and host, but the path keeps its case.
        QTest::newRow("full URL, upper case") << "HTTPS://Example.com/a"
                                              << "https://example.com/a";
        QTest::newRow("http URL kept") << "http://example.com/a#frag"
                                       << "http://example.com/a#frag";
        QTest::newRow("surrounding spaces trimmed") << "  example.com  "
                                                    << "https://example.com";
        QTest::newRow("IPv4") << "192.168.1.1"
                              << "https://192.168.1.1";
        // An octet above 255 stops the text from being an IPv4 address, and it falls through to a
        // search.
        QTest::newRow("IPv4 out of range") << "256.1.1.1" << search("256.1.1.1");
        QTest::newRow("localhost with port") << "localhost:3000"
                                             << "https://localhost:3000";
        // A port counts only when it is unsigned digits from 1 to 65535; otherwise the whole text
        // is searched with its colon encoded, as in example.com%3A70000.
        QTest::newRow("port 0") << "example.com:0" << search("example.com%3A0");
        QTest::newRow("port 70000") << "example.com:70000" << search("example.com%3A70000");
        QTest::newRow("signed port") << "example.com:+80" << search("example.com%3A%2B80");
        // parse still sends a bracketed IPv6 host to search, even though stripPort on its own
        // accepts the brackets.
        QTest::newRow("bracketed IPv6") << "[::1]:8080" << search("%5B%3A%3A1%5D%3A8080");
        // Only http and https are taken as addresses; any other scheme becomes search text.
        QTest::newRow("ftp") << "ftp://example.com" << search("ftp%3A%2F%2Fexample.com");
        QTest::newRow("http without host") << "http://" << search("http%3A%2F%2F");
        QTest::newRow("two words") << "hello world" << search("hello+world");
        // A single label without a dot is searched; the only exception is localhost, and only in
        // lower case.
        QTest::newRow("single label") << "intranet" << search("intranet");
        QTest::newRow("underscore") << "under_score.com" << search("under_score.com");
        QTest::newRow("LOCALHOST is not localhost") << "LOCALHOST" << search("LOCALHOST");
        QTest::newRow("script scheme") << "javascript:alert(1)" << search("javascript%3Aalert%281%29");
        // The plus and ampersand are encoded so they reach the search as characters, while the
        // spaces become + separators.
        QTest::newRow("plus and ampersand kept apart") << "a+b & c" << search("a%2Bb+%26+c");
        QTest::newRow("Persian words")
            << "سلام دنیا" << search("%D8%B3%D9%84%D8%A7%D9%85+%D8%AF%D9%86%DB%8C%D8%A7");
        // Non-ASCII digits are not read as address digits, so a dotted group of them is searched
        // as UTF-8 percent bytes.
        QTest::newRow("Persian digits are not an address")
            << "۱۹۲.۱۶۸.۱.۱" << search("%DB%B1%DB%B9%DB%B2.%DB%B1%DB%B6%DB%B8.%DB%B1.%DB%B1");
    }
    void parse()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // Comparing the FullyEncoded form checks the exact percent escapes, not a decoded
        // equivalent.
        QCOMPARE(parser.parse(input).toString(QUrl::FullyEncoded), expected);
    }

    // How a host is shown: in Unicode when each label keeps to one script, as Punycode otherwise.
    void hostDisplay_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << "example.com"
                               << "example.com";
        // One Cyrillic letter in an otherwise Latin label sends the whole host to ACE.
        QTest::newRow("cyrillic a among latin") << QStringLiteral("\u0430pple.com") << "xn--pple-43d.com";
        // An ACE host whose label would decode to mixed scripts stays in ACE instead of being
        // decoded.
        QTest::newRow("its punycode stays") << "xn--pple-43d.com"
                                            << "xn--pple-43d.com";
        // An ACE label that decodes to a single script is shown in Unicode.
        QTest::newRow("german") << "xn--mnchen-3ya.de" << QStringLiteral("m\u00fcnchen.de");
        QTest::newRow("all cyrillic") << QStringLiteral("\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444")
                                      << QStringLiteral("\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444");
        // The expected value is computed with QUrl::toAce rather than written out.
        QTest::newRow("greek omicron in latin")
            << QStringLiteral("g\u03bfogle.com")
            << QString::fromLatin1(QUrl::toAce(QStringLiteral("g\u03bfogle.com")));
        // Han, Katakana and Latin mixed in one label still count as allowed and stay Unicode.
        QTest::newRow("japanese with latin") << QStringLiteral("\u6771\u4eac\u30bf\u30ef\u30fcabc.jp")
                                             << QStringLiteral("\u6771\u4eac\u30bf\u30ef\u30fcabc.jp");
        // One mixed label is enough to put every label in ACE, including the all-Cyrillic one.
        QTest::newRow("one mixed label of two")
            << QStringLiteral("\u0430pple.\u043f\u0440\u0438\u043c\u0435\u0440")
            << QString::fromLatin1(
                   QUrl::toAce(QStringLiteral("\u0430pple.\u043f\u0440\u0438\u043c\u0435\u0440")));
    }
    void hostDisplay()
    {
        QFETCH(QString, host);
        QFETCH(QString, shown);
        QCOMPARE(AddressDisplay::host(host), shown);
        // text must use the same host rule as host() and leave the path, query and fragment
        // unchanged.
        QCOMPARE(AddressDisplay::text(QUrl(QStringLiteral("https://") + host + QStringLiteral("/a?b=c#d"))),
                 QStringLiteral("https://") + shown + QStringLiteral("/a?b=c#d"));
    }

    void stripPort_data()
    {
        QTest::addColumn<QString>("hostPart");
        QTest::addColumn<bool>("has");
        QTest::addColumn<QString>("host");
        // stripPort returns an empty optional when rejecting; a host part with no colon comes back
        // unchanged.
        QTest::newRow("plain") << "example.com" << true << "example.com";
        QTest::newRow("valid port") << "example.com:65535" << true << "example.com";
        // A trailing colon with no digits is a rejection, not a host without a port.
        QTest::newRow("empty port") << "example.com:" << false << "";
        QTest::newRow("brackets") << "[::1]:8080" << true << "::1";
        QTest::newRow("unclosed bracket") << "[::1" << false << "";
        // The split happens at the last colon, so everything before ":80" stays as the host.
        QTest::newRow("last colon counts") << "a:b:80" << true << "a:b";
    }
    void stripPort()
    {
        QFETCH(QString, hostPart);
        QFETCH(bool, has);
        QFETCH(QString, host);
        const auto result = BrowserAddressParser::stripPort(hostPart);
        // The value is read only when present, since dereferencing an empty optional is undefined.
        QCOMPARE(result.has_value(), has);
        if (has)
            QCOMPARE(*result, host);
    }

    void searchHostComesFromTheBuildSetting()
    {
        // A parser built on a different search host and port derives both the start page and the
        // search from it, so nothing depends on the host used elsewhere.
        const BrowserAddressParser local(QUrl(QStringLiteral("http://127.0.0.1:8787/search?q=")));
        QCOMPARE(local.startPage().toString(), QStringLiteral("http://127.0.0.1:8787/"));
        QCOMPARE(local.parse(QStringLiteral("a b")).toString(),
                 QStringLiteral("http://127.0.0.1:8787/search?q=a+b"));
    }
};

// No GUI application object is created, since parsing and display need none.
QTEST_GUILESS_MAIN(TestBrowserAddressParser)
#include "tst_browser_address_parser.moc"
