// The notification settings sheet's controller: the rows by permission state, and every path of the
// switch through the push service.

#include "base/async.h"
#include "services/unseen_reply_notifier.h"
#include "sheets/notification_settings_sheet.h"
#include "support/english_catalogue.h"
#include "support/fake_native_channel.h"
#include "support/fake_stores.h"
#include "support/qcoro_test.h"

#include <QSignalSpy>
#include <QTest>

using Permission = PushNotificationPermissionStatus;
Q_DECLARE_METATYPE(PushNotificationPermissionStatus)

class TestNotificationSettings : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeNativeChannel> push;
    // Shared by every controller and service a test builds, so the stored switch can be checked
    // after the sheet has acted.
    InMemoryPreferenceStore prefs;
    QList<QByteArray> registrations; // bodies sent
    // HTTP status that the registration lambda returns.
    int registrationStatus = 200;
    // When set, the registration lambda throws HttpsError instead of recording a body.
    bool registrationUnreachable = false;
    QString secret = QStringLiteral("device-secret");

    // Builds a controller whose push calls all go through the test channel and whose registration
    // HTTP goes through the lambda below, then opens it so loading starts; tests wait for
    // loading() to turn false before acting.
    std::unique_ptr<NotificationSettingsSheetController> sheet()
    {
        NotificationSettingsDependencies deps;
        // A factory, so each call makes a new PushNotificationService over the same channel and
        // preferences.
        deps.push = [this] {
            return std::make_shared<PushNotificationService>(
                push, &prefs, QStringLiteral("http://backend.test"),
                [this](QUrl, QByteArray body, QMap<QString, QString>) -> QCoro::Task<DirectHttpResponse> {
                    // The throwing path returns before recording, so registrations counts only
                    // requests that got an HTTP reply.
                    if (registrationUnreachable)
                        throw HttpsError(QStringLiteral("unreachable"));
                    registrations << body;
                    co_return DirectHttpResponse{registrationStatus, {}};
                });
        };
        // Read through this when the controller asks, so a value set before sheet() is the one it
        // sees.
        deps.deviceSecret = [this] { return secret; };
        deps.preferences = &prefs;
        auto s = std::make_unique<NotificationSettingsSheetController>(deps);
        s->open();
        return s;
    }

    // Scripts the reply to the permission status query as platform text such as "denied".
    void permission(const char* status)
    {
        push->setResult(QStringLiteral("notificationPermissionStatus"),
                        QCborValue(QString::fromLatin1(status)));
    }

private Q_SLOTS:
    // error() is compared with qtTrId translations, which need the catalogue installed.
    void initTestCase() { QVERIFY(installEnglishCatalogue()); }
    // Data rows reuse one test object, so every fixture member is reset before each row.
    void init()
    {
        push = std::make_shared<FakeNativeChannel>();
        prefs.values.clear();
        registrations.clear();
        registrationStatus = 200;
        registrationUnreachable = false;
        secret = QStringLiteral("device-secret");
    }
    // Waits until detached tasks have finished, so none outlives the test and touches the next
    // test's fixtures.
    void cleanup() { QTRY_COMPARE(detachedTasksRunning(), 0); }

    // Unless permission is authorized, the subtitle ignores appEnabled; these results are
    // catalogue ids, not translated text.
    void pushRowSubtitle_data()
    {
        QTest::addColumn<bool>("appEnabled");
        QTest::addColumn<Permission>("status");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("on, authorized") << true << Permission::authorized << "notificationsOn";
        QTest::newRow("off, authorized") << false << Permission::authorized << "notificationsOff";
        QTest::newRow("on, denied") << true << Permission::denied << "notificationsOffPermissionBlocked";
        QTest::newRow("off, denied") << false << Permission::denied << "notificationsOffPermissionBlocked";
        QTest::newRow("on, not determined")
            << true << Permission::notDetermined << "notificationsOffPermissionNotRequested";
        QTest::newRow("off, not determined")
            << false << Permission::notDetermined << "notificationsOffPermissionNotRequested";
        QTest::newRow("unsupported") << true << Permission::unsupported << "aboutUnavailable";
    }
    void pushRowSubtitle()
    {
        QFETCH(bool, appEnabled);
        QFETCH(Permission, status);
        QFETCH(QString, subtitle);
        // pushSubtitleFor is static and takes the pair directly, so no sheet is built.
        QCOMPARE(NotificationSettingsSheetController::pushSubtitleFor({appEnabled, status}), subtitle);
    }

    void permissionRow_data()
    {
        QTest::addColumn<Permission>("status");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("label");
        QTest::newRow("authorized") << Permission::authorized << "notificationsPermissionEnabled"
                                    << "notificationsAllowed";
        QTest::newRow("denied") << Permission::denied << "notificationsPermissionDenied"
                                << "notificationsBlocked";
        QTest::newRow("not determined") << Permission::notDetermined << "notificationsPermissionWillAsk"
                                        << "notificationsAsk";
        QTest::newRow("unsupported") << Permission::unsupported << "notificationsPermissionUnsupported"
                                     << "aboutUnavailable";
    }
    void permissionRow()
    {
        QFETCH(Permission, status);
        QFETCH(QString, subtitle);
        QFETCH(QString, label);
        QCOMPARE(NotificationSettingsSheetController::permissionSubtitleFor(status), subtitle);
        QCOMPARE(NotificationSettingsSheetController::permissionLabelFor(status), label);
    }

    void firstStartShowsOffNotRequested()
    {
        // With nothing stored and permission not yet asked, the switch reads off.
        permission("not_determined");
        auto s = sheet();
        QTRY_VERIFY(!s->loading());
        QVERIFY(!s->enabled());
        QCOMPARE(s->pushSubtitle(), QStringLiteral("notificationsOffPermissionNotRequested"));
        QCOMPARE(s->permissionLabel(), QStringLiteral("notificationsAsk"));
        QVERIFY(s->error().isEmpty());
    }

    void loadFailureShowsTheMessage()
    {
        push->setError(QStringLiteral("notificationPermissionStatus"),
                       NativeChannelError(NativeChannelError::Kind::Platform, QStringLiteral("boom")));
        auto s = sheet();
        QTRY_VERIFY(!s->loading());
        QVERIFY(!s->hasSettings());
        // A failed load leaves no settings and shows the catalogue text rather than the platform's
        // message.
        QCOMPARE(s->error(), qtTrId("notificationsLoadFailed"));
    }

    void deniedLaterShowsBlockedButKeepsTheStoredSwitch()
    {
        // Permission denied forces enabled() false, while the stored preference stays true.
        prefs.values[PushNotificationService::enabledKey] = true;
        permission("denied");
        auto s = sheet();
        QTRY_VERIFY(!s->loading());
        QVERIFY(!s->enabled());
        QCOMPARE(s->pushSubtitle(), QStringLiteral("notificationsOffPermissionBlocked"));
        QCOMPARE(prefs.values.value(PushNotificationService::enabledKey), QVariant(true));
    }

    // Every way the switch can go; `stored` is the switch in the store afterwards.
    void toggle_data()
    {
        QTest::addColumn<bool>("enable");
        QTest::addColumn<QString>("before");  // permission when the sheet opens
        QTest::addColumn<QString>("granted"); // "yes", "no", or "" (not asked)
        QTest::addColumn<QString>("token");
        // Text handed out as the device secret; the whitespace-only row counts as having none.
        QTest::addColumn<QString>("secretText");
        // Registration HTTP status; 0 makes the registration lambda throw instead of replying.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("enabledAfter");
        QTest::addColumn<QString>("error");
        // Number of registration bodies the lambda recorded.
        QTest::addColumn<int>("sent");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("on, asked and granted") << true << "not_determined"
                                               << "yes"
                                               << "tok"
                                               << "s" << 200 << true << "" << 1 << QVariant(true);
        // Refusal stores false and sends no registration.
        QTest::newRow("on, refused by the user")
            << true << "not_determined"
            << "no"
            << "tok"
            << "s" << 200 << false << "notificationsPermissionNotGranted" << 0 << QVariant(false);
        // The status query fails as a missing implementation, yet the toggle still prompts once
        // (see the call count check) and fails as not granted.
        QTest::newRow("on, no provider")
            << true << "unsupported"
            << ""
            << ""
            << "s" << 200 << false << "notificationsPermissionNotGranted" << 0 << QVariant(false);
        // A token made only of spaces counts as no token.
        QTest::newRow("on, empty token")
            << true << "authorized"
            << ""
            << "  "
            << "s" << 200 << false << "errorPushUnavailable" << 0 << QVariant(false);
        // A failure leaves the switch unchosen; reloaded, that reads as on while granted.
        QTest::newRow("on, no device secret")
            << true << "authorized"
            << ""
            << "tok"
            << " " << 200 << true << "authDeviceNotReady" << 0 << QVariant();
        // HTTP 500 still records one body; the switch shows on but nothing is stored.
        QTest::newRow("on, registration refused")
            << true << "authorized"
            << ""
            << "tok"
            << "s" << 500 << true << "authGenericError" << 1 << QVariant();
        // Status 0 selects the throwing path, so no body is recorded.
        QTest::newRow("on, backend unreachable")
            << true << "authorized"
            << ""
            << "tok"
            << "s" << 0 << true << "notificationsUpdateFailed" << 0 << QVariant();
        QTest::newRow("off") << false << "authorized"
                             << ""
                             << "tok"
                             << "s" << 200 << false << "" << 0 << QVariant(false);
    }
    void toggle()
    {
        QFETCH(bool, enable);
        QFETCH(QString, before);
        QFETCH(QString, granted);
        QFETCH(QString, token);
        QFETCH(QString, secretText);
        QFETCH(int, status);
        QFETCH(bool, enabledAfter);
        QFETCH(QString, error);
        QFETCH(int, sent);
        QFETCH(QVariant, stored);
        // "unsupported" is modelled as a MissingImplementation error, not as a status string.
        if (before == QLatin1String("unsupported"))
            push->setError(QStringLiteral("notificationPermissionStatus"),
                           NativeChannelError(NativeChannelError::Kind::MissingImplementation));
        else
            permission(qPrintable(before));
        // When the row scripts an answer, one handler serves every push call; otherwise fixed
        // results are used and the permission prompt is left unscripted.
        if (!granted.isEmpty())
            push->setHandler([this, granted](QString method, QCborValue) -> QCoro::Task<QCborValue> {
                if (method == QLatin1String("requestNotificationPermission")) {
                    co_return QCborValue(granted == QLatin1String("yes"));
                }
                if (method == QLatin1String("requestPushToken"))
                    co_return QCborValue(QStringLiteral("tok"));
                // Status queries report authorized only after a granted request and not_determined
                // before it, so a re-query after prompting reflects the user's answer.
                if (method == QLatin1String("notificationPermissionStatus"))
                    co_return push->callCount(QStringLiteral("requestNotificationPermission")) > 0 &&
                            granted == QLatin1String("yes")
                        ? QCborValue(QStringLiteral("authorized"))
                        : QCborValue(QStringLiteral("not_determined"));
                // Any other method gets an undefined value.
                co_return QCborValue();
            });
        else
            push->setResult(QStringLiteral("requestPushToken"), QCborValue(token));
        // Gives the off path a successful reply.
        push->setResult(QStringLiteral("disablePushNotifications"), QCborValue());
        secret = secretText;
        registrationStatus = status;
        registrationUnreachable = status == 0;

        auto s = sheet();
        QTRY_VERIFY(!s->loading());
        s->toggle(enable);
        // toggle runs asynchronously, and busy() stays true for the whole operation.
        QTRY_VERIFY(!s->busy());

        QCOMPARE(s->enabled(), enabledAfter);
        // Every failure reads as a catalogue text, in the user's language.
        const QString expected = error.isEmpty() ? error : qtTrId(qPrintable(error));
        QCOMPARE(s->error(), expected);
        QCOMPARE(registrations.size(), sent);
        QCOMPARE(prefs.values.value(PushNotificationService::enabledKey), stored);
        // The prompt runs once when the row scripts an answer, and also in the unsupported row
        // where the status query failed; a start that is already authorized never prompts.
        QCOMPARE(push->callCount(QStringLiteral("requestNotificationPermission")),
                 granted.isEmpty() ? (before == QLatin1String("unsupported") ? 1 : 0) : 1);
        if (enabledAfter) {
            QCOMPARE(s->pushSubtitle(), QStringLiteral("notificationsOn"));
            QCOMPARE(s->permissionLabel(), QStringLiteral("notificationsAllowed"));
        }
        // Turning off leaves permission authorized and calls disablePushNotifications exactly
        // once.
        if (!enable) {
            QCOMPARE(s->pushSubtitle(), QStringLiteral("notificationsOff"));
            QCOMPARE(s->permissionLabel(), QStringLiteral("notificationsAllowed"));
            QCOMPARE(push->callCount(QStringLiteral("disablePushNotifications")), 1);
        }
    }

    void resultAfterClosingIsDropped()
    {
        permission("authorized");
        // The token request hangs until releaseHangs, which keeps the toggle in flight.
        push->pushHang(QStringLiteral("requestPushToken"));
        auto s = sheet();
        QTRY_VERIFY(!s->loading());
        s->toggle(true);
        QTRY_COMPARE(push->hangingCount(), 1);
        QVERIFY(s->busy());
        s->toggle(false); // ignored while busy
        QCOMPARE(push->callCount(QStringLiteral("disablePushNotifications")), 0);
        s->close();
        // Delivers the token after close; the detached task finishes but must not apply anything
        // to the sheet.
        push->releaseHangs(QCborValue(QStringLiteral("tok")));
        QTRY_COMPARE(detachedTasksRunning(), 0);
        QVERIFY(s->busy()); // nothing applied to a closed sheet
        QVERIFY(s->error().isEmpty());
    }

    // The switch for the text of chat-reply notifications: on until turned off, kept as a global
    // preference that the notifier reads.
    void replyPreviewSwitch()
    {
        auto s = sheet();
        // Reads as on while the store holds nothing.
        QVERIFY(s->replyPreview());
        QSignalSpy changed(s.get(), &NotificationSettingsSheetController::replyPreviewChanged);
        s->setReplyPreview(false);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(prefs.values.value(UnseenReplyNotifier::previewKey), QVariant(false));
        // showsText reads the same preference key, so the notifier follows what the sheet stored.
        QVERIFY(!UnseenReplyNotifier::showsText(prefs));
        s->setReplyPreview(false);
        // Setting the value it already has emits nothing.
        QCOMPARE(changed.size(), 1);
        // A freshly opened sheet reads the stored false.
        QVERIFY(!sheet()->replyPreview());
    }
};

QTEST_GUILESS_MAIN(TestNotificationSettings)
#include "tst_notification_settings.moc"
