// A signed-in start while the backend misbehaves on the per-user config the start refreshes: the home
// screen comes up with the session and the cached config kept, and connecting works once the backend
// answers again. A refused session ends the session at the start instead.

#include "fault_fixture.h"

#include <QJsonArray>

using namespace e2e;

namespace {
const QString dynamicConfigPath = QStringLiteral("/api/v1/user/dynamic-config");
// The per-user config the app caches in its preferences.
const QRegularExpression cachedConfig(QStringLiteral("vless_carrier"));
} // namespace

class TestE2eFaultsStart : public FaultFixture {
    Q_OBJECT

    bool configCached() { return !filesMatching(stack->folder(), cachedConfig).isEmpty(); }

    // The app's log says the refresh did not succeed.
    bool refreshFailed()
    {
        const QJsonArray lines =
            app()
                .request({{QStringLiteral("cmd"), QStringLiteral("log")}, {QStringLiteral("since"), 0}})
                .value(QStringLiteral("lines"))
                .toArray();
        for (const QJsonValue& line : lines)
            if (line.toString().contains(QLatin1String("[dynamic-config] refresh failed")) ||
                line.toString().contains(QLatin1String("[dynamic-config] refresh error")))
                return true;
        return false;
    }

private Q_SLOTS:
    void init() { startStack(); }
    void cleanup() { stopStack(); }

    void dynamicConfigFaultsAtStart_data() { addFaultKindRows(); }
    void dynamicConfigFaultsAtStart()
    {
        QFETCH(QString, kind);
        QVERIFY(!signUpAndReachHome(app(), *backend, email, password).isEmpty());
        const QString token = storedToken();
        QVERIFY(InspectorClient::waitFor([&] { return configCached(); }));
        stack->stopApp();

        injectFault(kind, dynamicConfigPath);
        QVERIFY2(stack->startApp().isEmpty(), "the app did not start again");
        if (kind == QLatin1String("invalid_auth")) {
            QVERIFY(onlyPage(app(), QStringLiteral("AuthPage"), startDeadlineMs));
            QVERIFY(InspectorClient::waitFor([&] { return storedToken().isEmpty(); }));
            return;
        }
        QVERIFY(onlyPage(app(), QStringLiteral("VpnHomePage"), startDeadlineMs));
        QVERIFY(InspectorClient::waitFor([&] { return refreshFailed(); }));
        QVERIFY(stack->appRunning());
        QCOMPARE(storedToken(), token);
        QVERIFY(configCached());

        clearFaults();
        QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
        QVERIFY(InspectorClient::waitFor([&] {
            return textOf(app(), QStringLiteral("home_status_label")) == QLatin1String("CONNECTION SECURED");
        }));
    }
};

QTEST_GUILESS_MAIN(TestE2eFaultsStart)
#include "tst_e2e_faults_start.moc"
