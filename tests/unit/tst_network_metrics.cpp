/*
 * Tests how values from the platform are decoded. NetworkMetrics::fromPlatform turns a CBOR map,
 * or text holding JSON, into nine integer counters, and VpnState::fromNative maps exact lower-case
 * state names to VpnConnectionState. The data rows set out lenient rules: input that is neither a
 * map nor a JSON object gives default metrics, and keys that are absent or not numeric keep their
 * default. Fractions are truncated toward zero and a huge number clamps to the qint64 maximum, but
 * text that is not valid JSON throws NetworkMetricsFormatException. copyWith and the text forms of
 * the state are checked too.
 */
#include "models/network_metrics.h"
#include "models/vpn_state.h"

#include <QCborArray>
#include <QTest>

// Lets NetworkMetrics be a data-table column; QCOMPARE also relies on its operator==.
Q_DECLARE_METATYPE(NetworkMetrics)

class TestNetworkMetrics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fromPlatform_data()
    {
        QTest::addColumn<QCborValue>("value");
        QTest::addColumn<NetworkMetrics>("expected");

        NetworkMetrics upOnly;
        upOnly.uploadBytesPerSecond = 12;
        // 12.9 is truncated to 12; keys that are not present keep their defaults.
        QTest::newRow("json text, one fractional key")
            << QCborValue(QStringLiteral("{\"uploadBytesPerSecond\":12.9}")) << upOnly;
        // JSON that parses but is not an object gives defaults instead of throwing.
        QTest::newRow("json text of an empty array") << QCborValue(QStringLiteral("[]")) << NetworkMetrics{};
        QTest::newRow("json text of a number") << QCborValue(QStringLiteral("42")) << NetworkMetrics{};
        QTest::newRow("json text null") << QCborValue(QStringLiteral(" null ")) << NetworkMetrics{};
        QTest::newRow("null") << QCborValue(QCborValue::Null) << NetworkMetrics{};
        QTest::newRow("integer") << QCborValue(7) << NetworkMetrics{};
        QTest::newRow("array") << QCborValue(QCborArray{1, 2}) << NetworkMetrics{};

        // The positional values follow the order of the nine keys inserted below.
        NetworkMetrics all{1, 2, 3, 4, 5, 6, 11, 8, 9};
        QCborMap map;
        map.insert(QStringLiteral("uploadBytesPerSecond"), 1);
        map.insert(QStringLiteral("downloadBytesPerSecond"), 2);
        map.insert(QStringLiteral("uploadAvgBytesPerSecond10s"), 3);
        map.insert(QStringLiteral("downloadAvgBytesPerSecond10s"), 4);
        map.insert(QStringLiteral("totalUploadBytes"), 5);
        map.insert(QStringLiteral("totalDownloadBytes"), 6);
        map.insert(QStringLiteral("totalBytes"), 11);
        map.insert(QStringLiteral("latestLatencyMs"), 8);
        map.insert(QStringLiteral("avgLatencyMs10s"), 9);
        QTest::newRow("map with all nine keys") << QCborValue(map) << all;

        NetworkMetrics mixed;
        mixed.downloadBytesPerSecond = -3; // truncated toward zero, not floored
        // 2^53 is exactly representable as a double, so this value converts without loss.
        mixed.totalBytes = qint64(1) << 53;
        QCborMap odd;
        // The "100" row shows that numeric text is not parsed.
        odd.insert(QStringLiteral("uploadBytesPerSecond"), QStringLiteral("100")); // text: 0
        odd.insert(QStringLiteral("downloadBytesPerSecond"), -3.7);
        odd.insert(QStringLiteral("totalBytes"), double(qint64(1) << 53));
        // Null and boolean values count as non-numeric and leave their fields at the default.
        odd.insert(QStringLiteral("latestLatencyMs"), QCborValue(QCborValue::Null));
        odd.insert(QStringLiteral("avgLatencyMs10s"), true);
        QTest::newRow("map with odd values") << QCborValue(odd) << mixed;

        NetworkMetrics big;
        // 9007199254740993 is 2^53 + 1, which no double can hold, so getting it back exactly shows
        // JSON integers are not read through a double.
        big.totalUploadBytes = 9007199254740993; // beyond a double's precision: kept exactly
        // 1e300 is far beyond qint64, and the expected value is the clamped maximum.
        big.totalDownloadBytes = std::numeric_limits<qint64>::max();
        QTest::newRow("json text, large integers")
            << QCborValue(
                   QStringLiteral("{\"totalUploadBytes\":9007199254740993,\"totalDownloadBytes\":1e300}"))
            << big;
    }
    void fromPlatform()
    {
        QFETCH(QCborValue, value);
        QFETCH(NetworkMetrics, expected);
        QCOMPARE(NetworkMetrics::fromPlatform(value), expected);
    }

    void undecodableJsonThrows()
    {
        // An unclosed object, empty text and content after a complete value all count as
        // undecodable, unlike " null ", which is valid JSON.
        for (const char* bad : {"{not json", "", "1,2", "{\"a\":1}]", "[1]]"}) {
            QVERIFY_THROWS_EXCEPTION(NetworkMetricsFormatException,
                                     NetworkMetrics::fromPlatform(QCborValue(QString::fromLatin1(bad))));
        }
    }

    void copyWithReplacesOnlyTheRates()
    {
        const NetworkMetrics base{1, 2, 3, 4, 5, 6, 7, 8, 9};
        // Each positional optional replaces the matching leading field; nullopt or an omitted
        // argument keeps the existing value.
        QCOMPARE(base.copyWith(10, std::nullopt, 30), (NetworkMetrics{10, 2, 30, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(base.copyWith(std::nullopt), base);
    }

    void stateFromNative_data()
    {
        QTest::addColumn<QCborValue>("value");
        QTest::addColumn<int>("state");
        QTest::newRow("connecting") << QCborValue(QStringLiteral("connecting"))
                                    << int(VpnConnectionState::connecting);
        QTest::newRow("connected") << QCborValue(QStringLiteral("connected"))
                                   << int(VpnConnectionState::connected);
        QTest::newRow("disconnecting")
            << QCborValue(QStringLiteral("disconnecting")) << int(VpnConnectionState::disconnecting);
        QTest::newRow("disconnected")
            << QCborValue(QStringLiteral("disconnected")) << int(VpnConnectionState::disconnected);
        // Matching is exact and case-sensitive; any other text or non-text value gives unknown.
        QTest::newRow("capitals are unknown")
            << QCborValue(QStringLiteral("Connected")) << int(VpnConnectionState::unknown);
        QTest::newRow("unknown text") << QCborValue(QStringLiteral("up")) << int(VpnConnectionState::unknown);
        QTest::newRow("null") << QCborValue(QCborValue::Null) << int(VpnConnectionState::unknown);
        QTest::newRow("integer") << QCborValue(2) << int(VpnConnectionState::unknown);
    }
    void stateFromNative()
    {
        QFETCH(QCborValue, value);
        QFETCH(int, state);
        QCOMPARE(int(VpnState::fromNative(value)), state);
    }

    void stateTextForm()
    {
        // toString puts the type name and a dot in front, while name gives the bare enumerator.
        QCOMPARE(VpnState::toString(VpnConnectionState::connecting),
                 QStringLiteral("VpnConnectionState.connecting"));
        QCOMPARE(VpnState::name(VpnConnectionState::disconnected), QStringLiteral("disconnected"));
        QCOMPARE(VpnState::toString(VpnConnectionState::unknown),
                 QStringLiteral("VpnConnectionState.unknown"));
    }
};

QTEST_GUILESS_MAIN(TestNetworkMetrics)
#include "tst_network_metrics.moc"
