// Chat settings from the AI status reply: readiness, defaults, types, and the nickname from the token.

#include "services/ai_status_exception.h"
#include "services/irc_config_service.h"
#include "services/jwt_claims.h"
#include "support/fake_native_channel.h"
#include "support/jwt_token.h"
#include "support/qcoro_test.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// Parses a JSON literal into an object. Malformed text gives an empty object, which
// parseStatusResponse would treat as a reply with no status.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}
} // namespace

class TestIrcConfigService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows trace the nickname rules. The email's local part is used, or else the sub claim.
    // Characters such as '.', '+' and '-' become '_', and the result is cut to 16 characters.
    // Anything unusable gives the fallback "qimouser".
    void nickFromToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("nick");
        QTest::newRow("local part cleaned")
            << tokenWith("{\"email\":\"Ann.Lee+vpn@example.com\"}") << "Ann_Lee_vpn";
        // A JSON null email counts as missing, so sub is used instead: "user-42" becomes
        // "user_42".
        QTest::newRow("null email, sub") << tokenWith("{\"email\":null,\"sub\":\"user-42\"}") << "user_42";
        // Twenty characters before the '@' keep only their first 16.
        QTest::newRow("cut to 16") << tokenWith("{\"email\":\"abcdefghijklmnopqrst@x.y\"}")
                                   << "abcdefghijklmnop";
        QTest::newRow("no at sign") << tokenWith("{\"sub\":\"plain\"}") << "plain";
        // The emoji is a surrogate pair, so each half becomes its own underscore after the "a".
        QTest::newRow("outside the BMP is two") << tokenWith("{\"sub\":\"a\\ud83d\\ude00\"}") << "a__";
        // A token without dots has no claims piece, so the fallback comes back.
        QTest::newRow("one piece") << "justonepiece"
                                   << "qimouser";
        // Only the first two pieces are needed; the third, dot-separated piece may be missing.
        QTest::newRow("two pieces suffice") << tokenWith("{\"sub\":\"two\"}").section('.', 0, 1) << "two";
        QTest::newRow("not json") << "a.bm90IGpzb24.c"
                                  << "qimouser";
        QTest::newRow("no claims") << tokenWith("{\"iat\":1}") << "qimouser";
        // An email that is present but not a string gives the fallback, even though sub holds
        // usable text.
        QTest::newRow("claim not text") << tokenWith("{\"email\":5,\"sub\":\"x\"}") << "qimouser";
        QTest::newRow("empty local part") << tokenWith("{\"email\":\"@example.com\"}") << "qimouser";
        QTest::newRow("bad base64") << "a.%%%%.c"
                                    << "qimouser";
        QTest::newRow("empty") << ""
                               << "qimouser";
    }
    void nickFromToken()
    {
        QFETCH(QString, token);
        QFETCH(QString, nick);
        QCOMPARE(IrcConfigService::nickFromToken(token), nick);
    }

    // failure holds the expected exception text as the class name plus the message. The config
    // columns are read only when failure is empty.
    void parse_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("failure"); // empty: none
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("nick");
        // Without an irc object the defaults apply: an empty host, port 6697, channel "#openclaw",
        // and the nick taken from the token's sub claim, "tok".
        QTest::newRow("ready without irc") << json("{\"status\":\"ready\"}") << ""
                                           << "" << 6697 << "#openclaw"
                                           << "tok";
        QTest::newRow("full") << json("{\"status\":\"ready\",\"irc\":{\"host\":\"10.1.2.3\",\"port\":7000,"
                                      "\"channel\":\"#c\",\"nickname\":\"n\"}}")
                              << ""
                              << "10.1.2.3" << 7000 << "#c"
                              << "n";
        // A fractional port is truncated: 6697.9 gives 6697.
        QTest::newRow("fractional port") << json("{\"status\":\"ready\",\"irc\":{\"port\":6697.9}}") << ""
                                         << "" << 6697 << "#openclaw"
                                         << "tok";
        // JSON null members fall back to the same defaults as missing ones.
        QTest::newRow("null members are absent")
            << json("{\"status\":\"ready\",\"irc\":{\"host\":null,\"nickname\":null}}") << ""
            << "" << 6697 << "#openclaw"
            << "tok";
        QTest::newRow("provisioning")
            << json("{\"status\":\"provisioning\"}") << "AiStatusException: provisioning"
            << "" << 0 << ""
            << "";
        // A missing status is reported as "error".
        QTest::newRow("no status") << json("{}") << "AiStatusException: error"
                                   << "" << 0 << ""
                                   << "";
        // The status must be exactly "ready". "Ready" is a failure that carries the received text.
        QTest::newRow("capital R") << json("{\"status\":\"Ready\"}") << "AiStatusException: Ready"
                                   << "" << 0 << ""
                                   << "";
        // A member of the wrong JSON type raises FormatException naming that member; it does not
        // fall back to a default.
        QTest::newRow("numeric host")
            << json("{\"status\":\"ready\",\"irc\":{\"host\":5}}") << "FormatException: host is not a text"
            << "" << 0 << ""
            << "";
        QTest::newRow("text port") << json("{\"status\":\"ready\",\"irc\":{\"port\":\"6697\"}}")
                                   << "FormatException: port is not a number"
                                   << "" << 0 << ""
                                   << "";
        QTest::newRow("irc not an object")
            << json("{\"status\":\"ready\",\"irc\":\"x\"}") << "FormatException: irc is not an object"
            << "" << 0 << ""
            << "";
        QTest::newRow("numeric status") << json("{\"status\":1}") << "FormatException: status is not a text"
                                        << "" << 0 << ""
                                        << "";
    }
    void parse()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, failure);
        const QString token = tokenWith("{\"sub\":\"tok\"}");
        // If parsing succeeds when a failure was expected, QVERIFY2 fails and prints the expected
        // text. If an exception comes when none was expected, the comparison with the empty
        // failure text fails.
        try {
            const IrcConfig config = IrcConfigService::parseStatusResponse(reply, token);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QFETCH(QString, host);
            QFETCH(int, port);
            QFETCH(QString, channel);
            QFETCH(QString, nick);
            QCOMPARE(config, (IrcConfig{host, port, channel, nick}));
        } catch (const ZembrioError& e) {
            QCOMPARE(e.toString(), failure);
        }
    }

    // The request carries the bearer header (also for an empty token); 401 is "unauthorized".
    void fetch()
    {
        auto core = std::make_shared<FakeNativeChannel>();
        // Each fetch below consumes the result pushed onto the fake channel just before it.
        IrcConfigService service(HTTPClient(core, 1));
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(401, "{}")));
        try {
            // An empty token still sends the header, as "Bearer " with nothing after it.
            awaitTask(service.fetchConfig(QString()));
            QFAIL("expected a failure");
        } catch (const AiStatusException& e) {
            // The 401 status wins over the body. An "{}" body alone would have given "error", but
            // this gives "unauthorized".
            QCOMPARE(e.status, QStringLiteral("unauthorized"));
        }
        const QCborMap request = core->callsOf(QStringLiteral("httpRequest")).first().args.toMap();
        QCOMPARE(request.value(QStringLiteral("path")).toString(), QStringLiteral("/api/v1/ai/status"));
        QCOMPARE(request.value(QStringLiteral("headers"))
                     .toMap()
                     .value(QStringLiteral("Authorization"))
                     .toString(),
                 QStringLiteral("Bearer "));

        core->pushResult(
            QStringLiteral("httpRequest"),
            QCborValue(envelope(200, "{\"status\":\"ready\",\"irc\":{\"host\":\"h\",\"nickname\":\"n\"}}")));
        QCOMPARE(awaitTask(service.fetchConfig(QStringLiteral("t"))).host, QStringLiteral("h"));

        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(500, "<html>")));
        // A 500 reply whose body is not JSON fails as JsonFormatError, not as a status error.
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, awaitTask(service.fetchConfig(QStringLiteral("t"))));
    }
};

QTEST_GUILESS_MAIN(TestIrcConfigService)
#include "tst_irc_config_service.moc"
