// Skills: reading the catalogue and the installed list, the three lists and the search, installing
// through the gateway, and the section's installation poll with its deadline.

#include "base/async.h"
#include "services/jwt_claims.h"
#include "support/fake_clock.h"
#include "support/qcoro_test.h"
#include "widgets/skills_section.h"

#include <QTest>
#include <QTranslator>

namespace {
// The fourth field repeats the id, so installing a sample skill records "pdf>pdf" in installs.
Skill skill(const char* id, const char* name, const char* description = "")
{
    return Skill{QString::fromLatin1(id), QString::fromLatin1(name), QString::fromLatin1(description),
                 QString::fromLatin1(id)};
}

// Joins the skill ids in list order with commas, so a whole list compares as one string and an
// empty list gives an empty string.
QString ids(const QList<Skill>& skills)
{
    QStringList out;
    for (const Skill& s : skills)
        out << s.skillId;
    return out.join(QLatin1Char(','));
}

InstalledSkill installed(const char* id, InstalledSkillStatus status, std::optional<QString> lastError = {})
{
    return InstalledSkill{QString::fromLatin1(id), status, std::move(lastError)};
}

// A ready status carrying the public address and gateway admin token that installSkill is expected
// to put into the request URL and credential.
AiStatus readyStatus()
{
    AiStatus s;
    s.status = AiBackendStatus::ready;
    s.publicIpv4 = QStringLiteral("127.0.3.4");
    s.gatewayAdminToken = QStringLiteral("gw-secret");
    return s;
}
} // namespace

// The fields below are read by the fake dependencies each time they are called, so a test steers
// answers, failures and holds by setting fields, even after the section has started; init resets
// them before every test function.
class TestSkills : public QObject {
    Q_OBJECT

    QTranslator english;
    // The section reads time from this fake clock, so a test can jump past the poll deadline
    // without waiting.
    FakeClock clock;
    AiBackendStatus status = AiBackendStatus::ready;
    std::optional<SkillsCatalog> catalog;
    // An empty list makes value(0) return an empty QList, which reads as nothing installed.
    QList<QList<InstalledSkill>> installedAnswers; // one per fetch; the last one repeats
    bool installedFails = false;
    std::optional<QString> installFailure;
    // Counts every installed-list fetch, including the ones that throw, because the count goes up
    // before the failure check.
    int installedFetches = 0;
    // Holds one "id>target" entry for each install call. The entry is added before any hold or
    // failure, so a refused install still shows up here.
    QStringList installs;
    // While set, the fake catalogue fetch or install loops in 5 ms sleeps. A test uses this to act
    // while a step is suspended.
    bool holdCatalog = false, holdInstall = false;
    // Held by the dependencies: how many copies of them are alive.
    std::shared_ptr<int> depsAlive = std::make_shared<int>(0);

    // Featured has pdf and web. All has web, pdf, cal and tr. The description of cal mentions PDF,
    // so a "pdf" search also matches cal.
    SkillsCatalog sampleCatalog() const
    {
        return SkillsCatalog{
            {skill("pdf", "PDF tools", "Split and read documents"), skill("web", "Web research")},
            {skill("web", "Web research"), skill("pdf", "PDF tools"),
             skill("cal", "Calendar helper", "Turns a PDF invite into an event"), skill("tr", "Translator")}};
    }

    // Only fetchCatalog captures depsAlive, so its use count tracks how many copies of that lambda
    // are alive. A pollMs of 10 keeps the poll fast enough for QTRY checks.
    SkillsSectionDependencies deps()
    {
        SkillsSectionDependencies d;
        d.aiBackendStatus = [this]() -> QCoro::Task<AiBackendStatus> { co_return status; };
        d.fetchCatalog = [this, alive = depsAlive]() -> QCoro::Task<SkillsCatalog> {
            while (holdCatalog)
                co_await sleepFor(5);
            // With no catalogue set, the fetch throws; this is how the "catalogue fails" row gets
            // its LoadError view.
            if (!catalog)
                throw SkillsException(QStringLiteral("catalog_failed_500"));
            co_return *catalog;
        };
        d.fetchInstalled = [this]() -> QCoro::Task<QList<InstalledSkill>> {
            // The count goes up before the throw, so pollGivesUpAfterItsDeadline can see failed
            // polls happening.
            ++installedFetches;
            if (installedFails)
                throw SkillsException(QStringLiteral("installed_failed_502"));
            // Answers are used up in order while more than one is left, then the last one repeats
            // for every later poll.
            if (installedAnswers.size() > 1)
                co_return installedAnswers.takeFirst();
            co_return installedAnswers.value(0);
        };
        d.installSkill = [this](QString id, QString target) -> QCoro::Task<> {
            installs << id + QLatin1Char('>') + target;
            while (holdInstall)
                co_await sleepFor(5);
            if (installFailure)
                throw SkillsException(*installFailure);
            co_return;
        };
        d.clock = &clock;
        d.pollMs = 10;
        return d;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Loads the English translation from the resource file, so user-facing texts such as
        // "Install failed" compare against English strings; the test run fails here if it is
        // missing.
        QVERIFY(english.load(QStringLiteral(":/i18n/zembrio_en.qm")));
        QCoreApplication::installTranslator(&english);
    }

    void init()
    {
        // Runs before each test function, restoring a ready backend, the sample catalogue and
        // empty answers, because some rows reset catalog or set failure flags.
        status = AiBackendStatus::ready;
        catalog = sampleCatalog();
        installedAnswers.clear();
        installedFails = false;
        installFailure.reset();
        installedFetches = 0;
        installs.clear();
        holdCatalog = holdInstall = false;
    }

    // The section goes while a step waits: the step ends quietly with the dependencies it took before
    // its first wait, never with the section's.
    void sectionGoesDuringAWait_data()
    {
        QTest::addColumn<bool>("installing");
        QTest::newRow("loading the catalogue") << false;
        QTest::newRow("installing") << true;
    }
    void sectionGoesDuringAWait()
    {
        QFETCH(bool, installing);
        auto section = std::make_unique<SkillsSectionController>(deps());
        std::optional<QCoro::Task<>> running;
        if (installing) {
            // For an install, the section is shown first with no hold, so the catalogue loads and
            // the view is Skills; only then is the install held mid-step.
            section->setShown(true);
            QCOMPARE(section->view(), SkillsSectionController::Skills);
            holdInstall = true;
            running = section->runInstall(QStringLiteral("pdf"));
        } else {
            // For a load, the hold is set before the section is shown, so the catalogue fetch is
            // suspended when the section goes.
            holdCatalog = true;
            section->setShown(true);
            running = section->load();
        }
        // Taken while the step is suspended: if the step held only the section's dependencies,
        // destroying the section would lower this count.
        const long heldBySection = depsAlive.use_count();
        section.reset();
        QVERIFY2(depsAlive.use_count() == heldBySection, "the step lost its dependencies with the section");
        // Releasing the holds lets the suspended step run to its end after the section is gone.
        holdCatalog = holdInstall = false;
        awaitTask(std::move(*running));
        // After the step ends, only the fixture's own pointer should be left; QTRY allows the
        // frames to be released after the task returns.
        QTRY_COMPARE(depsAlive.use_count(), 1);
    }

    void parseCatalog()
    {
        // Featured keeps a with its explicit install target. In all, the entry with no skill_id
        // and the bare number 7 are dropped. A missing or null install_target falls back to the
        // skill id for b and c.
        const SkillsCatalog parsed = SkillsService::parseCatalog(
            R"({"featured":[{"skill_id":"a","name":"A","install_target":"hub:a","category":"x","featured":true}],)"
            R"("all":[{"skill_id":"b","name":"B"},{"name":"no id"},7,{"skill_id":"c","install_target":null}]})");
        QCOMPARE(ids(parsed.featured), QStringLiteral("a"));
        QCOMPARE(parsed.featured.first().installTarget, QStringLiteral("hub:a"));
        QCOMPARE(ids(parsed.all), QStringLiteral("b,c"));
        QCOMPARE(parsed.all.at(0).installTarget, QStringLiteral("b"));
        QCOMPARE(parsed.all.at(1).installTarget, QStringLiteral("c"));
        // An empty object parses to empty lists rather than failing.
        QCOMPARE(ids(SkillsService::parseCatalog("{}").all), QString());
    }

    void unreadableCatalog_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Unlike a missing id, which drops only that entry, a key that is present with the wrong
        // type makes the whole parse throw JsonFormatError, as does a body whose top level or all
        // list has the wrong shape.
        QTest::newRow("numeric name") << QByteArray(R"({"all":[{"skill_id":"a","name":5}]})");
        QTest::newRow("category a number") << QByteArray(R"({"all":[{"skill_id":"a","category":1}]})");
        QTest::newRow("featured a text") << QByteArray(R"({"all":[{"skill_id":"a","featured":"yes"}]})");
        QTest::newRow("all an object") << QByteArray(R"({"all":{}})");
        QTest::newRow("not an object") << QByteArray(R"([])");
    }
    void unreadableCatalog()
    {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, SkillsService::parseCatalog(body));
    }

    void parseInstalled()
    {
        // The entry with no skill_id is dropped, leaving four. An unknown "queued" status and a
        // missing status both read as installing.
        const QList<InstalledSkill> parsed = SkillsService::parseInstalled(
            R"({"skills":[{"skill_id":"a","status":"installed"},{"skill_id":"b","status":"error","last_error":"boom"},)"
            R"({"skill_id":"c","status":"queued"},{"skill_id":"d"},{"status":"installed"}]})");
        QCOMPARE(parsed.size(), 4);
        QCOMPARE(parsed.at(0).status, InstalledSkillStatus::installed);
        QCOMPARE(parsed.at(1).status, InstalledSkillStatus::error);
        QCOMPARE(parsed.at(1).lastError, QStringLiteral("boom"));
        QCOMPARE(parsed.at(2).status, InstalledSkillStatus::installing);
        QCOMPARE(parsed.at(3).status, InstalledSkillStatus::installing);
    }

    void lists_data()
    {
        QTest::addColumn<QStringList>("installedIds");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("featured");
        QTest::addColumn<QString>("all");
        // Skills already under featured are not repeated under all, so all shows only cal and tr.
        QTest::newRow("nothing installed") << QStringList() << ""
                                           << ""
                                           << "pdf,web"
                                           << "cal,tr";
        // An installed skill leaves the featured and all lists and appears once under installed,
        // even though web is in both.
        QTest::newRow("featured skill installed once") << QStringList{"web"} << ""
                                                       << "web"
                                                       << "pdf"
                                                       << "cal,tr";
        // The installed list follows catalogue order, not the order of installedIds.
        QTest::newRow("installed from all") << QStringList{"tr", "pdf"} << ""
                                            << "pdf,tr"
                                            << "web"
                                            << "cal";
        // "pdf" matches the name of pdf under featured and the description of cal under all; pdf
        // itself is not repeated under all.
        QTest::newRow("name or description") << QStringList() << "pdf"
                                             << ""
                                             << "pdf"
                                             << "cal";
        // The query is trimmed and matched without regard to case.
        QTest::newRow("capitals and spaces") << QStringList() << "  PDF "
                                             << ""
                                             << "pdf"
                                             << "cal";
        // "calendar" matches only cal, through its name.
        QTest::newRow("hidden featured not under all") << QStringList() << "calendar"
                                                       << ""
                                                       << ""
                                                       << "cal";
        QTest::newRow("nothing matches") << QStringList{"web"} << "zzz"
                                         << ""
                                         << ""
                                         << "";
        // An installed id that the catalogue does not know appears in no list.
        QTest::newRow("installed but unknown") << QStringList{"gone"} << ""
                                               << ""
                                               << "pdf,web"
                                               << "cal,tr";
    }
    void lists()
    {
        QFETCH(QStringList, installedIds);
        QFETCH(QString, query);
        QFETCH(QString, installed);
        QFETCH(QString, featured);
        QFETCH(QString, all);
        // buildLists takes a function from id to install state instead of a list, so the lambda
        // maps each row's ids to installed and the rest to notInstalled.
        const auto built = SkillsSectionController::buildLists(
            sampleCatalog(),
            [&](const QString& id) {
                return installedIds.contains(id) ? SkillInstallState::installed
                                                 : SkillInstallState::notInstalled;
            },
            query);
        QCOMPARE(ids(built.installed), installed);
        QCOMPARE(ids(built.featured), featured);
        QCOMPARE(ids(built.all), all);
    }

    void sectionViews_data()
    {
        QTest::addColumn<AiBackendStatus>("backend");
        QTest::addColumn<bool>("catalogLoads");
        QTest::addColumn<bool>("installedLoads");
        QTest::addColumn<SkillsSectionController::View>("view");
        QTest::newRow("ready") << AiBackendStatus::ready << true << true << SkillsSectionController::Skills;
        // A failed installed-list fetch still shows the skills, with nothing marked installed,
        // while a failed catalogue gives LoadError.
        QTest::newRow("installed list fails: empty")
            << AiBackendStatus::ready << true << false << SkillsSectionController::Skills;
        QTest::newRow("catalogue fails")
            << AiBackendStatus::ready << false << true << SkillsSectionController::LoadError;
        // The backend status picks the view; a missing or failed backend asks the user to reserve
        // first.
        QTest::newRow("provisioning")
            << AiBackendStatus::provisioning << true << true << SkillsSectionController::SettingUp;
        QTest::newRow("missing") << AiBackendStatus::missing << true << true
                                 << SkillsSectionController::ReserveFirst;
        QTest::newRow("error") << AiBackendStatus::error << true << true
                               << SkillsSectionController::ReserveFirst;
    }
    void sectionViews()
    {
        QFETCH(AiBackendStatus, backend);
        QFETCH(bool, catalogLoads);
        QFETCH(bool, installedLoads);
        QFETCH(SkillsSectionController::View, view);
        status = backend;
        if (!catalogLoads)
            catalog.reset();
        installedFails = !installedLoads;
        installedAnswers = {{installed("web", InstalledSkillStatus::installed)}};
        SkillsSectionController section(deps());
        // No hold is set, so the fakes finish without suspending and the test reads the view right
        // after setShown.
        section.setShown(true);
        QCOMPARE(section.view(), view);
        if (view == SkillsSectionController::Skills)
            QCOMPARE(section.stateFor(QStringLiteral("web")),
                     installedLoads ? SkillInstallState::installed : SkillInstallState::notInstalled);
    }

    // Install, the server not listing it at first, then installing, then installed: the poll stops.
    void installUntilInstalled()
    {
        // The first empty answer is used by the load that setShown starts. The polls then see
        // empty, installing and finally installed, and the last answer repeats.
        installedAnswers = {{},
                            {},
                            {installed("pdf", InstalledSkillStatus::installing)},
                            {installed("pdf", InstalledSkillStatus::installed)}};
        SkillsSectionController section(deps());
        section.setShown(true);
        section.install(QStringLiteral("pdf"));
        QCOMPARE(installs, QStringList{QStringLiteral("pdf>pdf")});
        // The state is installing as soon as the install is accepted, before the server lists the
        // skill.
        QCOMPARE(section.stateFor(QStringLiteral("pdf")), SkillInstallState::installing);
        QVERIFY(section.polling());
        QTRY_COMPARE(section.stateFor(QStringLiteral("pdf")), SkillInstallState::installed);
        QVERIFY(!section.polling());
        QVERIFY(section.pending().isEmpty());
        // Feeding stateFor into buildLists shows that the finished install moves pdf into the
        // installed list.
        QCOMPARE(ids(SkillsSectionController::buildLists(
                         sampleCatalog(), [&](const QString& id) { return section.stateFor(id); }, QString())
                         .installed),
                 QStringLiteral("pdf"));
    }

    void installRefusedShowsRetry()
    {
        installFailure = QStringLiteral("droplet_not_ready");
        SkillsSectionController section(deps());
        section.setShown(true);
        section.install(QStringLiteral("web"));
        QCOMPARE(section.stateFor(QStringLiteral("web")), SkillInstallState::error);
        QVERIFY(!section.polling());
        // Index 1 of the featured cards is web, since featured lists pdf then web. The card shows
        // a generic error text rather than the failure code.
        const QVariantMap card = section.featuredSkills().at(1).toMap();
        QCOMPARE(card.value(QStringLiteral("skillId")).toString(), QStringLiteral("web"));
        QCOMPARE(card.value(QStringLiteral("state")).toInt(), int(SkillsSectionController::InstallError));
        QCOMPARE(card.value(QStringLiteral("errorText")).toString(), QStringLiteral("Install failed"));
    }

    void serverReportsError()
    {
        installedAnswers = {
            {}, {installed("tr", InstalledSkillStatus::error, QStringLiteral("Could not fetch tr"))}};
        SkillsSectionController section(deps());
        section.setShown(true);
        section.install(QStringLiteral("tr"));
        QTRY_COMPARE(section.stateFor(QStringLiteral("tr")), SkillInstallState::error);
        QVERIFY(!section.polling());
        // All lists cal and tr once the featured pdf and web are removed, so tr is at index 1. Its
        // card shows the server's last_error text.
        const QVariantMap card = section.allSkills().at(1).toMap();
        QCOMPARE(card.value(QStringLiteral("skillId")).toString(), QStringLiteral("tr"));
        QCOMPARE(card.value(QStringLiteral("errorText")).toString(), QStringLiteral("Could not fetch tr"));
    }

    // A failing poll changes nothing; past the deadline the poll stops and the card stays installing.
    void pollGivesUpAfterItsDeadline()
    {
        installedAnswers = {{}, {installed("cal", InstalledSkillStatus::installing)}};
        SkillsSectionController section(deps());
        section.setShown(true);
        section.install(QStringLiteral("cal"));
        // From here on, every poll fails; the test waits for at least two failed fetches and
        // expects the state to stay installing.
        installedFails = true;
        const int before = installedFetches;
        QTRY_VERIFY(installedFetches >= before + 2);
        QCOMPARE(section.stateFor(QStringLiteral("cal")), SkillInstallState::installing);
        installedFails = false;
        // Advancing the fake clock 361 seconds passes the poll deadline, so the next poll stops
        // instead of fetching again.
        clock.advanceSeconds(361);
        QTRY_VERIFY(!section.polling());
        QCOMPARE(section.stateFor(QStringLiteral("cal")), SkillInstallState::installing);
    }

    // Shown again while the server still installs: the section follows it until it settles.
    void followsInstallationsRunningWhenShown()
    {
        // The first answer, used by the load on show, already reports web as installing, so
        // polling starts without any install call.
        installedAnswers = {{installed("web", InstalledSkillStatus::installing)},
                            {installed("web", InstalledSkillStatus::installed)}};
        SkillsSectionController section(deps());
        section.setShown(true);
        QCOMPARE(section.stateFor(QStringLiteral("web")), SkillInstallState::installing);
        QVERIFY(section.polling());
        QTRY_COMPARE(section.stateFor(QStringLiteral("web")), SkillInstallState::installed);
        QVERIFY(!section.polling());
        QVERIFY(installs.isEmpty());
    }

    void hidingStopsThePoll()
    {
        installedAnswers = {{}, {installed("cal", InstalledSkillStatus::installing)}};
        SkillsSectionController section(deps());
        section.setShown(true);
        section.install(QStringLiteral("cal"));
        QVERIFY(section.polling());
        // Hiding stops the poll at once, with no wait for a pending fetch.
        section.setShown(false);
        QVERIFY(!section.polling());
    }

    // The service: readiness, the gateway URL, the body in order, the credential, the status codes.
    void installSkill_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("failure");
        // Both 200 and 202 count as accepted. A refused token turns into install_failed_401, and a
        // backend that is not ready fails with droplet_not_ready before any request is posted.
        QTest::newRow("accepted") << true << 200 << "";
        QTest::newRow("accepted 202") << true << 202 << "";
        QTest::newRow("token refused") << true << 401 << "SkillsException: install_failed_401";
        QTest::newRow("not ready") << false << 200 << "SkillsException: droplet_not_ready";
    }
    void installSkill()
    {
        QFETCH(bool, ready);
        QFETCH(int, code);
        QFETCH(QString, failure);
        QStringList posts;
        // The service gets a status function and a post function in place of the network, so the
        // test sees the exact URL, token and encoded body.
        SkillsService service(
            HTTPClient(),
            [ready]() -> QCoro::Task<AiStatus> {
                AiStatus s = readyStatus();
                if (!ready)
                    s.status = AiBackendStatus::provisioning;
                co_return s;
            },
            [&posts, code](QString url, QString token, JsonMembers body) -> QCoro::Task<int> {
                // Each post appends the URL, then the token, then the JSON body, so the expected
                // list below has this order.
                posts << url << token << QString::fromUtf8(DropletClient::encode(body));
                co_return code;
            });
        QString error;
        try {
            awaitTask(service.installSkill(QStringLiteral("pdf"), QStringLiteral("hub:pdf")));
        } catch (const std::exception& e) {
            // errorText gives the exception type and its code, for example "SkillsException:
            // install_failed_401".
            error = errorText(e);
        }
        QCOMPARE(error, failure);
        if (ready)
            QCOMPARE(posts,
                     (QStringList{QStringLiteral("https://127.0.3.4:18800/skills/install"),
                                  QStringLiteral("gw-secret"),
                                  QStringLiteral(R"({"skill_id":"pdf","install_target":"hub:pdf"})")}));
        else
            QVERIFY(posts.isEmpty());
    }

    void bodyKeepsOrderAndEscapes()
    {
        // encode keeps insertion order, so z comes before a. It escapes the quote, the backslash
        // and the newline, and writes é as its raw UTF-8 bytes rather than as an escape.
        QCOMPARE(DropletClient::encode({{QStringLiteral("z"), QStringLiteral("a\"b\\\n")},
                                        {QStringLiteral("a"), QStringLiteral("é")}}),
                 QByteArray("{\"z\":\"a\\\"b\\\\\\n\",\"a\":\"\xc3\xa9\"}"));
    }
};

QTEST_GUILESS_MAIN(TestSkills)
#include "tst_skills.moc"
