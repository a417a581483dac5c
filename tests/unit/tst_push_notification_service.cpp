#include "platform/direct_http.h"
#include "services/app_state.h"
#include "services/device_secret_service.h"
#include "services/push_notification_service.h"
#include "support/fake_native_channel.h"
#include "support/fake_stores.h"
#include "support/qcoro_test.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

namespace {
// A loopback stand-in for the backend's push registration endpoint.
struct RegistrationBackend {
    struct Seen {
        QByteArray body;
        QByteArray contentType;
        QByteArray deviceAuth;
        QByteArray authorization;
    };
    QHttpServer server;
    quint16 port = 0;
    int status = 200;
    QList<Seen> seen;

    RegistrationBackend()
    {
        server.route("/api/v1/push/sns/register", [this](const QHttpServerRequest& request) {
            seen.append({request.body(), request.value("content-type"), request.value("x-device-auth"),
                         request.value("authorization")});
            return QHttpServerResponse("application/json", QByteArray("{}"),
                                       static_cast<QHttpServerResponder::StatusCode>(status));
        });
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
};

QStringList& debugLines()
{
    static QStringList lines;
    return lines;
}
void captureDebug(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (QLatin1String(context.category) == QLatin1String("Zembrio"))
        debugLines() << message;
}

QString statusName(PushNotificationPermissionStatus status)
{
    switch (status) {
    case PushNotificationPermissionStatus::authorized:
        return QStringLiteral("authorized");
    case PushNotificationPermissionStatus::denied:
        return QStringLiteral("denied");
    case PushNotificationPermissionStatus::notDetermined:
        return QStringLiteral("notDetermined");
    case PushNotificationPermissionStatus::unsupported:
        break;
    }
    return QStringLiteral("unsupported");
}

const QString secret = QStringLiteral("device-secret");
} // namespace

class TestPushNotificationService : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeNativeChannel> push;
    InMemoryPreferenceStore prefs;
    std::unique_ptr<RegistrationBackend> backend;

    PushNotificationService service() { return PushNotificationService(push, &prefs, backend->baseUrl()); }

    void permission(const char* status)
    {
        push->setResult(QStringLiteral("notificationPermissionStatus"),
                        QCborValue(QString::fromLatin1(status)));
    }
    void pushToken(const QString& token)
    {
        push->setResult(QStringLiteral("requestPushToken"), QCborValue(token));
    }
    QVariant storedSwitch() const { return prefs.value(QStringLiteral("push_notifications_enabled")); }

private Q_SLOTS:
    void init()
    {
        AppState::instance().reset();
        push = std::make_shared<FakeNativeChannel>();
        prefs.values.clear();
        prefs.failWrites = false;
        backend = std::make_unique<RegistrationBackend>();
        QVERIFY(backend->port != 0);
        debugLines().clear();
        qInstallMessageHandler(captureDebug);
    }
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        backend.reset();
    }

    // How each provider method reads the native answers. `answer` is "result:<text>", "null", "bool:<b>",
    // "error:<code>" (a platform error) or "missing" (no native handler).
    void provider_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected"); // "throws" when the error reaches the caller

        QTest::newRow("token trimmed") << "requestPushToken"
                                       << "result: tok-1 \n"
                                       << "tok-1";
        QTest::newRow("token blank") << "requestPushToken"
                                     << "result:  "
                                     << "<none>";
        QTest::newRow("token absent") << "requestPushToken"
                                      << "null"
                                      << "<none>";
        QTest::newRow("token unsupported") << "requestPushToken"
                                           << "error:unsupported"
                                           << "<none>";
        QTest::newRow("token permission_denied") << "requestPushToken"
                                                 << "error:permission_denied"
                                                 << "<none>";
        QTest::newRow("token without provider") << "requestPushToken"
                                                << "missing"
                                                << "<none>";
        QTest::newRow("token other error") << "requestPushToken"
                                           << "error:boom"
                                           << "throws";

        QTest::newRow("status authorized") << "notificationPermissionStatus"
                                           << "result:authorized"
                                           << "authorized";
        QTest::newRow("status denied") << "notificationPermissionStatus"
                                       << "result:denied"
                                       << "denied";
        QTest::newRow("status not_determined") << "notificationPermissionStatus"
                                               << "result:not_determined"
                                               << "notDetermined";
        QTest::newRow("status unknown text") << "notificationPermissionStatus"
                                             << "result:provisional"
                                             << "unsupported";
        QTest::newRow("status absent") << "notificationPermissionStatus"
                                       << "null"
                                       << "unsupported";
        QTest::newRow("status unsupported") << "notificationPermissionStatus"
                                            << "error:unsupported"
                                            << "unsupported";
        QTest::newRow("status without provider") << "notificationPermissionStatus"
                                                 << "missing"
                                                 << "unsupported";
        QTest::newRow("status other error") << "notificationPermissionStatus"
                                            << "error:boom"
                                            << "throws";

        QTest::newRow("grant true") << "requestNotificationPermission"
                                    << "bool:true"
                                    << "true";
        QTest::newRow("grant false") << "requestNotificationPermission"
                                     << "bool:false"
                                     << "false";
        QTest::newRow("grant absent") << "requestNotificationPermission"
                                      << "null"
                                      << "false";
        QTest::newRow("grant unsupported") << "requestNotificationPermission"
                                           << "error:unsupported"
                                           << "false";
        QTest::newRow("grant without provider") << "requestNotificationPermission"
                                                << "missing"
                                                << "false";
        QTest::newRow("grant other error") << "requestNotificationPermission"
                                           << "error:boom"
                                           << "throws";

        QTest::newRow("disable ok") << "disablePushNotifications"
                                    << "null"
                                    << "ok";
        QTest::newRow("disable unsupported") << "disablePushNotifications"
                                             << "error:unsupported"
                                             << "ok";
        QTest::newRow("disable without provider") << "disablePushNotifications"
                                                  << "missing"
                                                  << "ok";
        QTest::newRow("disable other error") << "disablePushNotifications"
                                             << "error:boom"
                                             << "throws";
    }
    void provider()
    {
        QFETCH(QString, method);
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        if (answer == "null")
            push->setResult(method, QCborValue());
        else if (answer.startsWith("result:"))
            push->setResult(method, QCborValue(answer.mid(7)));
        else if (answer.startsWith("bool:"))
            push->setResult(method, QCborValue(answer.mid(5) == "true"));
        else if (answer.startsWith("error:"))
            push->setError(method,
                           NativeChannelError(NativeChannelError::Kind::Platform, answer.mid(6), "m"));
        // "missing": the fake answers MissingImplementation by itself.

        NativePushTokenProvider provider(push);
        auto run = [&]() -> QCoro::Task<QString> {
            if (method == "requestPushToken")
                co_return (co_await provider.requestPushToken()).value_or(QStringLiteral("<none>"));
            if (method == "notificationPermissionStatus")
                co_return statusName(co_await provider.notificationPermissionStatus());
            if (method == "requestNotificationPermission")
                co_return (co_await provider.requestNotificationPermission()) ? QStringLiteral("true")
                                                                              : QStringLiteral("false");
            co_await provider.disablePushNotifications();
            co_return QStringLiteral("ok");
        };
        if (expected == "throws") {
            QVERIFY_THROWS_EXCEPTION(NativeChannelError, awaitTask(run()));
        } else {
            QCOMPARE(awaitTask(run()), expected);
        }
        QCOMPARE(push->callCount(method), 1);
        QVERIFY(push->callsOf(method).at(0).args.isUndefined() || push->callsOf(method).at(0).args.isNull());
    }

    void loadSettings_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("appEnabled");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("first start, not determined") << QVariant() << "not_determined" << false << false;
        QTest::newRow("no choice, authorized") << QVariant() << "authorized" << true << true;
        QTest::newRow("on, but permission denied") << QVariant(true) << "denied" << true << false;
        QTest::newRow("off, authorized") << QVariant(false) << "authorized" << false << false;
        QTest::newRow("on, authorized") << QVariant(true) << "authorized" << true << true;
    }
    void loadSettings()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, status);
        QFETCH(bool, appEnabled);
        QFETCH(bool, enabled);
        if (stored.isValid())
            prefs.values.insert(QStringLiteral("push_notifications_enabled"), stored);
        permission(qPrintable(status));
        auto s = service();
        const auto settings = awaitTask(s.loadSettings());
        QCOMPARE(settings.appEnabled, appEnabled);
        QCOMPARE(settings.enabled(), enabled);
    }

    void registrationRequest()
    {
        pushToken(QStringLiteral(" push-token "));
        auto s = service();
        QVERIFY(awaitTask(s.registerFirstLaunchDevice(secret)));
        QCOMPARE(backend->seen.size(), 1);
        const auto& seen = backend->seen.at(0);
        QCOMPARE(seen.contentType, QByteArray("application/json"));
        QCOMPARE(seen.deviceAuth, secret.toUtf8());
        QCOMPARE(seen.authorization, QByteArray()); // no sign-in token
        const QJsonObject body = QJsonDocument::fromJson(seen.body).object();
        QCOMPARE(body, (QJsonObject{{"platform", DeviceSecretService::osName()}, {"token", "push-token"}}));
    }

    void registrationOutcomes_data()
    {
        QTest::addColumn<QString>("deviceSecret");
        QTest::addColumn<QString>("token"); // null: the provider has none
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("result"); // "true", "false" or the exception text
        QTest::addColumn<int>("requests");
        QTest::newRow("blank secret")
            << "  "
            << "tok" << 200 << "PushNotificationException: device_not_initialized" << 0;
        QTest::newRow("no token, nothing sent") << secret << QString() << 200 << "false" << 0;
        QTest::newRow("201 is success") << secret << "tok" << 201 << "true" << 1;
        QTest::newRow("refused") << secret << "tok" << 500
                                 << "PushNotificationException: SNS registration failed with status 500" << 1;
        QTest::newRow("not found") << secret << "tok" << 404
                                   << "PushNotificationException: SNS registration failed with status 404"
                                   << 1;
    }
    void registrationOutcomes()
    {
        QFETCH(QString, deviceSecret);
        QFETCH(QString, token);
        QFETCH(int, status);
        QFETCH(QString, result);
        QFETCH(int, requests);
        if (!token.isNull())
            pushToken(token);
        backend->status = status;
        auto s = service();
        try {
            const bool registered = awaitTask(s.registerFirstLaunchDevice(deviceSecret));
            QCOMPARE(registered ? QStringLiteral("true") : QStringLiteral("false"), result);
        } catch (const PushNotificationException& e) {
            QCOMPARE(e.toString(), result);
        }
        QCOMPARE(backend->seen.size(), requests);
        if (deviceSecret.trimmed().isEmpty())
            QCOMPARE(push->calls().size(), 0);
    }

    void registrationNetworkFailurePassesThrough()
    {
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        pushToken(QStringLiteral("tok"));
        PushNotificationService s(push, &prefs, QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
        QVERIFY_THROWS_EXCEPTION(HttpsError, awaitTask(s.registerFirstLaunchDevice(secret)));
    }

    void turningOffTellsOnlyTheProvider()
    {
        permission("authorized");
        prefs.values.insert(QStringLiteral("push_notifications_enabled"), true);
        auto s = service();
        const auto settings = awaitTask(s.setNotificationsEnabled(false, secret));
        QCOMPARE(storedSwitch(), QVariant(false));
        QCOMPARE(push->callCount(QStringLiteral("disablePushNotifications")), 1);
        QVERIFY(!settings.appEnabled);
        QCOMPARE(settings.permissionStatus, PushNotificationPermissionStatus::authorized);
        QCOMPARE(backend->seen.size(), 0);

        // A later start sends nothing.
        awaitTask(s.registerAtStartup(secret));
        QCOMPARE(backend->seen.size(), 0);
        QCOMPARE(push->callCount(QStringLiteral("requestPushToken")), 0);
    }

    void turningOnAsksOnceThenRegisters()
    {
        permission("not_determined");
        push->setResult(QStringLiteral("requestNotificationPermission"), QCborValue(true));
        pushToken(QStringLiteral("tok"));
        auto s = service();
        const auto settings = awaitTask(s.setNotificationsEnabled(true, secret));
        QCOMPARE(push->callCount(QStringLiteral("requestNotificationPermission")), 1);
        QCOMPARE(backend->seen.size(), 1);
        QCOMPARE(storedSwitch(), QVariant(true));
        QVERIFY(settings.appEnabled);
        QCOMPARE(settings.permissionStatus, PushNotificationPermissionStatus::authorized);
        QVERIFY(settings.enabled());
    }

    void turningOnWhenAuthorizedDoesNotAsk()
    {
        permission("authorized");
        pushToken(QStringLiteral("tok"));
        auto s = service();
        awaitTask(s.setNotificationsEnabled(true, secret));
        QCOMPARE(push->callCount(QStringLiteral("requestNotificationPermission")), 0);
        QCOMPARE(storedSwitch(), QVariant(true));
    }

    void turningOnRefusedByTheUser()
    {
        permission("denied");
        push->setResult(QStringLiteral("requestNotificationPermission"), QCborValue(false));
        pushToken(QStringLiteral("tok"));
        auto s = service();
        const auto settings = awaitTask(s.setNotificationsEnabled(true, secret));
        QCOMPARE(storedSwitch(), QVariant(false));
        QVERIFY(!settings.appEnabled);
        QCOMPARE(settings.permissionStatus, PushNotificationPermissionStatus::denied);
        QCOMPARE(backend->seen.size(), 0);
    }

    void turningOnWithoutTokenFails()
    {
        permission("authorized");
        pushToken(QStringLiteral(""));
        prefs.values.insert(QStringLiteral("push_notifications_enabled"), true);
        auto s = service();
        try {
            awaitTask(s.setNotificationsEnabled(true, secret));
            QFAIL("turning on should have failed");
        } catch (const PushNotificationException& e) {
            QCOMPARE(e.message, QStringLiteral("push_unavailable"));
        }
        QCOMPARE(storedSwitch(), QVariant(false));
    }

    void turningOnRefusedRegistrationLeavesSwitch()
    {
        permission("authorized");
        pushToken(QStringLiteral("tok"));
        backend->status = 503;
        auto s = service();
        QVERIFY_THROWS_EXCEPTION(PushNotificationException,
                                 awaitTask(s.setNotificationsEnabled(true, secret)));
        QVERIFY(!storedSwitch().isValid());
    }

    void turningOnWithoutDeviceSecret()
    {
        permission("authorized");
        auto s = service();
        try {
            awaitTask(s.setNotificationsEnabled(true, QStringLiteral(" ")));
            QFAIL("turning on should have failed");
        } catch (const PushNotificationException& e) {
            QCOMPARE(e.message, QStringLiteral("device_not_initialized"));
        }
        QCOMPARE(push->calls().size(), 0);
    }

    void startupRegistration_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QVariant>("storedAfter");
        QTest::newRow("first start, not determined: nothing sent")
            << QVariant() << "not_determined" << 0 << QVariant();
        QTest::newRow("first start, already authorized") << QVariant() << "authorized" << 1 << QVariant(true);
        QTest::newRow("switch on") << QVariant(true) << "authorized" << 1 << QVariant(true);
        QTest::newRow("switch on, permission withdrawn") << QVariant(true) << "denied" << 1 << QVariant(true);
        QTest::newRow("switch off") << QVariant(false) << "authorized" << 0 << QVariant(false);
    }
    void startupRegistration()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, status);
        QFETCH(int, requests);
        QFETCH(QVariant, storedAfter);
        if (stored.isValid())
            prefs.values.insert(QStringLiteral("push_notifications_enabled"), stored);
        permission(qPrintable(status));
        pushToken(QStringLiteral("tok"));
        auto s = service();
        awaitTask(s.registerAtStartup(secret));
        QCOMPARE(backend->seen.size(), requests);
        QCOMPARE(storedSwitch(), storedAfter);
        QVERIFY(debugLines().isEmpty());
    }

    void startupRegistrationFailureIsOnlyLogged()
    {
        permission("authorized");
        pushToken(QStringLiteral("tok"));
        backend->status = 500;
        auto s = service();
        awaitTask(s.registerAtStartup(secret));
        QCOMPARE(debugLines(),
                 QStringList{"Push notification registration failed: PushNotificationException: SNS "
                             "registration failed with status 500"});
        QVERIFY(!storedSwitch().isValid());

        debugLines().clear();
        push->setError(QStringLiteral("notificationPermissionStatus"),
                       NativeChannelError(NativeChannelError::Kind::Platform, QStringLiteral("boom")));
        awaitTask(s.registerAtStartup(secret));
        QCOMPARE(debugLines().size(), 1);
        QVERIFY(debugLines().at(0).startsWith(QStringLiteral("Push notification registration failed: ")));
    }
};

QTEST_GUILESS_MAIN(TestPushNotificationService)
#include "tst_push_notification_service.moc"
