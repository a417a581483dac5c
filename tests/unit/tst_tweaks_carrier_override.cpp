/*
 * Checks how the VLESS carrier override travels between AppState and the preference store through
 * TweaksService. A stored legacy flag is loaded first, then a new choice is written and read back,
 * and a store that refuses writes must leave AppState unchanged.
 */
#include "services/app_state.h"
#include "services/tweaks_service.h"
#include "support/fake_stores.h"
#include "support/qcoro_test.h"

#include <QTest>

class TestTweaksCarrierOverride : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // AppState is a process-wide singleton, so it is reset before and after each test. Otherwise a
    // carrier chosen in one row would carry into the next.
    void init() { AppState::instance().reset(); }
    void cleanup() { AppState::instance().reset(); }

    void choosingStoresTheWireValueAndDropsTheOldFlag_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("effective");
        // The follow-server row expects http2 as the effective wire value, taken from the state
        // left by reset().
        QTest::newRow("follow server") << int(VlessCarrierOverride::followServer) << "follow_server"
                                       << "http2";
        QTest::newRow("http2") << int(VlessCarrierOverride::forceHttp2) << "force_http2"
                               << "http2";
        QTest::newRow("quic") << int(VlessCarrierOverride::forceQuic) << "force_quic"
                              << "quic";
    }
    void choosingStoresTheWireValueAndDropsTheOldFlag()
    {
        QFETCH(int, value);
        QFETCH(QString, stored);
        QFETCH(QString, effective);
        InMemoryPreferenceStore prefs;
        // The old boolean flag set to true must load as forceQuic. That gives each row a starting
        // state to move away from.
        prefs.values.insert(QStringLiteral("dev_quic_carrier"), true);
        awaitTask(TweaksService::loadDevFlags(&prefs));
        QCOMPARE(AppState::instance().carrierOverride, VlessCarrierOverride::forceQuic);

        awaitTask(TweaksService::setVlessCarrierOverride(VlessCarrierOverride(value), &prefs));
        QCOMPARE(prefs.values.value(QStringLiteral("dev_vless_carrier_override")).toString(), stored);
        // Saving the new wire value must also delete the legacy flag, or the next load could apply
        // it again.
        QVERIFY(!prefs.contains(QStringLiteral("dev_quic_carrier")));
        QCOMPARE(AppState::instance().effectiveVlessCarrierWireValue(), effective);

        // The next start reads the same choice back.
        AppState::instance().reset();
        awaitTask(TweaksService::loadDevFlags(&prefs));
        QCOMPARE(int(AppState::instance().carrierOverride), value);
    }

    void aStoreThatCannotWriteLeavesTheStateAlone()
    {
        InMemoryPreferenceStore prefs;
        prefs.failWrites = true;
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(TweaksService::setVlessCarrierOverride(
                                                    VlessCarrierOverride::forceQuic, &prefs)));
        // After the failed write the override is still followServer, the value reset() leaves.
        QCOMPARE(AppState::instance().carrierOverride, VlessCarrierOverride::followServer);
    }
};

QTEST_GUILESS_MAIN(TestTweaksCarrierOverride)
#include "tst_tweaks_carrier_override.moc"
