/*
 * Unit tests for AppState's carrier settings and token-linked unlinked flag, SessionManager's
 * invalid-auth check and session invalidation, and TweaksService loading dev flags from a
 * preference store. Most tests are data-driven, with rows for letter case, surrounding blanks,
 * unknown spellings and missing values. init resets the AppState singleton because tests write its
 * token, carrier override and server carrier directly. Invalidation tests install a coroutine
 * handler on SessionManager and remove it again before returning.
 */
#include "base/async.h"
#include "services/app_state.h"
#include "services/session_manager.h"
#include "services/tweaks_service.h"
#include "support/fake_stores.h"
#include "support/qcoro_test.h"

#include <QTest>

// Registering the enums lets them be QTest column types and be read back with QFETCH.
Q_DECLARE_METATYPE(VlessCarrier)
Q_DECLARE_METATYPE(VlessCarrierOverride)

class TestAppState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { AppState::instance().reset(); }

    void carrierParse_data()
    {
        // A QVariant column lets a row carry no value at all, which the test turns into an empty
        // optional, as distinct from an empty string.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<VlessCarrier>("expected");
        // Parsing trims blanks and ignores case. Anything other than quic, including h3, an empty
        // string or no value, yields http2.
        QTest::newRow("quic") << QVariant(QStringLiteral("quic")) << VlessCarrier::quic;
        QTest::newRow("capitals with blanks") << QVariant(QStringLiteral("  QUIC \t")) << VlessCarrier::quic;
        QTest::newRow("h3") << QVariant(QStringLiteral("h3")) << VlessCarrier::http2;
        QTest::newRow("http2") << QVariant(QStringLiteral("http2")) << VlessCarrier::http2;
        QTest::newRow("empty") << QVariant(QString()) << VlessCarrier::http2;
        QTest::newRow("none") << QVariant() << VlessCarrier::http2;
    }
    void carrierParse()
    {
        QFETCH(QVariant, value);
        QFETCH(VlessCarrier, expected);
        // An invalid QVariant maps to std::nullopt, so the "none" row differs from the "empty"
        // row.
        const auto text = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        QCOMPARE(Carrier::parse(text), expected);
    }

    void overrideParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<VlessCarrierOverride>("expected");
        // Override parsing also trims and ignores case but needs the underscore spelling; anything
        // unrecognised falls back to followServer.
        QTest::newRow("force_quic mixed case")
            << QStringLiteral("  Force_QUIC ") << VlessCarrierOverride::forceQuic;
        QTest::newRow("force_http2 capitals")
            << QStringLiteral(" FORCE_HTTP2  ") << VlessCarrierOverride::forceHttp2;
        QTest::newRow("follow_server")
            << QStringLiteral("follow_server") << VlessCarrierOverride::followServer;
        QTest::newRow("hyphen is unknown")
            << QStringLiteral("force-quic") << VlessCarrierOverride::followServer;
        QTest::newRow("empty") << QString() << VlessCarrierOverride::followServer;
    }
    void overrideParse()
    {
        QFETCH(QString, text);
        QFETCH(VlessCarrierOverride, expected);
        QCOMPARE(Carrier::parseOverride(text), expected);
    }

    void effectiveCarrier_data()
    {
        QTest::addColumn<VlessCarrierOverride>("override");
        QTest::addColumn<VlessCarrier>("server");
        QTest::addColumn<QString>("wire");
        // A forcing override decides the wire value, while followServer passes the server's
        // carrier through.
        QTest::newRow("forceQuic over http2")
            << VlessCarrierOverride::forceQuic << VlessCarrier::http2 << "quic";
        QTest::newRow("forceHttp2 over quic")
            << VlessCarrierOverride::forceHttp2 << VlessCarrier::quic << "http2";
        QTest::newRow("follow http2") << VlessCarrierOverride::followServer << VlessCarrier::http2 << "http2";
        QTest::newRow("follow quic") << VlessCarrierOverride::followServer << VlessCarrier::quic << "quic";
    }
    void effectiveCarrier()
    {
        QFETCH(VlessCarrierOverride, override);
        QFETCH(VlessCarrier, server);
        QFETCH(QString, wire);
        auto& state = AppState::instance();
        state.carrierOverride = override;
        state.vlessCarrier = server;
        QCOMPARE(state.effectiveVlessCarrierWireValue(), wire);
    }

    void textForms()
    {
        // toString gives the "Type.value" form, whereas wireValue gives the snake_case text.
        QCOMPARE(Carrier::toString(VlessCarrier::quic), QStringLiteral("VlessCarrier.quic"));
        QCOMPARE(Carrier::toString(VlessCarrierOverride::forceHttp2),
                 QStringLiteral("VlessCarrierOverride.forceHttp2"));
        QCOMPARE(Carrier::wireValue(VlessCarrierOverride::followServer), QStringLiteral("follow_server"));
    }

    // The unlinked flag belongs to the token that was current when it was set. Switching back to
    // token-a brings it back, and clearing it needs an explicit false.
    void unlinkedIsTiedToTheToken()
    {
        auto& state = AppState::instance();
        state.authToken = QStringLiteral("token-a");
        QVERIFY(!state.currentDeviceUnlinked());
        state.setCurrentDeviceUnlinked(true);
        QVERIFY(state.currentDeviceUnlinked());
        // A new sign-in ends the unlinked state without any reset.
        state.authToken = QStringLiteral("token-b");
        QVERIFY(!state.currentDeviceUnlinked());
        state.authToken = QStringLiteral("token-a");
        QVERIFY(state.currentDeviceUnlinked());
        state.setCurrentDeviceUnlinked(false);
        QVERIFY(!state.currentDeviceUnlinked());
    }

    void unlinkedWhileSignedOutIsNotUnlinked()
    {
        auto& state = AppState::instance();
        // Without a token, setting the flag has no visible effect.
        state.setCurrentDeviceUnlinked(true);
        QVERIFY(!state.currentDeviceUnlinked());
    }

    void isInvalidAuth_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("expected");
        // Only status 401 with a JSON object whose "error" is the string invalid_auth counts. A
        // 403, an array, HTML or a numeric error all give false.
        QTest::newRow("401 invalid_auth") << 401 << QByteArray(R"({"error":"invalid_auth"})") << true;
        QTest::newRow("403 invalid_auth") << 403 << QByteArray(R"({"error":"invalid_auth"})") << false;
        QTest::newRow("401 empty body") << 401 << QByteArray() << false;
        QTest::newRow("401 array") << 401 << QByteArray(R"(["invalid_auth"])") << false;
        QTest::newRow("401 other code") << 401 << QByteArray(R"({"error":"invalid_device"})") << false;
        QTest::newRow("401 html") << 401 << QByteArray("<html>invalid_auth</html>") << false;
        QTest::newRow("401 error not text") << 401 << QByteArray(R"({"error":1})") << false;
    }
    void isInvalidAuth()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, expected);
        QCOMPARE(SessionManager::isInvalidAuth(status, body), expected);
    }

    void invalidationRunsTheHandlerOnce()
    {
        auto& state = AppState::instance();
        state.authToken = QStringLiteral("the-token");
        QStringList cleared;
        // The handler receives the token being cleared, so the list shows both how many times it
        // ran and with which token.
        SessionManager::instance().onSessionInvalidated = [&](QString token) -> QCoro::Task<> {
            cleared << token;
            co_await sleepFor(20); // the second call arrives while the first still runs
        };
        auto first = SessionManager::instance().invalidateSession();
        // The token is cleared synchronously, before the handler reaches its sleep.
        QVERIFY(!state.authToken); // cleared before the first wait
        // This second call finds no token left, so it never runs the handler; the list therefore
        // holds one entry.
        awaitTask(SessionManager::instance().invalidateSession());
        awaitTask(std::move(first));
        QCOMPARE(cleared, QStringList{QStringLiteral("the-token")});
        SessionManager::instance().onSessionInvalidated = nullptr;
    }

    void invalidationWhileSignedOutDoesNothing()
    {
        bool called = false;
        SessionManager::instance().onSessionInvalidated = [&](QString) -> QCoro::Task<> {
            called = true;
            co_return;
        };
        // With no token stored, invalidation returns without calling the handler.
        awaitTask(SessionManager::instance().invalidateSession());
        QVERIFY(!called);
        SessionManager::instance().onSessionInvalidated = nullptr;
    }

    void devFlags_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("legacy");
        QTest::addColumn<VlessCarrierOverride>("expected");
        // The legacy boolean is used only when the text key is absent. Stored text wins even when
        // it says follow_server, and unknown text falls back to followServer.
        QTest::newRow("legacy quic") << QVariant() << QVariant(true) << VlessCarrierOverride::forceQuic;
        QTest::newRow("nothing stored") << QVariant() << QVariant() << VlessCarrierOverride::followServer;
        QTest::newRow("text wins over legacy") << QVariant(QStringLiteral("follow_server")) << QVariant(true)
                                               << VlessCarrierOverride::followServer;
        QTest::newRow("capitals and blanks")
            << QVariant(QStringLiteral(" FORCE_HTTP2 ")) << QVariant() << VlessCarrierOverride::forceHttp2;
        QTest::newRow("hyphen") << QVariant(QStringLiteral("force-quic")) << QVariant()
                                << VlessCarrierOverride::followServer;
    }
    void devFlags()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, legacy);
        QFETCH(VlessCarrierOverride, expected);
        InMemoryPreferenceStore prefs;
        // Keys are inserted only when a row gives a value, so an invalid QVariant means the key is
        // missing from the store.
        if (stored.isValid())
            prefs.values.insert(QString::fromLatin1(TweaksService::carrierOverrideKey), stored);
        if (legacy.isValid())
            prefs.values.insert(QString::fromLatin1(TweaksService::legacyQuicKey), legacy);
        // loadDevFlags writes its result into the shared AppState, which the next line reads back.
        awaitTask(TweaksService::loadDevFlags(&prefs));
        QCOMPARE(AppState::instance().carrierOverride, expected);
    }
};

// Builds main around QCoreApplication, which gives the coroutine sleeps an event loop without a
// GUI.
QTEST_GUILESS_MAIN(TestAppState)
#include "tst_app_state.moc"
