// The AI server's life cycle at the backend: reading status replies, reserving, deleting and restarting,
// the week of the usage query and the usage built from its reply.

#include "services/ai_service.h"
#include "services/app_state.h"
#include "services/jwt_claims.h"
#include "support/fake_clock.h"
#include "support/fake_native_channel.h"
#include "support/qcoro_test.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

namespace {
// Parses the text into a JSON object; invalid JSON or a non-object yields an empty object, as
// QJsonDocument behaves.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}
} // namespace

class TestAiService : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeNativeChannel> core;

    // The clock is optional; only the usage query needs one to pick its week.
    AiService service(const Clock* clock = nullptr) { return AiService(HTTPClient(core, 1), clock); }
    // The request record of the latest httpRequest call, whose members include method, path,
    // headers and body.
    QCborMap lastRecord() const { return core->callsOf(QStringLiteral("httpRequest")).last().args.toMap(); }

private Q_SLOTS:
    void init()
    {
        core = std::make_shared<FakeNativeChannel>();
        AppState::instance().reset();
        // A plain token, so the Authorization header can be compared exactly.
        AppState::instance().authToken = QStringLiteral("tok");
    }

    // created_at is read as whole seconds and kept as milliseconds, so 5 becomes 5000 and 12.9
    // becomes 12000; zero, negative and text values give no time. The status text must match
    // exactly, so an absent, capitalised or unknown status reads as error.
    void parseStatus_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<AiBackendStatus>("status");
        QTest::addColumn<qint64>("createdAtMs"); // -1: none
        QTest::addColumn<QString>("ip");         // "-": none
        QTest::addColumn<QString>("token");      // "-": none
        QTest::newRow("provisioning since")
            << QByteArray(R"({"status":"provisioning","created_at":1709856000})")
            << AiBackendStatus::provisioning << Q_INT64_C(1709856000000) << "-"
            << "-";
        // Extra members such as irc are accepted when their types are right.
        QTest::newRow("ready in full")
            << QByteArray(R"({"status":"ready","created_at":5,"public_ipv4":"10.0.0.7",)"
                          R"("gateway_admin_token":"g","irc":{"host":"h","port":6697}})")
            << AiBackendStatus::ready << Q_INT64_C(5000) << "10.0.0.7"
            << "g";
        QTest::newRow("missing") << QByteArray(R"({"status":"missing"})") << AiBackendStatus::missing
                                 << Q_INT64_C(-1) << "-"
                                 << "-";
        QTest::newRow("fraction truncated") << QByteArray(R"({"status":"ready","created_at":12.9})")
                                            << AiBackendStatus::ready << Q_INT64_C(12000) << "-"
                                            << "-";
        QTest::newRow("created_at 0") << QByteArray(R"({"status":"provisioning","created_at":0})")
                                      << AiBackendStatus::provisioning << Q_INT64_C(-1) << "-"
                                      << "-";
        QTest::newRow("created_at negative") << QByteArray(R"({"status":"provisioning","created_at":-4})")
                                             << AiBackendStatus::provisioning << Q_INT64_C(-1) << "-"
                                             << "-";
        QTest::newRow("created_at text")
            << QByteArray(R"({"status":"provisioning","created_at":"1709856000"})")
            << AiBackendStatus::provisioning << Q_INT64_C(-1) << "-"
            << "-";
        QTest::newRow("no status") << QByteArray(R"({})") << AiBackendStatus::error << Q_INT64_C(-1) << "-"
                                   << "-";
        QTest::newRow("capital R") << QByteArray(R"({"status":"Ready"})") << AiBackendStatus::error
                                   << Q_INT64_C(-1) << "-"
                                   << "-";
        QTest::newRow("unknown text")
            << QByteArray(R"({"status":"booting"})") << AiBackendStatus::error << Q_INT64_C(-1) << "-"
            << "-";
    }
    void parseStatus()
    {
        QFETCH(QByteArray, body);
        QFETCH(AiBackendStatus, status);
        QFETCH(qint64, createdAtMs);
        QFETCH(QString, ip);
        QFETCH(QString, token);
        const AiStatus parsed = AiService::parseStatus(body);
        QCOMPARE(parsed.status, status);
        // No time maps to -1, so the optional and the column compare directly.
        QCOMPARE(parsed.createdAt ? parsed.createdAt->toMSecsSinceEpoch() : -1, createdAtMs);
        // Parsed times are in UTC.
        if (parsed.createdAt)
            QCOMPARE(parsed.createdAt->timeSpec(), Qt::UTC);
        QCOMPARE(parsed.publicIpv4.value_or(QStringLiteral("-")), ip);
        QCOMPARE(parsed.gatewayAdminToken.value_or(QStringLiteral("-")), token);
    }

    // Members of the wrong type make the whole reply unreadable; getStatus then reports `error`.
    void unreadableStatus_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("irc is a text") << 200 << QByteArray(R"({"status":"ready","irc":"x"})");
        QTest::newRow("irc port a fraction")
            << 200 << QByteArray(R"({"status":"ready","irc":{"port":66.5}})");
        QTest::newRow("irc host a number") << 200 << QByteArray(R"({"status":"ready","irc":{"host":1}})");
        QTest::newRow("status a number") << 200 << QByteArray(R"({"status":1})");
        QTest::newRow("address a number") << 200 << QByteArray(R"({"status":"ready","public_ipv4":7})");
        QTest::newRow("token an object")
            << 200 << QByteArray(R"({"status":"ready","gateway_admin_token":{}})");
        QTest::newRow("not an object") << 200 << QByteArray(R"(["ready"])");
        QTest::newRow("not json") << 200 << QByteArray("<html>");
        // A 401 reply is not parsed, even when its body would read as ready.
        QTest::newRow("401 is not read") << 401 << QByteArray(R"({"status":"ready"})");
    }
    void unreadableStatus()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, body);
        // The fake channel answers the status request with this code and body.
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(code, body)));
        const AiStatus status = awaitTask(service().getStatus());
        QCOMPARE(status.status, AiBackendStatus::error);
        // An unreadable reply keeps none of its members, not even the gateway token.
        QVERIFY(!status.gatewayAdminToken);
    }

    // Any status code is read as a reply; only 401 and 403 are refusals for a reservation.
    void createDroplet_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<AiBackendStatus>("status");
        QTest::newRow("provisioning") << 200 << AiBackendStatus::provisioning;
        // A 409 with a status body still yields that status.
        QTest::newRow("answer with 409") << 409 << AiBackendStatus::provisioning;
        // 403 and 401 give error whatever the body says.
        QTest::newRow("403") << 403 << AiBackendStatus::error;
        QTest::newRow("401") << 401 << AiBackendStatus::error;
    }
    void createDroplet()
    {
        QFETCH(int, code);
        QFETCH(AiBackendStatus, status);
        core->pushResult(QStringLiteral("httpRequest"),
                         QCborValue(envelope(code, R"({"status":"provisioning","created_at":100})")));
        QCOMPARE(awaitTask(service().createDroplet()).status, status);
        QCOMPARE(lastRecord().value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        QCOMPARE(lastRecord().value(QStringLiteral("path")).toString(), AiService::createPath);
    }

    void transportFailureIsError()
    {
        // The transport itself fails; each call must turn this into an error result rather than an
        // exception.
        core->setError(QStringLiteral("httpRequest"),
                       NativeChannelError(NativeChannelError::Kind::MissingImplementation));
        QCOMPARE(awaitTask(service().getStatus()).status, AiBackendStatus::error);
        QCOMPARE(awaitTask(service().createDroplet()).status, AiBackendStatus::error);
        // Usage comes back as an empty optional rather than throwing.
        QVERIFY(!awaitTask(service().getWeeklyUsage()));
    }

    void headers()
    {
        core->setResult(QStringLiteral("httpRequest"), QCborValue(envelope(200, R"({"status":"missing"})")));
        awaitTask(service().getStatus());
        QCOMPARE(lastRecord()
                     .value(QStringLiteral("headers"))
                     .toMap()
                     .value(QStringLiteral("Authorization"))
                     .toString(),
                 QStringLiteral("Bearer tok"));
        // With no token, the record carries no headers member at all.
        AppState::instance().authToken = QString();
        awaitTask(service().getStatus());
        QVERIFY(!lastRecord().contains(QStringLiteral("headers")));
    }

    // Without an expected failure the call must not throw; with one, the error text must begin
    // with it.
    void deleteAndRestart_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // empty: done
        QTest::newRow("delete 200") << false << 200 << QByteArray("{}") << "";
        // Restart accepts 200 with an empty body, but 204 fails with restart_failed even when the
        // body is an empty object.
        QTest::newRow("restart 200") << true << 200 << QByteArray() << "";
        QTest::newRow("restart 204") << true << 204 << QByteArray() << "Exception: restart_failed";
        QTest::newRow("restart 204 empty object")
            << true << 204 << QByteArray("{}") << "Exception: restart_failed";
        // 401 maps to unauthorized whatever error the body names.
        QTest::newRow("delete 401") << false << 401 << QByteArray(R"({"error":"x"})")
                                    << "Exception: unauthorized";
        // A string error member becomes the code; a null error or a non-object body falls back to
        // delete_failed; a numeric error becomes its text; a body that is not JSON throws
        // FormatException.
        QTest::newRow("delete 404 code")
            << false << 404 << QByteArray(R"({"error":"no_ai_server"})") << "Exception: no_ai_server";
        QTest::newRow("restart 409 code")
            << true << 409 << QByteArray(R"({"error":"not_ready"})") << "Exception: not_ready";
        QTest::newRow("delete null error")
            << false << 500 << QByteArray(R"({"error":null})") << "Exception: delete_failed";
        QTest::newRow("delete array body") << false << 500 << QByteArray("[1]") << "Exception: delete_failed";
        QTest::newRow("numeric error") << true << 500 << QByteArray(R"({"error":42})") << "Exception: 42";
        QTest::newRow("not json") << false << 502 << QByteArray("Bad gateway") << "FormatException";
    }
    void deleteAndRestart()
    {
        QFETCH(bool, restart);
        QFETCH(int, code);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(code, body)));
        AiService s = service();
        QString error;
        try {
            awaitTask(restart ? s.restartDroplet() : s.deleteDroplet());
        } catch (const std::exception& e) {
            error = errorText(e);
        }
        // A prefix match, so the error text may carry more after the expected start.
        QVERIFY2(failure.isEmpty() ? error.isEmpty() : error.startsWith(failure), qPrintable(error));
        QCOMPARE(lastRecord().value(QStringLiteral("path")).toString(),
                 restart ? AiService::restartPath : AiService::deletePath);
    }

    // The Monday-based UTC week, whatever the zone of the clock's time.
    void currentWeek_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // A Sunday 23:30 UTC and the following Monday midnight, each shown at four offsets; the
        // week depends only on the UTC instant, so even at +14 h, where that Sunday is already
        // Monday, it belongs to the week that began six days before.
        const QDateTime sunday(QDate(2024, 3, 10), QTime(23, 30), QTimeZone::utc());
        const QDateTime monday(QDate(2024, 3, 11), QTime(0, 0), QTimeZone::utc());
        for (int offsetHours : {0, 14, -10, 5}) {
            // QTimeZone built from an offset in seconds.
            const QTimeZone zone(offsetHours * 3600);
            QTest::addRow("Sunday 23:30 UTC at %+d h", offsetHours) << sunday.toTimeZone(zone) << "2024-03-04"
                                                                    << "2024-03-11";
            // Monday midnight UTC starts a new week, and the end is the Monday after.
            QTest::addRow("Monday 00:00 UTC at %+d h", offsetHours) << monday.toTimeZone(zone) << "2024-03-11"
                                                                    << "2024-03-18";
        }
        // A week that starts in the previous year.
        QTest::newRow("across the year")
            << QDateTime(QDate(2025, 1, 1), QTime(12, 0), QTimeZone::utc()) << "2024-12-30"
            << "2025-01-06";
        // Years below 1000 are padded to four digits.
        QTest::newRow("year padded") << QDateTime(QDate(999, 6, 15), QTime(12, 0), QTimeZone::utc())
                                     << "0999-06-10"
                                     << "0999-06-17";
    }
    void currentWeek()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const auto week = AiService::currentWeek(now);
        QCOMPARE(week.first, start);
        QCOMPARE(week.second, end);
    }

    void usageQuery()
    {
        // The clock sits at Sunday 23:30 UTC, so the query asks for the week that began on the
        // previous Monday.
        FakeClock clock(QDateTime(QDate(2024, 3, 10), QTime(23, 30), QTimeZone::utc()).toMSecsSinceEpoch());
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(200, R"({"buckets":[]})")));
        // An empty bucket list still yields a usage.
        QVERIFY(awaitTask(service(&clock).getWeeklyUsage()));
        QCOMPARE(lastRecord().value(QStringLiteral("path")).toString(),
                 QStringLiteral("/api/v1/ai/usage/weekly?start=2024-03-04&end=2024-03-11"));
    }

    void usage_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<double>("limit");
        QTest::addColumn<double>("cost");
        QTest::addColumn<qint64>("requests");
        QTest::addColumn<double>("fraction");
        // An empty reply gives plan pro with a limit of 5.
        QTest::newRow("empty") << json("{}") << "pro" << 5.0 << 0.0 << Q_INT64_C(0) << 0.0;
        // A bucket's MAX reads as max with a limit of 25, and 5 of 25 gives 0.2.
        QTest::newRow("bucket MAX") << json(R"({"buckets":[{"cost":5,"request_count":3,"user_plan":"MAX"}]})")
                                    << "max" << 25.0 << 5.0 << Q_INT64_C(3) << 0.2;
        // Only the first bucket's plan counts, so the row expects pro although a later bucket says
        // max.
        QTest::newRow("first bucket plan wins")
            << json(R"({"buckets":[{"user_plan":"basic"},{"user_plan":"Pro"},{"user_plan":"max"}]})") << "pro"
            << 5.0 << 0.0 << Q_INT64_C(0) << 0.0;
        // A top-level plan takes precedence over the buckets' plans.
        QTest::newRow("top-level plan over buckets")
            << json(R"({"user_plan":"max","buckets":[{"user_plan":"pro"}]})") << "max" << 25.0 << 0.0
            << Q_INT64_C(0) << 0.0;
        // A numeric weekly_limit overrides the plan's limit: 2.5 of 10 gives 0.25.
        QTest::newRow("weekly_limit given")
            << json(R"({"weekly_limit":10,"buckets":[{"cost":2.5,"user_plan":"max"}]})") << "max" << 10.0
            << 2.5 << Q_INT64_C(0) << 0.25;
        // A limit of 0 gives a fraction of 0 instead of dividing by it.
        QTest::newRow("limit 0") << json(R"({"weekly_limit":0,"buckets":[{"cost":3}]})") << "pro" << 0.0
                                 << 3.0 << Q_INT64_C(0) << 0.0;
        // 7 of 5 is capped at 1.0.
        QTest::newRow("over the limit")
            << json(R"({"buckets":[{"cost":7}]})") << "pro" << 5.0 << 7.0 << Q_INT64_C(0) << 1.0;
        // Bucket costs are summed: 1.5 + 1 is 2.5, half of 5.
        QTest::newRow("half") << json(R"({"buckets":[{"cost":1.5},{"cost":1}]})") << "pro" << 5.0 << 2.5
                              << Q_INT64_C(0) << 0.5;
        // Non-object buckets and text numbers are skipped, and 4.9 is truncated to 4, so requests
        // are 4 + 2 = 6 and the cost stays 0.
        QTest::newRow("odd members")
            << json(R"({"buckets":[1,"x",{"cost":"2","request_count":4.9},{"request_count":"3"},)"
                    R"({"request_count":2}],"partial":true})")
            << "pro" << 5.0 << 0.0 << Q_INT64_C(6) << 0.0;
        // A text limit is ignored, leaving the plan's 25.
        QTest::newRow("limit a text") << json(R"({"weekly_limit":"9","user_plan":"max"})") << "max" << 25.0
                                      << 0.0 << Q_INT64_C(0) << 0.0;
    }
    void usage()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, plan);
        QFETCH(double, limit);
        QFETCH(double, cost);
        QFETCH(qint64, requests);
        QFETCH(double, fraction);
        const AiWeeklyUsage usage = AiService::buildUsage(reply);
        QCOMPARE(usage.userPlan, plan);
        QCOMPARE(usage.weeklyLimit, limit);
        QCOMPARE(usage.cost, cost);
        QCOMPARE(usage.requestCount, requests);
        QCOMPARE(usage.usedFraction(), fraction);
        // Any plan other than max is labelled AI Pro.
        QCOMPARE(usage.tierLabel(),
                 plan == QLatin1String("max") ? QStringLiteral("AI Max") : QStringLiteral("AI Pro"));
    }

    // The days of the chart: buckets placed by their day, missing days 0, days outside the week ignored.
    void dailyCost()
    {
        // The two buckets on the third day add up to 2.5; a bucket dated seven days after the
        // start and one with no day stay out of the chart but still count in the total: 1 + 2 +
        // 0.5 + 9 + 4 = 16.5.
        const QJsonObject reply =
            json(R"({"buckets":[{"day":"2024-03-04","cost":1},{"day":"2024-03-06","cost":2},)"
                 R"({"day":"2024-03-06","cost":0.5},{"day":"2024-03-11","cost":9},{"cost":4}]})");
        // The week's first day is passed in, and each bucket's day is placed relative to it.
        const AiWeeklyUsage usage = AiService::buildUsage(reply, QDate(2024, 3, 4));
        const std::array<double, 7> expected{1, 0, 2.5, 0, 0, 0, 0};
        QCOMPARE(usage.dailyCost, expected);
        QCOMPARE(usage.cost, 16.5);
    }

    void usageRefusedOrUnreadable_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");
        // Every row expects no usage: a refused status code, a body that is not an object, or
        // buckets that are not an array.
        QTest::newRow("401") << 401 << QByteArray("{}");
        QTest::newRow("403") << 403 << QByteArray("{}");
        QTest::newRow("500") << 500 << QByteArray("{}");
        QTest::newRow("not an object") << 200 << QByteArray("[]");
        QTest::newRow("buckets an object") << 200 << QByteArray(R"({"buckets":{}})");
    }
    void usageRefusedOrUnreadable()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, body);
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(code, body)));
        QVERIFY(!awaitTask(service().getWeeklyUsage()));
    }

    void limitForPlan()
    {
        QCOMPARE(AiService::weeklyLimitForPlan(QStringLiteral("max")), 25.0);
        QCOMPARE(AiService::weeklyLimitForPlan(QStringLiteral("pro")), 5.0);
        // Plan matching here is case-sensitive, so MAX gets the default of 5, unlike a bucket's
        // MAX in buildUsage, which reads as max.
        QCOMPARE(AiService::weeklyLimitForPlan(QStringLiteral("MAX")), 5.0);
    }
};

QTEST_GUILESS_MAIN(TestAiService)
#include "tst_ai_service.moc"
