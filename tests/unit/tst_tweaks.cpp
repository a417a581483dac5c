// The developer tweaks: the reset to a first start, the server-group panel and the sheet's actions.

#include "base/async.h"
#include "navigation/notices.h"
#include "services/device_secret_service.h"
#include "sheets/tweaks_sheet.h"
#include "support/english_catalogue.h"
#include "support/fake_stores.h"
#include "support/qcoro_test.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Qt unit test that drives TweaksService and TweaksSheetController against in-memory preference
// and secure stores and a chat database file in a temporary directory. Each sheet() call wires the
// controller's dependencies to lambdas that record into the fixture's fields (replaced, copied,
// notifications, groupLoads) or fail on demand (unlinkFailure, storeRefusesOverride,
// secrets.failAll), so tests steer outcomes by setting fields before opening a sheet. init()
// clears every one of those fields plus the shared AppState and Notices singletons, and cleanup()
// waits until no detached task is still running before the next test. Data-driven cases pair a
// _data table with QFETCH.
class TestTweaks : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Preference store whose failWrites flag is switched on or off by the carrier-override lambda
    // just before the real write.
    InMemoryPreferenceStore prefs;
    // Secure store; failAll makes its operations fail, which the reset tests use to provoke a
    // PlatformError.
    InMemorySecureStore secrets;
    // Page names passed to replaceAll, in call order; staying empty means the sheet was never
    // left.
    QStringList replaced;
    QStringList copied;
    // Each entry is the {title, body} pair handed to sendTestNotification.
    QList<QStringList> notifications;
    // Counts calls to the serverGroupsJson dependency, so tests can check how often the panel
    // actually loads.
    int groupLoads = 0;
    QString groupsJson = QStringLiteral("[]");
    // Left empty to model a core with no current group, which the summary shows as unavailable.
    std::optional<qint64> groupIndex;
    // When set, the unlink-reset coroutine throws ZembrioError with this text after its one-unit
    // sleep.
    std::optional<QString> unlinkFailure;
    // Read only after the override lambda's sleep, so the optimistic value shown at once is not
    // affected, only the stored write.
    bool storeRefusesOverride = false;

    // Both the service and seedInstallation use this path; the write-ahead file is the same path
    // with "-wal" appended.
    QString chatPath() const { return dir.filePath(QStringLiteral("chat.db")); }

    // Every call builds a fresh TweaksService and controller, so state kept per opening, such as
    // loaded server groups, is not shared between two sheets.
    std::unique_ptr<TweaksSheetController> sheet()
    {
        TweaksSheetDependencies d;
        // The trailing coroutine is the monthly-unlink reset; its sleep keeps resettingUnlinks()
        // observably true for a moment.
        d.tweaks = std::make_shared<TweaksService>(&prefs, &secrets, chatPath(), [this]() -> QCoro::Task<> {
            co_await sleepFor(1);
            if (unlinkFailure)
                throw ZembrioError(*unlinkFailure);
        });
        d.resetIntro = [this]() -> QCoro::Task<> {
            prefs.remove(QStringLiteral("intro_seen_version"));
            co_return;
        };
        // failWrites is set right before delegating to the real static setter, so a refusal hits
        // only this override write.
        d.setCarrierOverride = [this](VlessCarrierOverride value) -> QCoro::Task<> {
            co_await sleepFor(1);
            prefs.failWrites = storeRefusesOverride;
            co_await TweaksService::setVlessCarrierOverride(value, &prefs);
        };
        // The sleep keeps serverGroupsLoading() true until the load completes.
        d.serverGroupsJson = [this]() -> QCoro::Task<QString> {
            ++groupLoads;
            co_await sleepFor(1);
            co_return groupsJson;
        };
        d.currentGroupIndex = [this]() -> QCoro::Task<std::optional<qint64>> { co_return groupIndex; };
        d.sendTestNotification = [this](QString title, QString body) -> QCoro::Task<> {
            notifications << QStringList{title, body};
            co_return;
        };
        d.replaceAll = [this](QString page) { replaced << page; };
        d.copyText = [this](QString text) { copied << text; };
        auto s = std::make_unique<TweaksSheetController>(d);
        s->open();
        return s;
    }

    // Seeds a full installation: auth values in AppState, three secrets including an unrelated
    // key, four preferences, and both chat database files, all of which a first-time-use reset
    // must remove.
    void seedInstallation()
    {
        AppState::instance().authToken = QStringLiteral("tok");
        AppState::instance().deviceAuth = QStringLiteral("secret");
        secrets.values = {{DeviceSecretService::currentKey, QStringLiteral("secret")},
                          {QStringLiteral("auth_token"), QStringLiteral("tok")},
                          {QStringLiteral("other"), QStringLiteral("x")}};
        prefs.values = {{QStringLiteral("app_locale"), QStringLiteral("fa")},
                        {QStringLiteral("intro_seen_version"), QStringLiteral("1.0+1")},
                        {QStringLiteral("dev_vless_carrier_override"), QStringLiteral("force_quic")},
                        {QStringLiteral("user_dynamic_config:7"), QStringLiteral("{}")}};
        // The null suffix creates chat.db itself; "-wal" creates its companion file.
        for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
            QFile f(chatPath() + suffix);
            // A failure here only returns from this helper; the test function itself keeps
            // running.
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("sqlite");
        }
    }

private Q_SLOTS:
    // The English catalogue must be installed so that qtTrId returns the text the notices are
    // compared with.
    void initTestCase() { QVERIFY(installEnglishCatalogue()); }
    void init()
    {
        AppState::instance().reset();
        prefs.values.clear();
        prefs.failWrites = false;
        secrets.values.clear();
        secrets.failAll = false;
        replaced.clear();
        copied.clear();
        notifications.clear();
        groupLoads = 0;
        groupsJson = QStringLiteral("[]");
        groupIndex.reset();
        unlinkFailure.reset();
        storeRefusesOverride = false;
        // Notices is shared across tests; dismissing it makes text() reflect only this test's
        // notices.
        Notices::instance()->dismiss();
        QFile::remove(chatPath());
        QFile::remove(chatPath() + QStringLiteral("-wal"));
    }
    void cleanup()
    {
        // Waiting here stops a background coroutine from outliving the test while its lambdas
        // still capture this fixture.
        QTRY_COMPARE(detachedTasksRunning(), 0);
        AppState::instance().reset();
    }

    // Expected values starting with "tweaks" are translation ids; any other summary is a 1-based
    // group number.
    void serverGroupInfo_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QVariant>("index"); // invalid: the core has none
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("addresses");
        // The first group lists an empty address and an entry without server_addr; rows expect
        // both to be skipped, keeping a.example and b.example in order.
        const QString two = QStringLiteral(
            R"([{"servers":[{"server_addr":"a.example"},{"server_addr":""},{"x":1},{"server_addr":"b.example"}]},)"
            R"({"servers":[{"server_addr":"c.example"}]}])");
        const QVariant none;
        QTest::newRow("tunnel down") << two << none << "tweaksCurrentGroupUnavailable" << "tweaksNoTunnelContext";
        QTest::newRow("first group, in order, empty skipped") << two << QVariant(0) << "1" << "a.example, b.example";
        QTest::newRow("second group") << two << QVariant(1) << "2" << "c.example";
        QTest::newRow("first group without servers") << R"([{"name":"x"}])" << QVariant(0) << "1" << "tweaksNoServersForGroup";
        // The summary still numbers index 5 as group 6 even though no such group exists.
        QTest::newRow("index past the end") << two << QVariant(5) << "6" << "tweaksNoServersForGroup";
        // A negative index is treated like having no index at all.
        QTest::newRow("negative index") << two << QVariant(-1) << "tweaksCurrentGroupUnavailable" << "tweaksNoTunnelContext";
        // Unparsable JSON yields no servers, but the summary is still built from the index.
        QTest::newRow("not JSON") << "not json" << QVariant(0) << "1" << "tweaksNoServersForGroup";
        QTest::newRow("servers not a list") << R"([{"servers":{"server_addr":"a"}}])" << QVariant(0) << "1"
                                            << "tweaksNoServersForGroup";
    }
    void serverGroupInfo()
    {
        QFETCH(QString, json);
        QFETCH(QVariant, index);
        QFETCH(QString, summary);
        QFETCH(QString, addresses);
        const auto info = TweaksService::serverGroupInfo(
            json, index.isValid() ? std::optional<qint64>(index.toLongLong()) : std::nullopt);
        // For example, index 1 gives summary "2", which is substituted into the tweaksCurrentGroup
        // text.
        const QString expectedSummary =
            summary.startsWith(QLatin1String("tweaks")) ? qtTrId(qPrintable(summary)) : qtTrId("tweaksCurrentGroup").arg(summary);
        QCOMPARE(TweaksSheetController::summaryFor(info), expectedSummary);
        QCOMPARE(TweaksSheetController::addressesFor(info),
                 addresses.startsWith(QLatin1String("tweaks")) ? qtTrId(qPrintable(addresses)) : addresses);
    }

    // Valid JSON is re-indented by two spaces per level, and even an empty array spans two lines;
    // invalid input is returned unchanged.
    void prettyPrintsWithTwoSpaces()
    {
        const auto info = TweaksService::serverGroupInfo(QStringLiteral(R"([{"servers":[]}])"), std::nullopt);
        QCOMPARE(info.prettyJson, QStringLiteral("[\n  {\n    \"servers\": [\n    ]\n  }\n]"));
        QCOMPARE(TweaksService::serverGroupInfo(QStringLiteral("{oops"), 0).prettyJson, QStringLiteral("{oops"));
    }

    // Every secret is removed, including the unrelated "other" key, and every preference, not just
    // the seeded known ones.
    void firstTimeUseResetClearsEverything()
    {
        seedInstallation();
        awaitTask(TweaksService(&prefs, &secrets, chatPath()).resetFirstTimeUseState());
        QVERIFY(!AppState::instance().authToken);
        QVERIFY(!AppState::instance().deviceAuth);
        QVERIFY(secrets.values.isEmpty());
        QVERIFY(prefs.values.isEmpty());
        QVERIFY(!QFile::exists(chatPath()));
        QVERIFY(!QFile::exists(chatPath() + QStringLiteral("-wal")));
        // Without a chat file it succeeds just the same.
        awaitTask(TweaksService(&prefs, &secrets, chatPath()).resetFirstTimeUseState());
    }

    // The checks show the step order: AppState is cleared before the secure store fails, while
    // preferences and the chat file, handled after it, stay intact.
    void firstTimeUseResetStopsAtTheFirstFailure()
    {
        seedInstallation();
        secrets.failAll = true;
        QVERIFY_THROWS_EXCEPTION(PlatformError,
                                 awaitTask(TweaksService(&prefs, &secrets, chatPath()).resetFirstTimeUseState()));
        QVERIFY(!AppState::instance().authToken); // done before the failure, stays done
        QCOMPARE(prefs.values.size(), 4);         // after it: untouched
        QVERIFY(QFile::exists(chatPath()));
    }

    void sheetResetsToAFirstStart_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("done") << false;
        QTest::newRow("store fails") << true;
    }
    // On success the sheet moves to LockScreen and keeps resettingAppState() set; on failure it
    // stays, clears the flag and shows the store's error text.
    void sheetResetsToAFirstStart()
    {
        QFETCH(bool, fails);
        seedInstallation();
        secrets.failAll = fails;
        auto s = sheet();
        s->resetFirstTimeUse();
        QTRY_COMPARE(detachedTasksRunning(), 0);
        if (fails) {
            QVERIFY(replaced.isEmpty());
            QVERIFY(!s->resettingAppState());
            QVERIFY(Notices::instance()->text().contains(QStringLiteral("secure store unavailable")));
        } else {
            QCOMPARE(replaced, QStringList{QStringLiteral("LockScreen")});
            // The sheet is being left: nothing else starts meanwhile.
            QVERIFY(s->resettingAppState());
            // While the sheet is being left these actions must not start, so both of their busy
            // flags stay false.
            s->resetMonthlyUnlinks();
            s->sendTestNotification();
            QVERIFY(!s->resettingUnlinks());
            QVERIFY(!s->sendingTest());
        }
    }

    void unlinkReset_data()
    {
        QTest::addColumn<QVariant>("failure");
        QTest::addColumn<QString>("notice");
        QTest::newRow("done") << QVariant() << "tweaksUnlinksReset";
        QTest::newRow("refused") << QVariant(QStringLiteral("not_test_user")) << "not_test_user";
    }
    // The busy flag turns true synchronously and false once the coroutine ends; a failure reports
    // its message inside tweaksResetFailed.
    void unlinkReset()
    {
        QFETCH(QVariant, failure);
        QFETCH(QString, notice);
        if (failure.isValid())
            unlinkFailure = failure.toString();
        auto s = sheet();
        s->resetMonthlyUnlinks();
        QVERIFY(s->resettingUnlinks());
        QTRY_VERIFY(!s->resettingUnlinks());
        if (failure.isValid())
            QCOMPARE(Notices::instance()->text(), qtTrId("tweaksResetFailed").arg(notice));
        else
            QCOMPARE(Notices::instance()->text(), qtTrId("tweaksUnlinksReset"));
        QVERIFY(replaced.isEmpty()); // the sheet stays
    }

    // Only intro_seen_version is removed before the sheet replaces everything with StartupGate.
    void introResetGoesToTheStartupGate()
    {
        prefs.values[QStringLiteral("intro_seen_version")] = QStringLiteral("1.0+1");
        auto s = sheet();
        s->resetIntroPages();
        QTRY_COMPARE(replaced, QStringList{QStringLiteral("StartupGate")});
        QVERIFY(!prefs.values.contains(QStringLiteral("intro_seen_version")));
    }

    void carrierOverride_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shownAfter");
        QTest::newRow("saved") << false << "force_quic";
        QTest::newRow("store refuses") << true << "follow_server";
    }
    // The chosen value is shown at once; after the write it stays, or falls back to follow_server
    // if the store refuses. The seeded dev_quic_carrier key is removed only when the write
    // succeeds.
    void carrierOverride()
    {
        QFETCH(bool, refused);
        QFETCH(QString, shownAfter);
        storeRefusesOverride = refused;
        prefs.values[QStringLiteral("dev_quic_carrier")] = false;
        auto s = sheet();
        // With no dev_vless_carrier_override stored, follow_server is shown even though
        // dev_quic_carrier is present.
        QCOMPARE(s->carrierOverride(), QStringLiteral("follow_server"));
        s->chooseCarrierOverride(QStringLiteral("force_quic"));
        QCOMPARE(s->carrierOverride(), QStringLiteral("force_quic")); // at once
        QTRY_COMPARE(detachedTasksRunning(), 0);
        QCOMPARE(s->carrierOverride(), shownAfter);
        QCOMPARE(Carrier::wireValue(AppState::instance().carrierOverride), shownAfter);
        QCOMPARE(prefs.values.contains(QStringLiteral("dev_quic_carrier")), refused);
    }

    // The first toggle shows the panel and loads once; hiding and showing again reuses the loaded
    // data, and a fresh sheet loads again, bringing groupLoads to 2.
    void serverGroupPanelLoadsOncePerOpening()
    {
        groupsJson = QStringLiteral(R"([{"servers":[{"server_addr":"a.example"}]}])");
        groupIndex = 0;
        auto s = sheet();
        QCOMPARE(s->serverGroupsJson(), QStringLiteral("[]"));
        s->toggleServerGroups();
        QVERIFY(s->serverGroupsShown());
        QTRY_VERIFY(!s->serverGroupsLoading());
        QCOMPARE(s->groupAddresses(), QStringLiteral("a.example"));
        s->toggleServerGroups();
        s->toggleServerGroups();
        QCOMPARE(groupLoads, 1);
        // The copied text is the pretty-printed JSON, recognisable by its two-space indented
        // object.
        s->copyServerGroups();
        QCOMPARE(copied, QStringList{s->serverGroupsJson()});
        QVERIFY(copied.first().contains(QStringLiteral("\n  {")));
        QCOMPARE(Notices::instance()->text(), qtTrId("tweaksServerGroupsCopied"));
        auto again = sheet();
        again->toggleServerGroups();
        QTRY_COMPARE(groupLoads, 2);
    }

    // The test notification reuses the VPN-expiry title and the one-minute body, then shows the
    // scheduled notice.
    void testNotification()
    {
        auto s = sheet();
        s->sendTestNotification();
        QTRY_VERIFY(!s->sendingTest());
        QCOMPARE(notifications, (QList<QStringList>{{qtTrId("vpnExpiryNotifTitle"), qtTrId("vpnExpiryNotif1min")}}));
        QCOMPARE(Notices::instance()->text(), qtTrId("tweaksTestNotificationScheduled"));
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestTweaks)
#include "tst_tweaks.moc"
