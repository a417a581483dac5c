// The backend's AI-server, skills, model-level and support endpoints, and the development controls
// (fault injection, lifetimes, clock).

#include "backend_harness.h"

#include <QDate>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// Every account that newUser creates signs up with this password. No test signs in separately, so
// the value only has to be consistent.
const QString kPassword = QStringLiteral("s3cret-pass");
// Converts a Latin-1 C string to a QString so request paths stay short at call sites and can be
// joined with query values such as an email.
QString path(const char* p)
{
    return QString::fromLatin1(p);
}
} // namespace

// One backend process serves every test function in this class. Accounts persist between
// functions, and only the clock offset, faults and provisioning lifetime are reset after each one.
class TestBackendAi : public QObject {
    Q_OBJECT
private:
    // The backend under test. initTestCase starts it and shows its output if starting fails;
    // cleanupTestCase stops it.
    BackendProcess m_backend;
    // Held by pointer because it is built from the base URL, which is only read after the process
    // has started.
    std::unique_ptr<BackendClient> m_client;
    // Device secret fetched once in initTestCase and reused for every sign-up in this class.
    QString m_device;
    int m_counter = 0;

    // Dereferences the client without a check, so it is only usable after initTestCase has created
    // it.
    BackendClient& c() { return *m_client; }
    QString freshEmail() { return QStringLiteral("ai%1@example.test").arg(++m_counter); }
    // Reads the backend's current time from the development clock endpoint, so any advanced offset
    // is included. The JSON number comes back as a double and is truncated to whole seconds.
    qint64 serverNow()
    {
        return qint64(c().get(path("/dev/clock")).json.value(QStringLiteral("now")).toDouble());
    }
    // Signs up a fresh account with the shared device secret and returns its token. The optional
    // out parameter receives the email, which development endpoints use to find the account.
    QString newUser(QString* email = nullptr)
    {
        const QString e = freshEmail();
        if (email)
            *email = e;
        return c().signUp(e, kPassword, m_device);
    }

private slots:
    // Later setup depends on a running process, so a failed start stops the run here.
    void initTestCase()
    {
        QVERIFY2(m_backend.start(), qPrintable(m_backend.output()));
        m_client = std::make_unique<BackendClient>(m_backend.baseUrl());
        // Must come after the client exists, since the secret is requested through it.
        m_device = c().newDeviceSecret();
    }
    // Runs after each test function and each data row. It restores offset 0, no faults and a
    // 60-second provisioning time, so a clock advance, a leftover fault or a zero lifetime cannot
    // leak into the next test.
    void cleanup()
    {
        c().post(path("/dev/clock"), {{QStringLiteral("offset_seconds"), 0}});
        c().post(path("/dev/faults/clear"), {});
        c().setLifetimes({{QStringLiteral("provisioning_seconds"), 60}});
    }
    void cleanupTestCase() { QVERIFY(m_backend.stop()); }

    // Each row names an AI or support endpoint and its method. The usage row carries a valid
    // range, so only authentication can decide the outcome.
    void aiEndpointsNeedSignIn_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("status") << QByteArray("GET") << path("/api/v1/ai/status");
        QTest::newRow("create") << QByteArray("POST") << path("/api/v1/ai/droplets");
        QTest::newRow("delete") << QByteArray("POST") << path("/api/v1/ai/droplets/delete");
        QTest::newRow("restart") << QByteArray("POST") << path("/api/v1/ai/droplets/restart");
        QTest::newRow("usage") << QByteArray("GET")
                               << path("/api/v1/ai/usage/weekly?start=2024-03-04&end=2024-03-11");
        QTest::newRow("catalog") << QByteArray("GET") << path("/api/v1/ai/skills/catalog");
        QTest::newRow("installed") << QByteArray("GET") << path("/api/v1/ai/skills/installed");
        QTest::newRow("level") << QByteArray("GET") << path("/api/v1/ai/model-level");
        QTest::newRow("support") << QByteArray("POST") << path("/api/v1/support");
    }
    void aiEndpointsNeedSignIn()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        // With no authorization header at all, the expected error is missing_auth.
        Reply r = c().call(method, path);
        QCOMPARE(r.status, 401);
        QCOMPARE(r.error(), QStringLiteral("missing_auth"));
        // A bearer token that is present but does not verify gives invalid_auth instead, so the
        // server tells absent credentials from bad ones.
        r = c().call(method, path, {}, c().bearer(QStringLiteral("x.y.z")));
        QCOMPARE(r.status, 401);
        QCOMPARE(r.error(), QStringLiteral("invalid_auth"));
    }

    // Follows one account's AI server from missing through provisioning and ready, then restart
    // and delete. The development clock carries it past the 60-second provisioning time that
    // cleanup sets.
    void serverLifecycle()
    {
        QString email;
        const QString token = newUser(&email);
        const Headers auth = c().bearer(token);
        Reply r = c().get(path("/api/v1/ai/status"), auth);
        QCOMPARE(r.status, 200);
        // Before any create, the whole status object is just status missing. Restart then reports
        // no_ai_server, while delete answers 404.
        QCOMPARE(r.json, QJsonObject({{QStringLiteral("status"), QStringLiteral("missing")}}));
        QCOMPARE(c().post(path("/api/v1/ai/droplets/restart"), {}, auth).error(),
                 QStringLiteral("no_ai_server"));
        QCOMPARE(c().post(path("/api/v1/ai/droplets/delete"), {}, auth).status, 404);

        r = c().call("POST", path("/api/v1/ai/droplets"), {}, auth);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.value(QStringLiteral("status")).toString(), QStringLiteral("provisioning"));
        // created_at is in seconds and is checked to be within 5 seconds of the server clock, to
        // allow for request latency.
        const qint64 createdAt = qint64(r.json.value(QStringLiteral("created_at")).toDouble());
        QVERIFY(qAbs(createdAt - serverNow()) < 5);
        // The admin token is withheld while provisioning. It appears once the server is ready,
        // with 48 characters.
        QVERIFY(!r.json.contains(QStringLiteral("gateway_admin_token")));
        // Restarting a server that is not ready is a 409 conflict, not a missing-server error.
        r = c().post(path("/api/v1/ai/droplets/restart"), {}, auth);
        QCOMPARE(r.status, 409);
        QCOMPARE(r.error(), QStringLiteral("not_ready"));

        // The stand-in's clock also runs in real whole seconds: keep a margin on both sides of the minute.
        c().advanceClock(50);
        // 50 advanced seconds plus fewer than 10 real ones is still short of the 60-second
        // lifetime.
        QCOMPARE(c().get(path("/api/v1/ai/status"), auth).json.value(QStringLiteral("status")).toString(),
                 QStringLiteral("provisioning"));
        // Adding 11 brings the total to at least 61 seconds, past the lifetime, so the next status
        // read reports ready.
        c().advanceClock(11);
        r = c().get(path("/api/v1/ai/status"), auth);
        QCOMPARE(r.json.value(QStringLiteral("status")).toString(), QStringLiteral("ready"));
        // The transition to ready keeps the original creation time.
        QCOMPARE(qint64(r.json.value(QStringLiteral("created_at")).toDouble()), createdAt);
        QCOMPARE(r.json.value(QStringLiteral("public_ipv4")).toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(r.json.value(QStringLiteral("gateway_admin_token")).toString().size(), 48);
        const QJsonObject irc = r.json.value(QStringLiteral("irc")).toObject();
        QCOMPARE(irc.value(QStringLiteral("host")).toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(irc.value(QStringLiteral("port")), QJsonValue(6697));
        QCOMPARE(irc.value(QStringLiteral("channel")).toString(), QStringLiteral("#openclaw"));
        QCOMPARE(irc.value(QStringLiteral("nickname")).toString(), email.section(QLatin1Char('@'), 0, 0));

        // Creating again answers with the existing server.
        QCOMPARE(qint64(c().post(path("/api/v1/ai/droplets"), {}, auth)
                            .json.value(QStringLiteral("created_at"))
                            .toDouble()),
                 createdAt);
        // Restart succeeds once ready, and the development view of the server counts it, so
        // exactly one restart is expected.
        QCOMPARE(c().post(path("/api/v1/ai/droplets/restart"), {}, auth).status, 200);
        QCOMPARE(
            c().get(path("/dev/ai/server?email=") + email).json.value(QStringLiteral("restarts")).toInt(), 1);
        // After delete, status goes back to missing, the same as a fresh account.
        QCOMPARE(c().post(path("/api/v1/ai/droplets/delete"), {}, auth).status, 200);
        QCOMPARE(c().get(path("/api/v1/ai/status"), auth).json.value(QStringLiteral("status")).toString(),
                 QStringLiteral("missing"));
    }

    // A test points one account's chat at any IRC server; null leaves a member out.
    void ircSettingsForOneAccount()
    {
        QString email;
        const QString token = newUser(&email);
        const Headers auth = c().bearer(token);
        Reply r =
            c().post(path("/dev/ai/irc"),
                     {{QStringLiteral("email"), email},
                      {QStringLiteral("public_ipv4"), QStringLiteral("127.0.0.9")},
                      {QStringLiteral("irc"), QJsonObject{{QStringLiteral("port"), 7000},
                                                          {QStringLiteral("nickname"), QJsonValue::Null}}}});
        // The account never created a server, yet this call is enough for status to report ready.
        QCOMPARE(r.status, 200);
        r = c().get(path("/api/v1/ai/status"), auth);
        QCOMPARE(r.json.value(QStringLiteral("status")).toString(), QStringLiteral("ready"));
        QCOMPARE(r.json.value(QStringLiteral("public_ipv4")).toString(), QStringLiteral("127.0.0.9"));
        // Host follows public_ipv4 when the irc object does not name one. A null nickname removes
        // that member, leaving only host, port and channel.
        QCOMPARE(r.json.value(QStringLiteral("irc")).toObject(),
                 QJsonObject({{QStringLiteral("host"), QStringLiteral("127.0.0.9")},
                              {QStringLiteral("port"), 7000},
                              {QStringLiteral("channel"), QStringLiteral("#openclaw")}}));
        // Later calls change only what they name.
        c().post(path("/dev/ai/irc"),
                 {{QStringLiteral("email"), email},
                  {QStringLiteral("irc"), QJsonObject{{QStringLiteral("host"), QStringLiteral("h")}}}});
        // The second call named only host, so port keeps the 7000 set earlier.
        const QJsonObject irc =
            c().get(path("/api/v1/ai/status"), auth).json.value(QStringLiteral("irc")).toObject();
        QCOMPARE(irc.value(QStringLiteral("host")).toString(), QStringLiteral("h"));
        QCOMPARE(irc.value(QStringLiteral("port")), QJsonValue(7000));
        // An irc member outside the known ones, such as pass, is refused with 400.
        QCOMPARE(
            c().post(path("/dev/ai/irc"), {{QStringLiteral("email"), email},
                                           {QStringLiteral("irc"), QJsonObject{{QStringLiteral("pass"), 1}}}})
                .status,
            400);
    }

    // With provisioning_seconds at 0, the create reply itself already says ready. cleanup puts the
    // lifetime back to 60.
    void provisioningTimeIsAdjustable()
    {
        const QString token = newUser();
        c().setLifetimes({{QStringLiteral("provisioning_seconds"), 0}});
        const Reply r = c().post(path("/api/v1/ai/droplets"), {}, c().bearer(token));
        QCOMPARE(r.json.value(QStringLiteral("status")).toString(), QStringLiteral("ready"));
    }

    // Seeds usage on two days inside the week and one on the end date, then checks the totals and
    // the plan reported with them.
    void weeklyUsage()
    {
        QString email;
        const QString token = newUser(&email);
        c().post(path("/dev/ai/usage"), {{QStringLiteral("email"), email},
                                         {QStringLiteral("day"), QStringLiteral("2024-03-05")},
                                         {QStringLiteral("cost"), 1.25},
                                         {QStringLiteral("request_count"), 7}});
        c().post(path("/dev/ai/usage"), {{QStringLiteral("email"), email},
                                         {QStringLiteral("day"), QStringLiteral("2024-03-10")},
                                         {QStringLiteral("cost"), 0.5},
                                         {QStringLiteral("request_count"), 2}});
        c().post(path("/dev/ai/usage"), {{QStringLiteral("email"), email},
                                         {QStringLiteral("day"), QStringLiteral("2024-03-11")},
                                         {QStringLiteral("cost"), 9.0},
                                         {QStringLiteral("request_count"), 9}});
        Reply r = c().get(path("/api/v1/ai/usage/weekly?start=2024-03-04&end=2024-03-11"), c().bearer(token));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.value(QStringLiteral("user_plan")).toString(), QStringLiteral("pro"));
        const QJsonArray buckets = r.json.value(QStringLiteral("buckets")).toArray();
        // Seven buckets, one for each day from 2024-03-04 up to but not including 2024-03-11. Days
        // without seeded usage still get a bucket.
        QCOMPARE(buckets.size(), 7);
        double cost = 0;
        int requests = 0;
        for (const QJsonValue& b : buckets) {
            cost += b.toObject().value(QStringLiteral("cost")).toDouble();
            requests += b.toObject().value(QStringLiteral("request_count")).toInt();
            QCOMPARE(b.toObject().value(QStringLiteral("user_plan")).toString(), QStringLiteral("pro"));
        }
        // 1.25 plus 0.5 gives 1.75 and 7 plus 2 gives 9. The 9.0 cost and 9 requests dated
        // 2024-03-11 lie outside the range.
        QCOMPARE(cost, 1.75); // the day after the range is not counted
        QCOMPARE(requests, 9);
        // Buckets start at the requested start day.
        QCOMPARE(buckets.first().toObject().value(QStringLiteral("day")).toString(),
                 QStringLiteral("2024-03-04"));

        // A new account reports plan pro. After the plan is changed through the development
        // endpoint, the next query reports max, so the plan is read when each query is answered.
        c().post(path("/dev/account"),
                 {{QStringLiteral("email"), email}, {QStringLiteral("user_plan"), QStringLiteral("max")}});
        r = c().get(path("/api/v1/ai/usage/weekly?start=2024-03-04&end=2024-03-11"), c().bearer(token));
        QCOMPARE(r.json.value(QStringLiteral("user_plan")).toString(), QStringLiteral("max"));
    }

    // Every row must fail with invalid_range. The cases are: no parameters, month 13, end before
    // start, and a 60-day span from January 1 to March 1.
    void weeklyUsageRange_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("missing") << QString();
        QTest::newRow("not a date") << QStringLiteral("start=2024-13-01&end=2024-03-11");
        QTest::newRow("reversed") << QStringLiteral("start=2024-03-11&end=2024-03-04");
        QTest::newRow("too long") << QStringLiteral("start=2024-01-01&end=2024-03-01");
    }
    void weeklyUsageRange()
    {
        QFETCH(QString, query);
        // A fresh account per row, so only the query differs between rows.
        const Reply r = c().get(path("/api/v1/ai/usage/weekly?") + query, c().bearer(newUser()));
        QCOMPARE(r.status, 400);
        QCOMPARE(r.error(), QStringLiteral("invalid_range"));
    }

    // Checks the catalog's shape, then the installed list before and after seeding two skills.
    void skills()
    {
        QString email;
        const QString token = newUser(&email);
        Reply r = c().get(path("/api/v1/ai/skills/catalog"), c().bearer(token));
        QCOMPARE(r.status, 200);
        const QJsonArray featured = r.json.value(QStringLiteral("featured")).toArray();
        const QJsonArray all = r.json.value(QStringLiteral("all")).toArray();
        QVERIFY(!featured.isEmpty());
        // all is larger than featured, and the loop below shows every featured entry is in all, so
        // featured is a strict subset.
        QVERIFY(all.size() > featured.size());
        for (const QJsonValue& v : all) {
            const QJsonObject s = v.toObject();
            for (const char* key : {"skill_id", "name", "description", "install_target", "category"})
                QVERIFY2(s.value(QString::fromLatin1(key)).isString(), key);
            QVERIFY(s.value(QStringLiteral("featured")).isBool());
        }
        // Containment compares whole objects, so a featured entry must match its entry in all
        // member for member.
        for (const QJsonValue& v : featured)
            QVERIFY(all.contains(v));

        // A new account gets an empty skills array rather than a missing member.
        QCOMPARE(c().get(path("/api/v1/ai/skills/installed"), c().bearer(token))
                     .json.value(QStringLiteral("skills")),
                 QJsonValue(QJsonArray()));
        // One failed and one installed skill. last_error is only given for the failed one, and the
        // second expected object shows no such member appears when it is not set.
        c().post(path("/dev/ai/skill"), {{QStringLiteral("email"), email},
                                         {QStringLiteral("skill_id"), QStringLiteral("pdf-tools")},
                                         {QStringLiteral("status"), QStringLiteral("error")},
                                         {QStringLiteral("last_error"), QStringLiteral("disk full")}});
        c().post(path("/dev/ai/skill"), {{QStringLiteral("email"), email},
                                         {QStringLiteral("skill_id"), QStringLiteral("web-research")},
                                         {QStringLiteral("status"), QStringLiteral("installed")}});
        const QJsonArray installed = c().get(path("/api/v1/ai/skills/installed"), c().bearer(token))
                                         .json.value(QStringLiteral("skills"))
                                         .toArray();
        // The reply lists pdf-tools first and web-research second.
        QCOMPARE(installed.size(), 2);
        QCOMPARE(installed[0].toObject(),
                 QJsonObject({{QStringLiteral("skill_id"), QStringLiteral("pdf-tools")},
                              {QStringLiteral("status"), QStringLiteral("error")},
                              {QStringLiteral("last_error"), QStringLiteral("disk full")}}));
        QCOMPARE(installed[1].toObject(),
                 QJsonObject({{QStringLiteral("skill_id"), QStringLiteral("web-research")},
                              {QStringLiteral("status"), QStringLiteral("installed")}}));
    }

    // Each row is a PUT body with the expected status, the error code and the level read back
    // afterwards. Refused bodies leave the default lite in place. Matching is case-sensitive, and
    // a non-string level gives invalid_field instead of invalid_level.
    void modelLevel_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("stored");
        QTest::newRow("standard") << QByteArray(R"({"level":"standard"})") << 200 << QString()
                                  << QStringLiteral("standard");
        QTest::newRow("advanced") << QByteArray(R"({"level":"advanced"})") << 200 << QString()
                                  << QStringLiteral("advanced");
        QTest::newRow("unknown") << QByteArray(R"({"level":"ultra"})") << 400
                                 << QStringLiteral("invalid_level") << QStringLiteral("lite");
        QTest::newRow("case matters") << QByteArray(R"({"level":"Lite"})") << 400
                                      << QStringLiteral("invalid_level") << QStringLiteral("lite");
        QTest::newRow("number") << QByteArray(R"({"level":2})") << 400 << QStringLiteral("invalid_field")
                                << QStringLiteral("lite");
    }
    void modelLevel()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(QString, stored);
        const QString token = newUser();
        // Every new account starts at level lite.
        QCOMPARE(c().get(path("/api/v1/ai/model-level"), c().bearer(token))
                     .json.value(QStringLiteral("level"))
                     .toString(),
                 QStringLiteral("lite"));
        // The body is sent as raw bytes so rows can carry a numeric level.
        const Reply r = c().call("PUT", path("/api/v1/ai/model-level"), body, c().bearer(token));
        QCOMPARE(r.status, status);
        // Success rows expect an empty error string.
        QCOMPARE(r.error(), error);
        QCOMPARE(c().get(path("/api/v1/ai/model-level"), c().bearer(token))
                     .json.value(QStringLiteral("level"))
                     .toString(),
                 stored);
    }

    // Rows probe the limits on description length and alternative email length and format, plus
    // trimming and type.
    void supportRequest_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // 250 letters plus "@b.c" makes a 254-character address, which is accepted. The
        // 255-character row adds one letter and is refused.
        const QString at254 = QString(250, QLatin1Char('a')) + QStringLiteral("@b.c");
        // Surrounding spaces are accepted in both fields. supportRequest checks that the stored
        // description is trimmed.
        QTest::newRow("sent") << QJsonObject{{QStringLiteral("description"), QStringLiteral("  VPN drops  ")},
                                             {QStringLiteral("alternative_email"),
                                              QStringLiteral(" me@example.test ")}}
                              << 200 << QString();
        // 4000 characters is accepted and 4001 refused, so the limit is inclusive.
        QTest::newRow("4000 characters")
            << QJsonObject{{QStringLiteral("description"), QString(4000, QLatin1Char('x'))},
                           {QStringLiteral("alternative_email"), at254}}
            << 200 << QString();
        // A description of only spaces counts as missing.
        QTest::newRow("no description")
            << QJsonObject{{QStringLiteral("description"), QStringLiteral("   ")},
                           {QStringLiteral("alternative_email"), QStringLiteral("me@x.y")}}
            << 400 << QStringLiteral("description_required");
        QTest::newRow("4001 characters")
            << QJsonObject{{QStringLiteral("description"), QString(4001, QLatin1Char('x'))},
                           {QStringLiteral("alternative_email"), QStringLiteral("me@x.y")}}
            << 400 << QStringLiteral("description_too_long");
        QTest::newRow("no e-mail") << QJsonObject{{QStringLiteral("description"), QStringLiteral("help")}}
                                   << 400 << QStringLiteral("alternative_email_required");
        QTest::newRow("255 characters")
            << QJsonObject{{QStringLiteral("description"), QStringLiteral("help")},
                           {QStringLiteral("alternative_email"), at254 + QStringLiteral("c")}}
            << 400 << QStringLiteral("alternative_email_too_long");
        QTest::newRow("no at sign") << QJsonObject{{QStringLiteral("description"), QStringLiteral("help")},
                                                   {QStringLiteral("alternative_email"),
                                                    QStringLiteral("me.example.test")}}
                                    << 400 << QStringLiteral("invalid_alternative_email");
        // A space inside the address is refused, unlike spaces around it.
        QTest::newRow("inner space") << QJsonObject{{QStringLiteral("description"), QStringLiteral("help")},
                                                    {QStringLiteral("alternative_email"),
                                                     QStringLiteral("me @x.y")}}
                                     << 400 << QStringLiteral("invalid_alternative_email");
        // A non-string description is a type error, reported as invalid_field.
        QTest::newRow("wrong type") << QJsonObject{{QStringLiteral("description"), 5},
                                                   {QStringLiteral("alternative_email"),
                                                    QStringLiteral("me@x.y")}}
                                    << 400 << QStringLiteral("invalid_field");
    }
    void supportRequest()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        QString email;
        // A fresh account per row, so the stored list holds only this row's request.
        const Reply r = c().post(path("/api/v1/support"), body, c().bearer(newUser(&email)));
        QCOMPARE(r.status, status);
        QCOMPARE(r.error(), error);
        // What the account sent, trimmed, is what the development endpoint reports; a refusal stores nothing.
        const Reply stored = c().get(path("/dev/support?email=") + email);
        QCOMPARE(stored.status, 200);
        const QJsonArray requests = stored.json.value(QStringLiteral("requests")).toArray();
        // Exactly one stored request on success and none on refusal.
        QCOMPARE(requests.size(), status == 200 ? 1 : 0);
        if (status == 200)
            QCOMPARE(requests.first().toObject().value(QStringLiteral("description")).toString(),
                     body.value(QStringLiteral("description")).toString().trimmed());
    }

    // Exercises each kind of injected fault, each on its own path.
    void injectedFaults()
    {
        // A status and JSON body, once.
        QCOMPARE(c().post(path("/dev/fault"),
                          {{QStringLiteral("path"), path("/api/v1/health")},
                           {QStringLiteral("status"), 503},
                           {QStringLiteral("body"),
                            QJsonObject{{QStringLiteral("error"), QStringLiteral("maintenance")}}},
                           {QStringLiteral("times"), 1}})
                     .status,
                 200);
        Reply r = c().get(path("/api/v1/health"));
        QCOMPARE(r.status, 503);
        QCOMPARE(r.error(), QStringLiteral("maintenance"));
        // With times set to 1, the second request gets the normal answer.
        QCOMPARE(c().get(path("/api/v1/health")).status, 200);

        // An HTML error page.
        c().post(path("/dev/fault"), {{QStringLiteral("path"), path("/api/v1/support")},
                                      {QStringLiteral("status"), 502},
                                      {QStringLiteral("html"), true}});
        // An empty body with a valid token is enough to reach the path; the HTML fault then
        // answers in place of the endpoint. This fault sets no times, so it stays until cleanup
        // clears faults.
        r = c().post(path("/api/v1/support"), {}, c().bearer(newUser()));
        QCOMPARE(r.status, 502);
        QVERIFY(r.contentType.startsWith("text/html"));
        QVERIFY(r.body.startsWith("<!DOCTYPE html>"));

        // Only the given method is affected.
        c().post(path("/dev/fault"), {{QStringLiteral("path"), path("/api/v1/ai/model-level")},
                                      {QStringLiteral("method"), QStringLiteral("PUT")},
                                      {QStringLiteral("status"), 500}});
        const QString token = newUser();
        // The fault names PUT, so GET on the same path still answers 200.
        QCOMPARE(c().get(path("/api/v1/ai/model-level"), c().bearer(token)).status, 200);
        QCOMPARE(c().call("PUT", path("/api/v1/ai/model-level"), R"({"level":"advanced"})", c().bearer(token))
                     .status,
                 500);
        // The refused PUT left the level at lite, so the faulted request never reached the normal
        // handler.
        QCOMPARE(c().get(path("/api/v1/ai/model-level"), c().bearer(token))
                     .json.value(QStringLiteral("level"))
                     .toString(),
                 QStringLiteral("lite"));

        // A delay before the normal answer.
        c().post(path("/dev/fault"),
                 {{QStringLiteral("path"), path("/")}, {QStringLiteral("delay_ms"), 400}});
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(c().get(path("/")).status, 200);
        // Checking 390 instead of 400 leaves 10 ms of slack for timer granularity.
        QVERIFY(timer.elapsed() >= 390);

        // A connection closed without any answer.
        c().post(path("/dev/fault"),
                 {{QStringLiteral("path"), path("/api/v1/device-secret")}, {QStringLiteral("drop"), true}});
        r = c().post(path("/api/v1/device-secret"), {{QStringLiteral("device_id"), QString()}});
        // Status 0 means no HTTP response arrived.
        QCOMPARE(r.status, 0);
        // Clearing by path lets a new device secret be fetched right away, within the same test
        // function.
        c().post(path("/dev/faults/clear"), {{QStringLiteral("path"), path("/api/v1/device-secret")}});
        QVERIFY(!c().newDeviceSecret().isEmpty());
    }

    void clockMovesServerTime()
    {
        // Advancing by 3600 seconds moves server time at least that far; the bound is >= because
        // real seconds pass as well.
        const qint64 before = serverNow();
        const Reply r = c().post(path("/dev/clock"), {{QStringLiteral("advance_seconds"), 3600}});
        QCOMPARE(r.status, 200);
        QVERIFY(qint64(r.json.value(QStringLiteral("now")).toDouble()) >= before + 3600);
        // A body naming neither offset_seconds nor advance_seconds is refused with missing_field.
        QCOMPARE(c().post(path("/dev/clock"), {}).error(), QStringLiteral("missing_field"));
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestBackendAi)
#include "tst_backend_ai.moc"
