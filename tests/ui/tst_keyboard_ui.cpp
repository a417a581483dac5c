// Every screen worked with the keyboard alone, as a screen-reader user does: Tab reaches every control
// in reading order (mirrored in Persian) and stays on the screen (inside an open sheet or dialog), each
// control has a name and a role, Return presses the primary action, and Escape leaves a screen or
// closes a sheet.
#include "l10n/app_locale_controller.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "services/api_clients.h"
#include "services/app_state.h"
#include "support/app_window.h"
#include "support/fake_native_channel.h"
#include "support/fake_stores.h"
#include "support/fake_webview_proxy_adapter.h"
#include "support/quick_helpers.h"

#include <algorithm>
#include <QAccessible>
#include <QCborMap>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZembrioPlugin)

namespace {
// The entry of the root stack showing `entryId`.
QQuickItem* entryItem(QQuickItem* item, int entryId)
{
    if (!item)
        return nullptr;
    if (item->objectName() == QLatin1String("navEntry") && item->property("entryId").toInt() == entryId)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = entryItem(child, entryId))
            return found;
    return nullptr;
}

// Delegates of a list are in the list's order by construction; their positions change as it scrolls.
bool inList(const QQuickItem* item)
{
    for (const QQuickItem* it = item; it; it = it->parentItem())
        if (it->inherits("QQuickListView"))
            return true;
    return false;
}

bool isInteractive(const QQuickItem* item)
{
    if (item->inherits("QQuickAbstractButton"))
        return item->activeFocusOnTab();
    return (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) &&
           item->activeFocusOnTab();
}

// Controls a user can reach under `root`: shown, enabled and taking focus from Tab.
void collectInteractive(QQuickItem* root, QList<QQuickItem*>& out)
{
    for (QQuickItem* child : root->childItems()) {
        if (!child->isVisible() || !child->isEnabled())
            continue;
        if (isInteractive(child))
            out << child;
        collectInteractive(child, out);
    }
}

QString describe(QQuickItem* item)
{
    return item ? QStringLiteral("%1 \"%2\"")
                      .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName())
                : QStringLiteral("nothing");
}

// The control that holds the keyboard focus: a text field's inner input reports its field.
QQuickItem* focusedControl(QQuickWindow* window, const QList<QQuickItem*>& controls)
{
    for (QQuickItem* item = window->activeFocusItem(); item; item = item->parentItem())
        if (controls.contains(item))
            return item;
    return window->activeFocusItem();
}
} // namespace

class TestKeyboardUi : public QObject {
    Q_OBJECT

    std::shared_ptr<InMemoryPreferenceStore> prefs = std::make_shared<InMemoryPreferenceStore>();
    std::shared_ptr<FakeNativeChannel> core = std::make_shared<FakeNativeChannel>();
    std::shared_ptr<FakeWebViewProxyAdapter> webView = std::make_shared<FakeWebViewProxyAdapter>();
    AppWindow app;
    AppLocaleController* locales = nullptr;
    QQuickWindow* window = nullptr;

    QQuickItem* waitFor(const QString& name) { return waitForItem(window, name); }

    QList<QQuickItem*> controlsOfTop()
    {
        QList<QQuickItem*> controls;
        if (QQuickItem* entry = entryItem(window->contentItem(), Navigator::instance()->topEntryId()))
            collectInteractive(entry, controls);
        return controls;
    }

    // Presses Tab until the focus comes back to where it started; the controls in the order visited
    // (held weakly: a screen still settling may delete them).
    QList<QPointer<QQuickItem>> tabCycle(const QList<QQuickItem*>& controls)
    {
        QList<QPointer<QQuickItem>> visited;
        for (int i = 0; i < 3 * controls.size() + 6; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem* now = focusedControl(window, controls);
            if (!visited.isEmpty() && now == visited.first())
                break;
            if (!visited.contains(now))
                visited << now;
        }
        return visited;
    }

    // Moves the keyboard focus onto `target` with Tab alone.
    bool tabTo(QQuickItem* target)
    {
        const QList<QQuickItem*> controls = controlsOfTop();
        for (int i = 0; i < 3 * controls.size() + 6; ++i) {
            if (focusedControl(window, controls) == target)
                return true;
            QTest::keyClick(window, Qt::Key_Tab);
        }
        return focusedControl(window, controls) == target;
    }

    // Each control on the top screen: reached by Tab, named, with a role; and the order of the visit
    // follows reading order (top to bottom; along a row left to right, or right to left when mirrored).
    void checkTopScreen(bool rightToLeft)
    {
        QTest::qWait(0);
        // A screen still settling (a reply swapping one view for another) may replace its controls
        // while Tab goes round: then the cycle is made again on what it shows now.
        QList<QQuickItem*> controls;
        QList<QQuickItem*> visited;
        for (int attempt = 1;; ++attempt) {
            controls = controlsOfTop();
            QVERIFY2(!controls.isEmpty(), "no control on the screen");
            const QList<QPointer<QQuickItem>> watched(controls.cbegin(), controls.cend());
            const QList<QPointer<QQuickItem>> cycle = tabCycle(controls);
            const auto gone = [](const QPointer<QQuickItem>& item) { return item.isNull(); };
            if (std::none_of(watched.cbegin(), watched.cend(), gone) &&
                std::none_of(cycle.cbegin(), cycle.cend(), gone) && controlsOfTop() == controls) {
                visited = QList<QQuickItem*>(cycle.cbegin(), cycle.cend());
                break;
            }
            QVERIFY2(attempt < 5, "the screen kept changing its controls");
            QTest::qWait(50);
        }

        QStringList faults;
        for (QQuickItem* control : controls) {
            if (!visited.contains(control))
                faults << QStringLiteral("not reached by Tab: %1").arg(describe(control));
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            if (!accessible) {
                faults << QStringLiteral("not accessible: %1").arg(describe(control));
                continue;
            }
            if (accessible->text(QAccessible::Name).trimmed().isEmpty())
                faults << QStringLiteral("no accessible name: %1").arg(describe(control));
            const QAccessible::Role role = accessible->role();
            if (role == QAccessible::NoRole || role == QAccessible::Client || role == QAccessible::Pane)
                faults << QStringLiteral("no role: %1").arg(describe(control));
        }
        for (QQuickItem* item : visited)
            if (!controls.contains(item) && !inList(item) && item->objectName() != QLatin1String("noticeBar"))
                faults << QStringLiteral("Tab left the screen for %1").arg(describe(item));
        // The cycle starts wherever the focus was: read it from the control that comes first on screen.
        QList<QQuickItem*> order;
        for (QQuickItem* item : visited)
            if (controls.contains(item))
                order << item;
        const auto first = std::min_element(order.cbegin(), order.cend(), [&](QQuickItem* a, QQuickItem* b) {
            const QRectF ra = a->mapRectToScene(QRectF(0, 0, a->width(), a->height()));
            const QRectF rb = b->mapRectToScene(QRectF(0, 0, b->width(), b->height()));
            if (qAbs(ra.top() - rb.top()) > 2)
                return ra.top() < rb.top();
            return rightToLeft ? ra.center().x() > rb.center().x() : ra.center().x() < rb.center().x();
        });
        if (first != order.cend())
            std::rotate(order.begin(), order.begin() + (first - order.cbegin()), order.end());
        for (qsizetype i = 1; i < order.size(); ++i) {
            QQuickItem* before = order[i - 1];
            QQuickItem* after = order[i];
            if (inList(before) && inList(after))
                continue;
            const QRectF a = before->mapRectToScene(QRectF(0, 0, before->width(), before->height()));
            const QRectF b = after->mapRectToScene(QRectF(0, 0, after->width(), after->height()));
            const bool sameRow = b.top() < a.bottom() - 2 && a.top() < b.bottom() - 2;
            const bool inOrder =
                sameRow ? (rightToLeft ? b.center().x() < a.center().x() : b.center().x() > a.center().x())
                        : b.top() >= a.top();
            if (!inOrder)
                faults << QStringLiteral("out of reading order: %1 then %2")
                              .arg(describe(before), describe(after));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void show(const QString& type, const QVariantMap& properties, Navigator::Kind kind)
    {
        const int id = Navigator::instance()->push(type, properties, kind);
        QTRY_VERIFY(entryItem(window->contentItem(), id) != nullptr);
        QTRY_VERIFY(!controlsOfTop().isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        captureQmlWarnings();
        QAccessible::setActive(true);
        PreferenceStore::setShared(prefs);
        SecureStore::setShared(std::make_shared<InMemorySecureStore>());
        NativeApiClient::setSharedChannel(core);
        WebViewProxyAdapter::setShared(webView);
        QVERIFY(app.open(this, prefs.get()));
        locales = app.locales;
        window = app.window;
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    void init()
    {
        AppState::instance().reset();
        AppState::instance().authToken = QStringLiteral("header.eyJzdWIiOiJqYW5lQGV4YW1wbGUuY29tIn0.sig");
        AppState::instance().deviceAuth = QStringLiteral("secret");
        core->clearCalls();
        core->setResult(QStringLiteral("status"), QCborValue(QStringLiteral("disconnected")));
        // Requests are refused, so every screen stays where it is.
        core->setHandler([](QString method, QCborValue) -> QCoro::Task<QCborValue> {
            if (method == QLatin1String("status"))
                co_return QCborValue(QStringLiteral("disconnected"));
            co_return QCborValue(envelope(400, R"({"error":"refused"})"));
        });
        Notices::instance()->dismiss();
        qmlWarnings().clear();
    }

    void cleanup()
    {
        locales->setLocaleTag(QStringLiteral("en"));
        Navigator::instance()->replaceAll(QStringLiteral("LockScreen"));
        QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join('\n')));
    }

    void everyScreenIsReachableAndNamed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("under"); // the page below, for sheets and dialogs
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<int>("kind"); // Navigator::Kind
        const QVariantMap none;
        const int page = int(Navigator::Kind::Page), sheet = int(Navigator::Kind::Sheet),
                  dialog = int(Navigator::Kind::Dialog);
        const QVariantMap verify{
            {"email", "ann@example.com"}, {"purpose", "register"}, {"sendCodeOnOpen", false}};
        const QVariantMap credentials{{"email", "ann@example.com"}, {"password", "password1"}};
        const QVariantMap reset{{"email", "ann@example.com"}, {"code", "123456"}};
        for (const char* language : {"en", "fa"}) {
            const auto row = [&](const char* name) {
                return &QTest::newRow(
                    qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(language), QLatin1String(name))));
            };
            *row("sign-in") << language << ""
                            << "AuthPage" << none << page;
            *row("e-mail code") << language << "AuthPage"
                                << "EmailVerifyPage" << verify << page;
            *row("two-factor") << language << "AuthPage"
                               << "TwoFactorLoginPage" << credentials << page;
            *row("new password") << language << "AuthPage"
                                 << "ResetPasswordPage" << reset << page;
            *row("home") << language << ""
                         << "VpnHomePage" << none << page;
            *row("renewal") << language << "VpnHomePage"
                            << "VpnSessionRenewPage" << none << page;
            *row("smart tips") << language << "VpnHomePage"
                               << "SmartTipsPage" << none << page;
            *row("account") << language << "VpnHomePage"
                            << "ProfileSheet" << none << sheet;
            *row("language") << language << "VpnHomePage"
                             << "LanguageSheet" << none << sheet;
            *row("AI model") << language << "VpnHomePage"
                             << "AiModelSheet" << none << sheet;
            *row("device limit") << language << "VpnHomePage"
                                 << "DeviceLimitDialog" << none << dialog;
            *row("chat") << language << "VpnHomePage"
                         << "ChatPage" << none << page;
            *row("help") << language << "VpnHomePage"
                         << "HelpSupportPage" << none << page;
            for (const char* accountSheet :
                 {"SecuritySheet", "TwoFactorSheet", "ChangePasswordSheet", "DevicesSheet",
                  "DeleteAccountSheet", "NotificationSettingsSheet", "AboutSheet"})
                *row(accountSheet) << language << "VpnHomePage" << accountSheet << none << sheet;
        }
    }
    void everyScreenIsReachableAndNamed()
    {
        QFETCH(QString, language);
        QFETCH(QString, under);
        QFETCH(QString, type);
        QFETCH(QVariantMap, properties);
        QFETCH(int, kind);
        locales->setLocaleTag(language);
        Navigator::instance()->replaceAll(under.isEmpty() ? type : under,
                                          under.isEmpty() ? properties : QVariantMap{});
        if (!under.isEmpty())
            show(type, properties, Navigator::Kind(kind));
        else
            QTRY_VERIFY(!controlsOfTop().isEmpty());
        checkTopScreen(language == QLatin1String("fa"));
    }

    // Return on the focused primary action does what a click does.
    void returnPressesThePrimaryAction()
    {
        Navigator::instance()->replaceAll(QStringLiteral("AuthPage"));
        QQuickItem* go = waitFor(QStringLiteral("auth_submit_button"));
        QVERIFY(go);
        QVERIFY(tabTo(go));
        QTest::keyClick(window, Qt::Key_Return);
        // The empty form shows its messages rather than sending anything.
        QVERIFY(waitFor(QStringLiteral("authEmailError")));
        QVERIFY(core->callsOf(QStringLiteral("httpRequest")).isEmpty());

        QQuickItem* mode = waitFor(QStringLiteral("authModeToggle"));
        QVERIFY(tabTo(mode));
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(waitFor(QStringLiteral("auth_confirm_password_field")));
    }

    // Return in the last field of a form submits it.
    void returnSubmitsAForm()
    {
        Navigator::instance()->replaceAll(QStringLiteral("AuthPage"));
        QQuickItem* email = waitFor(QStringLiteral("auth_email_field"));
        QVERIFY(email);
        email->forceActiveFocus();
        for (const QChar c : QStringLiteral("ann@example.com"))
            QTest::keyClick(window, c.toLatin1());
        QTest::keyClick(window, Qt::Key_Return); // on to the password
        QQuickItem* password = waitFor(QStringLiteral("auth_password_field"));
        QTRY_VERIFY(password->hasActiveFocus());
        for (const QChar c : QStringLiteral("password1"))
            QTest::keyClick(window, c.toLatin1());
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(core->callsOf(QStringLiteral("httpRequest")).size(), 1);
    }

    // Escape leaves a screen that has a way back and closes a sheet; on a screen without one it does
    // nothing.
    void escapeGoesBack_data()
    {
        QTest::addColumn<QString>("under");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<bool>("sheet");
        QTest::newRow("e-mail code") << "AuthPage"
                                     << "EmailVerifyPage"
                                     << QVariantMap{{"email", "ann@example.com"},
                                                    {"purpose", "register"},
                                                    {"sendCodeOnOpen", false}}
                                     << false;
        QTest::newRow("two-factor") << "AuthPage"
                                    << "TwoFactorLoginPage"
                                    << QVariantMap{{"email", "ann@example.com"}, {"password", "password1"}}
                                    << false;
        QTest::newRow("renewal") << "VpnHomePage"
                                 << "VpnSessionRenewPage" << QVariantMap{} << false;
        QTest::newRow("smart tips") << "VpnHomePage"
                                    << "SmartTipsPage" << QVariantMap{} << false;
        QTest::newRow("account sheet") << "VpnHomePage"
                                       << "ProfileSheet" << QVariantMap{} << true;
        QTest::newRow("language sheet") << "VpnHomePage"
                                        << "LanguageSheet" << QVariantMap{} << true;
    }
    void escapeGoesBack()
    {
        QFETCH(QString, under);
        QFETCH(QString, type);
        QFETCH(QVariantMap, properties);
        QFETCH(bool, sheet);
        Navigator::instance()->replaceAll(under);
        show(type, properties, sheet ? Navigator::Kind::Sheet : Navigator::Kind::Page);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(Navigator::instance()->typeNames(), QStringList{under});

        // The page below has no way back: Escape leaves it where it is.
        QTest::keyClick(window, Qt::Key_Escape);
        QTest::qWait(0);
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{under});
    }

    // The connect button is a button named by its action, with the connection state as its
    // description, pressed from the keyboard.
    void connectButtonWorksFromTheKeyboard()
    {
        Navigator::instance()->replaceAll(QStringLiteral("VpnHomePage"));
        QQuickItem* button = waitFor(QStringLiteral("home_connect_button"));
        QVERIFY(button);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Connect"));
        QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("SECURE YOUR CONNECTION"));
        QVERIFY(tabTo(button));
        QTest::keyClick(window, Qt::Key_Space);
        // The tunnel's credential is asked for: the press reached the tunnel.
        QTRY_VERIFY(!core->callsOf(QStringLiteral("httpRequest")).isEmpty());
    }

    // A notice can be reached and dismissed from the keyboard, and is named by its text.
    void noticeIsReachable()
    {
        Navigator::instance()->replaceAll(QStringLiteral("AuthPage"));
        Notices::instance()->show(QStringLiteral("Saved"), 60'000);
        QQuickItem* bar = waitFor(QStringLiteral("noticeBar"));
        QVERIFY(bar);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Saved"));
        bool reached = false;
        for (int i = 0; i < 30 && !reached; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            reached = window->activeFocusItem() == bar;
        }
        QVERIFY(reached);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(Notices::instance()->text().isEmpty());
    }
};

QTEST_MAIN(TestKeyboardUi)
#include "tst_keyboard_ui.moc"
