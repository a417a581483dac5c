// The account sheets as views in the real window: the enrolment's QR code read back by an independent
// reader, the sheets worked from the keyboard alone, a name for every control a screen reader reaches,
// and right-to-left in Persian.

#include "app/zembrio_app.h"
#include "l10n/app_locale_controller.h"
#include "navigation/navigator.h"
#include "platform/preference_store.h"
#include "services/api_clients.h"
#include "services/app_state.h"
#include "support/fake_native_channel.h"
#include "support/fake_stores.h"
#include "support/quick_helpers.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Same static QML module import as in the shell tests, so the main window can load the account
// sheets.
Q_IMPORT_QML_PLUGIN(ZembrioPlugin)

namespace {
// The name of the fake channel call that carries backend requests; every backend answer in these
// tests is queued or set under this name.
const QString kHttp = QStringLiteral("httpRequest");
// The enrolment address. It is sent as otpauth_uri in the fake replies and compared, unchanged,
// with what zbarimg reads from the screen.
const QString kUri = QStringLiteral(
    "otpauth://totp/Zembrio:maria%40example.com?secret=JBMRJ6EKCWZR0FQOGWITP2VPTILP1DCI&issuer=Zembrio");

// A function-local static, so the list exists before the handler runs for the first time.
QStringList& qmlWarnings()
{
    static QStringList lines;
    return lines;
}
// Saved in initTestCase. Warnings and more severe messages are still passed to it, so they appear
// in the test log; info and debug messages are dropped.
QtMessageHandler previousHandler = nullptr;
// Records warnings that come from a .qml location or from a qt.qml category. cleanup fails the
// test when any were recorded.
void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg &&
        (message.contains(QLatin1String(".qml")) ||
         QLatin1String(context.category ? context.category : "").startsWith(QLatin1String("qt.qml"))))
        qmlWarnings() << message;
    if (previousHandler && type != QtInfoMsg && type != QtDebugMsg)
        previousHandler(type, context, message);
}

// Every visible control under `root` that takes the keyboard focus and has no name to be read out.
QStringList unnamedControls(QQuickItem* root)
{
    QStringList unnamed;
    // Held in a std::function so the lambda can call itself on each child.
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (!item->isVisible())
            return;
        if (item->activeFocusOnTab()) {
            // Asks Qt's accessibility layer, which is what assistive technology sees. A missing
            // interface counts as unnamed, just like an empty name.
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
            if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << QStringLiteral("%1 (%2)").arg(item->objectName(), QString::fromLatin1(item->metaObject()->className()));
        }
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(root);
    return unnamed;
}
} // namespace

class TestAccountUi : public QObject {
    Q_OBJECT

    std::shared_ptr<InMemoryPreferenceStore> prefs = std::make_shared<InMemoryPreferenceStore>();
    // Replaced in init before every test function and every data row, so queued or standing
    // results never carry over.
    std::shared_ptr<FakeNativeChannel> core;
    QQmlApplicationEngine* engine = nullptr;
    QQuickWindow* window = nullptr;
    AppLocaleController* locales = nullptr;

    QQuickItem* waitFor(const QString& name) { return waitForItem(window, name); }
    // Queues one result for the next backend request. everyControlHasAName uses setResult instead,
    // which keeps answering until clearStanding is called.
    void reply(int status, const QByteArray& body) { core->pushResult(kHttp, QCborValue(envelope(status, body))); }
    // Returns the navEntry item whose entryId equals the Navigator's top entry, or nullptr. The
    // walk stops descending once a match is found.
    QQuickItem* topSheet()
    {
        QQuickItem* found = nullptr;
        const int top = Navigator::instance()->topEntryId();
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName() == QLatin1String("navEntry") && item->property("entryId").toInt() == top)
                found = item;
            for (QQuickItem* child : item->childItems())
                if (!found)
                    walk(child);
        };
        walk(window->contentItem());
        return found;
    }
    // Empty when nothing has the focus or when the focused item has no objectName.
    QString activeName() const
    {
        QQuickItem* item = window->activeFocusItem();
        return item ? item->objectName() : QString();
    }
    // Presses Tab until the item named `name` has the focus; false when it never gets it.
    bool tabTo(const QString& name)
    {
        // Checks before each press, so an item that already has the focus returns true without any
        // key being sent. One last check follows the 40th press.
        for (int i = 0; i < 40; ++i) {
            if (activeName() == name)
                return true;
            QTest::keyClick(window, Qt::Key_Tab);
        }
        return activeName() == name;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The message handler is installed first, so QML warnings raised while the main window
        // loads are captured too.
        previousHandler = qInstallMessageHandler(capture);
        // The style must be chosen before the engine loads any Qt Quick Controls.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        PreferenceStore::setShared(prefs);
        SecureStore::setShared(std::make_shared<InMemorySecureStore>());
        // A fixed system language list of en-US keeps the automatic locale choice independent of
        // the machine running the test.
        locales = new AppLocaleController(prefs.get(), [] { return QStringList{QStringLiteral("en-US")}; }, this);
        AppLocaleController::setInstance(locales);
        locales->load();
        locales->installInto(qApp);
        engine = new QQmlApplicationEngine(this);
        new ZembrioApp(locales, engine, nullptr, this);
        engine->load(Navigator::mainWindowSource());
        QVERIFY(!engine->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        Navigator::instance()->setAttached(true);
    }

    void init()
    {
        // The status call answers "disconnected" for the whole test.
        core = std::make_shared<FakeNativeChannel>();
        core->setResult(QStringLiteral("status"), QCborValue(QStringLiteral("disconnected")));
        NativeApiClient::setSharedChannel(core);
        // The state is reset before the token and device auth are set, so nothing from the
        // previous test remains.
        AppState::instance().reset();
        // {"sub":"maria@example.com"}
        AppState::instance().authToken = QStringLiteral("h.eyJzdWIiOiJtYXJpYUBleGFtcGxlLmNvbSJ9.s");
        AppState::instance().deviceAuth = QStringLiteral("secret");
        qmlWarnings().clear();
        Navigator::instance()->replaceAll(QStringLiteral("VpnHomePage"));
    }

    void cleanup()
    {
        // English and the lock screen are restored before the warning check, so warnings raised
        // while the sheets are torn down still count against this test.
        locales->setLocaleTag(QStringLiteral("en"));
        Navigator::instance()->replaceAll(QStringLiteral("LockScreen"));
        QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join('\n')));
    }

    // The QR code on the screen, as a phone's camera would see it, holds exactly the enrolment address.
    void qrCodeReadsBackAsTheAddress()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed; scripts/setup-deps installs it");
        Navigator::instance()->push(QStringLiteral("TwoFactorSheet"), {{QStringLiteral("twoFactorOn"), false}},
                                    Navigator::Kind::Sheet);
        // The reply is queued before the click, so it is ready for the request that the setup
        // button sends.
        reply(200, QStringLiteral(R"({"secret":"JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP","otpauth_uri":"%1"})").arg(kUri).toUtf8());
        click(window, waitFor(QStringLiteral("two_factor_setup")));
        QQuickItem* qr = waitFor(QStringLiteral("two_factor_qr"));
        QVERIFY(qr);
        QTRY_COMPARE(qr->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(waitFor(QStringLiteral("two_factor_secret"))->property("text").toString(),
                 QStringLiteral("JBSW Y3DP EHPK 3PXP JBSW Y3DP EHPK 3PXP"));
        // The image source must not carry the secret in readable form.
        QVERIFY(!qr->property("source").toString().contains(QStringLiteral("JBSW")));

        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("screen.png"));
        // The rendered frame is saved as a PNG. zbarimg with --raw prints only the decoded
        // payload, which must equal the enrolment address exactly.
        QVERIFY(window->grabWindow().save(png));
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), png});
        QVERIFY(zbar.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), kUri);
    }

    // Enrolment from the keyboard alone: Tab to the button, Return, type the code, Escape closes.
    void twoFactorFromTheKeyboard()
    {
        Navigator::instance()->push(QStringLiteral("TwoFactorSheet"), {{QStringLiteral("twoFactorOn"), false}},
                                    Navigator::Kind::Sheet);
        QVERIFY(waitFor(QStringLiteral("two_factor_setup")));
        // Queued before Return is pressed on the setup button.
        reply(200, QStringLiteral(R"({"secret":"ABCD","otpauth_uri":"%1"})").arg(kUri).toUtf8());
        QVERIFY(tabTo(QStringLiteral("two_factor_setup")));
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(waitFor(QStringLiteral("two_factor_code_field")));
        QVERIFY(tabTo(QStringLiteral("two_factor_code_field")));
        // The 'a' typed between the digits must be rejected: the field has to end up reading
        // "123456".
        for (const char key : QByteArrayLiteral("12a3456"))
            QTest::keyClick(window, key);
        QCOMPARE(waitFor(QStringLiteral("two_factor_code_field"))->property("text").toString(), QStringLiteral("123456"));
        // The answer to the confirmation request that the second Return sends.
        reply(200, R"({"ok":true})");
        QTest::keyClick(window, Qt::Key_Return);
        // The turn-off button appearing shows that enrolment finished.
        QVERIFY(waitFor(QStringLiteral("two_factor_turn_off")));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("VpnHomePage")});
    }

    void everyControlHasAName_data()
    {
        QTest::addColumn<QString>("sheet");
        // An empty answer means no standing reply is set for that row.
        QTest::addColumn<QByteArray>("answer"); // the first backend reply the sheet gets
        QTest::addColumn<QString>("ready");     // an item that shows once it is loaded
        QTest::newRow("profile") << "ProfileSheet" << QByteArray(R"({"is_test_user":true})") << "profile_sign_out";
        QTest::newRow("security") << "SecuritySheet" << QByteArray(R"({"enabled":false})") << "security_change_password_row";
        QTest::newRow("two-factor") << "TwoFactorSheet" << QByteArray() << "two_factor_setup";
        QTest::newRow("change password") << "ChangePasswordSheet" << QByteArray() << "change_password_submit";
        QTest::newRow("devices") << "DevicesSheet"
                                 << QByteArray("{\"devices\":[{\"device_id\":\"2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b\",\"user_agent\":\"Zembrio/1.0 (linux; 12)\",\"linked_at\":1700000000}]}")
                                 << "devices_unlink_button";
        QTest::newRow("delete") << "DeleteAccountSheet" << QByteArray() << "delete_submit";
    }
    void everyControlHasAName()
    {
        QFETCH(QString, sheet);
        QFETCH(QByteArray, answer);
        QFETCH(QString, ready);
        if (!answer.isEmpty())
            core->setResult(kHttp, QCborValue(envelope(200, answer)));
        // Each sheet is checked twice, first in English and then in Persian, starting from a fresh
        // stack each time.
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("fa")}) {
            locales->setLocaleTag(language);
            Navigator::instance()->replaceAll(QStringLiteral("VpnHomePage"));
            Navigator::instance()->push(sheet, {}, Navigator::Kind::Sheet);
            QVERIFY2(waitFor(ready), qPrintable(ready));
            // Names are checked under the top sheet only, so the home page's controls underneath
            // do not count.
            QQuickItem* root = topSheet();
            QVERIFY(root);
            const QStringList unnamed = unnamedControls(root);
            QVERIFY2(unnamed.isEmpty(), qPrintable(language + QStringLiteral(": ") + unnamed.join(QStringLiteral(", "))));
            // Persian lays the sheet out right to left.
            QCOMPARE(waitFor(ready)->property("mirrored").toBool(), language == QLatin1String("fa"));
            // Escape must take the stack back to the home page before the next language is tried.
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_COMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("VpnHomePage")});
        }
        // Removes the standing backend reply before the row ends.
        core->clearStanding(kHttp);
    }
};

// Creates the GUI application that the window needs, then runs the slots in order.
QTEST_MAIN(TestAccountUi)
#include "tst_account_ui.moc"
