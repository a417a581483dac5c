// The AI model level: the per-user cache and its key, reading and saving at the backend, the live apply
// to a ready server, and the sheet that reverts a refused choice.

#include "base/async.h"
#include "navigation/notices.h"
#include "services/ai_model_service.h"
#include "services/app_state.h"
#include "sheets/ai_model_sheet.h"
#include "support/fake_native_channel.h"
#include "support/fake_stores.h"
#include "support/jwt_token.h"
#include "support/qcoro_test.h"
#include "widgets/settings_section.h"

#include <QTest>
#include <QTranslator>

namespace {
// The cache key is this prefix plus the uuid in the token that init() sets.
const QString userKey = QStringLiteral("ai_model_level:u-1");
} // namespace

class TestAiModel : public QObject {
    Q_OBJECT

    QTranslator english;
    // A fake transport that records each httpRequest call and answers with the result a test set
    // for it.
    std::shared_ptr<FakeNativeChannel> core;
    // Holds the cached levels; init() clears it and turns failWrites off.
    InMemoryPreferenceStore prefs;
    // What the status callback returns; the live apply depends on this being ready.
    AiStatus serverStatus;
    QStringList applied; // url, token, body of each live apply
    // Status code the fake live apply returns; applyThrows makes it throw instead, standing for a
    // server that cannot be reached.
    int applyCode = 200;
    bool applyThrows = false;

    // Each call builds a new service over the same channel and preferences, so the cache carries
    // over between instances only through prefs.
    AiModelService service()
    {
        return AiModelService(
            HTTPClient(core, 1), &prefs, [this]() -> QCoro::Task<AiStatus> { co_return serverStatus; },
            [this](QString url, QString token, JsonMembers body) -> QCoro::Task<int> {
                // Records three entries per apply, so applied.size() divided by three is the
                // number of applies.
                applied << url << token << QString::fromUtf8(DropletClient::encode(body));
                if (applyThrows)
                    throw DropletClientException(QStringLiteral("certificate from another CA"));
                co_return applyCode;
            });
    }
    // Counts backend requests through the fake channel; live applies go through the callback and
    // are not counted here.
    int backendCalls() const { return core->callCount(QStringLiteral("httpRequest")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(english.load(QStringLiteral(":/i18n/zembrio_en.qm")));
        QCoreApplication::installTranslator(&english);
    }

    void init()
    {
        core = std::make_shared<FakeNativeChannel>();
        prefs.values.clear();
        prefs.failWrites = false;
        AppState::instance().reset();
        // A token whose uuid is u-1, which makes userKey this user's cache key.
        AppState::instance().authToken = tokenWith(R"({"uuid":"u-1","email":"a@b.c"})");
        serverStatus = AiStatus{};
        serverStatus.status = AiBackendStatus::ready;
        // A ready server with an address and a gateway token, so a saved level is applied live
        // unless a test changes the status.
        serverStatus.publicIpv4 = QStringLiteral("127.0.9.9");
        serverStatus.gatewayAdminToken = QStringLiteral("gw");
        applied.clear();
        applyCode = 200;
        applyThrows = false;
        Notices::instance()->dismiss();
    }

    // Only a three-piece token whose payload is JSON holding a string uuid yields one; every other
    // row expects none.
    void uuidFromToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("uuid"); // empty: none
        QTest::newRow("three pieces") << tokenWith(R"({"uuid":"abc"})") << "abc";
        // section keeps the first two dot-separated pieces and drops the third.
        QTest::newRow("two pieces") << tokenWith(R"({"uuid":"abc"})").section('.', 0, 1) << "";
        QTest::newRow("no uuid") << tokenWith(R"({"sub":"abc"})") << "";
        QTest::newRow("uuid a number") << tokenWith(R"({"uuid":5})") << "";
        QTest::newRow("not json") << "a.bm90IGpzb24.c"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void uuidFromToken()
    {
        QFETCH(QString, token);
        QFETCH(QString, uuid);
        // value_or maps no uuid to an empty text, matching the empty column.
        QCOMPARE(AiModelService::uuidFromToken(token).value_or(QString()), uuid);
    }

    void currentLevel_data()
    {
        // An empty cachedAfter means the cache must still hold what it held before; requests is
        // the number of backend reads expected.
        QTest::addColumn<QString>("cached"); // empty: none
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("cachedAfter");
        // A known cached level is served without asking the backend, even though the backend would
        // answer differently.
        QTest::newRow("cached") << "standard" << 200 << QByteArray(R"({"level":"lite"})") << "standard" << 0
                                << "standard";
        QTest::newRow("from the backend")
            << "" << 200 << QByteArray(R"({"level":"advanced"})") << "advanced" << 1 << "advanced";
        // An unknown cached value counts as no cache: the backend is asked and its answer
        // overwrites the key.
        QTest::newRow("cached value unknown")
            << "Ultra" << 200 << QByteArray(R"({"level":"standard"})") << "standard" << 1 << "standard";
        // Level names match exactly, so a capitalised answer is unknown; it, a refusal and an
        // unreadable body all give lite and leave the cache untouched.
        QTest::newRow("unknown answer")
            << "" << 200 << QByteArray(R"({"level":"Advanced"})") << "lite" << 1 << "";
        QTest::newRow("refused") << "" << 500 << QByteArray(R"({"level":"advanced"})") << "lite" << 1 << "";
        QTest::newRow("not json") << "" << 200 << QByteArray("<") << "lite" << 1 << "";
    }
    void currentLevel()
    {
        QFETCH(QString, cached);
        QFETCH(int, code);
        QFETCH(QByteArray, body);
        QFETCH(QString, level);
        QFETCH(int, requests);
        QFETCH(QString, cachedAfter);
        if (!cached.isEmpty())
            prefs.values.insert(userKey, cached);
        // envelope wraps the status code and body into the reply the fake channel returns for each
        // request.
        core->setResult(QStringLiteral("httpRequest"), QCborValue(envelope(code, body)));
        // wire turns the level back into its text for comparison with the column.
        QCOMPARE(AiModel::wire(awaitTask(service().currentLevel())), level);
        QCOMPARE(backendCalls(), requests);
        QCOMPARE(prefs.values.value(userKey).toString(), cachedAfter.isEmpty() ? cached : cachedAfter);
    }

    void tokenWithoutUuidDisablesTheCache()
    {
        // A token without a uuid, so no cache key can be built.
        AppState::instance().authToken = tokenWith(R"({"sub":"x"})");
        core->setResult(QStringLiteral("httpRequest"), QCborValue(envelope(200, R"({"level":"standard"})")));
        QCOMPARE(awaitTask(service().currentLevel()), AiModelLevel::standard);
        QCOMPARE(awaitTask(service().currentLevel()), AiModelLevel::standard);
        // Both reads reached the backend, and nothing was written to the cache.
        QCOMPARE(backendCalls(), 2);
        QVERIFY(prefs.values.isEmpty());
    }

    // Saved at the backend, cached, and applied to a ready server; a provisioning server is skipped.
    void setLevel_data()
    {
        QTest::addColumn<AiBackendStatus>("server");
        QTest::addColumn<bool>("appliedLive");
        QTest::newRow("ready") << AiBackendStatus::ready << true;
        QTest::newRow("provisioning") << AiBackendStatus::provisioning << false;
    }
    void setLevel()
    {
        QFETCH(AiBackendStatus, server);
        QFETCH(bool, appliedLive);
        serverStatus.status = server;
        core->setResult(QStringLiteral("httpRequest"), QCborValue(envelope(200, R"({"level":"advanced"})")));
        // The backend answers 200; the level is then cached and, for a ready server, applied live.
        awaitTask(service().setLevel(AiModelLevel::advanced));
        const QCborMap record = core->callsOf(QStringLiteral("httpRequest")).first().args.toMap();
        QCOMPARE(record.value(QStringLiteral("method")).toString(), QStringLiteral("PUT"));
        QCOMPARE(record.value(QStringLiteral("path")).toString(), AiModelService::levelPath);
        QCOMPARE(prefs.values.value(userKey).toString(), QStringLiteral("advanced"));
        // The apply goes to the server's public address with the gateway admin token and a JSON
        // body naming the level.
        if (appliedLive)
            QCOMPARE(applied, (QStringList{QStringLiteral("https://127.0.9.9:18800/model-level"),
                                           QStringLiteral("gw"), QStringLiteral(R"({"level":"advanced"})")}));
        else
            QVERIFY(applied.isEmpty());
    }

    void refusedSaveKeepsTheCache()
    {
        prefs.values.insert(userKey, QStringLiteral("standard"));
        core->setResult(QStringLiteral("httpRequest"), QCborValue(envelope(500, "{}")));
        QString error;
        try {
            awaitTask(service().setLevel(AiModelLevel::advanced));
        } catch (const AiModelException& e) {
            error = e.toString();
        }
        // toString adds the class name in front; the code carries the status, as in
        // save_failed_500.
        QCOMPARE(error, QStringLiteral("AiModelException: save_failed_500"));
        QCOMPARE(prefs.values.value(userKey).toString(), QStringLiteral("standard"));
        // Nothing is applied live after a refused save.
        QVERIFY(applied.isEmpty());
    }

    // The AI server does not take the level (refused, unreachable): the choice fails with
    // "apply_failed", the backend is given the previous level back, and the cache keeps it: what the
    // app shows is the level the server holds.
    void liveApplyFailureKeepsTheLevelThatHolds_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("throws");
        // Rows expect a refused token, a redirect and a thrown transport error all to count as a
        // failed apply.
        QTest::newRow("token refused") << 401 << false;
        QTest::newRow("redirected") << 307 << false;
        QTest::newRow("unreachable") << 0 << true;
    }
    void liveApplyFailureKeepsTheLevelThatHolds()
    {
        QFETCH(int, code);
        QFETCH(bool, throws);
        applyCode = code;
        applyThrows = throws;
        prefs.values.insert(userKey, QStringLiteral("standard"));
        // Every backend request answers 200, so both the save and the restoring save succeed at
        // the backend.
        core->setResult(QStringLiteral("httpRequest"), QCborValue(envelope(200, "{}")));
        QString error;
        try {
            awaitTask(service().setLevel(AiModelLevel::lite));
        } catch (const AiModelException& e) {
            error = e.code;
        }
        QCOMPARE(error, QStringLiteral("apply_failed"));
        // One live apply was tried: the previous level goes back to the backend only and is not
        // applied again.
        QCOMPARE(applied.size(), 3);
        QCOMPARE(prefs.values.value(userKey).toString(), QStringLiteral("standard"));
        const auto puts = core->callsOf(QStringLiteral("httpRequest"));
        // Two saves reached the backend: the chosen level first, then the previous one.
        QCOMPARE(puts.size(), 2);
        const auto bodyOf = [](const QCborValue& call) {
            return call.toMap().value(QStringLiteral("body")).toByteArray();
        };
        QVERIFY2(bodyOf(puts.at(0).args).contains("\"lite\""), bodyOf(puts.at(0).args).constData());
        QVERIFY2(bodyOf(puts.at(1).args).contains("\"standard\""), bodyOf(puts.at(1).args).constData());
        // The cache still holds the previous level, so the next reading returns it.
        QCOMPARE(awaitTask(service().currentLevel()), AiModelLevel::standard);
    }

    void clearCachedLevel()
    {
        prefs.values.insert(userKey, QStringLiteral("advanced"));
        prefs.values.insert(QStringLiteral("ai_model_level:someone-else"), QStringLiteral("lite"));
        // Built without status or apply callbacks; clearing the cache needs neither.
        AiModelService(HTTPClient(core, 1), &prefs).clearCachedLevel();
        QVERIFY(!prefs.values.contains(userKey));
        // Only this user's key is removed; another user's key stays.
        QVERIFY(prefs.values.contains(QStringLiteral("ai_model_level:someone-else")));
        // The next reading asks the backend.
        core->setResult(QStringLiteral("httpRequest"), QCborValue(envelope(200, R"({"level":"standard"})")));
        QCOMPARE(awaitTask(service().currentLevel()), AiModelLevel::standard);
        // With no cached level, the read went to the backend once.
        QCOMPARE(backendCalls(), 1);
    }

    // The sheet: a refused choice goes back to the previous level with a notice; a tap while saving
    // does nothing.
    void sheetRevertsARefusedChoice()
    {
        int saves = 0;
        bool refuse = true;
        bool hold = true;
        AiModelSheetDependencies d;
        d.currentLevel = []() -> QCoro::Task<AiModelLevel> { co_return AiModelLevel::standard; };
        // While hold is true the fake save re-checks every 5 ms, keeping the save pending; it then
        // throws save_failed_500 if refuse is still true.
        d.setLevel = [&](AiModelLevel) -> QCoro::Task<> {
            ++saves;
            while (hold)
                co_await sleepFor(5);
            if (refuse)
                throw AiModelException(QStringLiteral("save_failed_500"));
        };
        AiModelSheetController sheet(d);
        // The sheet reports loading until open() has read the current level.
        QVERIFY(sheet.loading());
        // The fake reader finishes without suspending, so the level is already selected when open
        // returns.
        sheet.open();
        QCOMPARE(sheet.selected(), AiModelLevels::Standard);
        QVERIFY(!sheet.loading());

        sheet.choose(AiModelLevels::Standard); // already selected
        QCOMPARE(saves, 0);
        // The choice shows at once while its save is still pending.
        sheet.choose(AiModelLevels::Advanced);
        QCOMPARE(sheet.selected(), AiModelLevels::Advanced);
        QVERIFY(sheet.saving());
        // Ignored while a save is pending: no second save starts.
        sheet.choose(AiModelLevels::Lite);
        QCOMPARE(saves, 1);
        hold = false;
        // Once hold is cleared the pending save fails; the selection goes back to the previous
        // level and a notice appears.
        QTRY_VERIFY(!sheet.saving());
        QCOMPARE(sheet.selected(), AiModelLevels::Standard);
        QCOMPARE(Notices::instance()->text(), QStringLiteral("Could not update the AI model. Try again."));

        refuse = false;
        // hold stays false, so this save finishes at once and the choice stays.
        sheet.choose(AiModelLevels::Lite);
        QTRY_VERIFY(!sheet.saving());
        QCOMPARE(sheet.selected(), AiModelLevels::Lite);
    }

    // The server did not take the choice: the sheet shows the level that holds, says so and offers the
    // same choice again; taken the second time, the offer goes.
    void sheetOffersAgainWhatTheServerDidNotTake()
    {
        int saves = 0;
        bool serverTakes = false;
        AiModelSheetDependencies d;
        d.currentLevel = []() -> QCoro::Task<AiModelLevel> { co_return AiModelLevel::lite; };
        d.setLevel = [&](AiModelLevel) -> QCoro::Task<> {
            ++saves;
            // apply_failed stands for a level the backend accepted but the server did not.
            if (!serverTakes)
                throw AiModelException(QStringLiteral("apply_failed"));
            co_return;
        };
        AiModelSheetController sheet(d);
        sheet.open();
        sheet.choose(AiModelLevels::Advanced);
        QTRY_VERIFY(!sheet.saving());
        // Unlike a refused save, apply_failed raises no notice; the sheet shows the level that
        // holds and keeps the choice for a retry.
        QCOMPARE(sheet.selected(), AiModelLevels::Lite);
        QCOMPARE(sheet.retryLevel(), AiModelLevels::Advanced);
        QCOMPARE(Notices::instance()->text(), QString());

        serverTakes = true;
        // retry() sends the offered level again, and this time the save succeeds.
        sheet.retry();
        QTRY_VERIFY(!sheet.saving());
        QCOMPARE(saves, 2);
        QCOMPARE(sheet.selected(), AiModelLevels::Advanced);
        QCOMPARE(sheet.retryLevel(), AiModelLevels::Unknown);
    }

    void settingsShowsTheLevelOnceShown()
    {
        int reads = 0;
        SettingsSectionController section([&]() -> QCoro::Task<AiModelLevel> {
            ++reads;
            co_return AiModelLevel::advanced;
        });
        // Nothing is read until the section is shown; the fake reader finishes at once, so the
        // level is set when setShown returns.
        QCOMPARE(section.level(), AiModelLevels::Unknown);
        section.setShown(true);
        QCOMPARE(section.level(), AiModelLevels::Advanced);
        QCOMPARE(reads, 1);
    }
};

QTEST_GUILESS_MAIN(TestAiModel)
#include "tst_ai_model.moc"
