// The help page and the notification, about and tweaks sheets in the running shell: each opens,
// is reached with Tab, names every control for screen readers, shows no English on a Persian screen,
// lays out right to left there, and closes with Escape.

#include "base/build_settings.h"
#include "l10n/app_locale_controller.h"
#include "navigation/navigator.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "support/app_window.h"
#include "support/fake_stores.h"
#include "support/quick_helpers.h"

#include <QGuiApplication>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Imports the statically linked ZembrioPlugin's QML module, so the shell's views and sheets can be
// resolved by type name when the Navigator pushes them.
Q_IMPORT_QML_PLUGIN(ZembrioPlugin)

namespace {
// Depth-first walk that stops at the first invisible item, so a hidden item's whole subtree is
// left out of the accessibility and English-text checks below.
void collect(QQuickItem* item, QList<QQuickItem*>* out)
{
    if (!item->isVisible())
        return;
    out->append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, out);
}

// Reads the attached Accessible.name through the item's own QML context; an item with no name set,
// or whose property cannot be read, gives an empty string and is then reported as unnamed.
QString accessibleName(QQuickItem* item)
{
    return QQmlProperty(item, QStringLiteral("Accessible.name"), qmlContext(item)).read().toString();
}
} // namespace

// Every data row runs in one shell window opened once in initTestCase; the preference store is a
// member so it outlives the window that reads it.
class TestAccountSupportUi : public QObject {
    Q_OBJECT

    std::shared_ptr<InMemoryPreferenceStore> prefs = std::make_shared<InMemoryPreferenceStore>();
    AppLocaleController* locales = nullptr;
    QQuickWindow* window = nullptr;

private Q_SLOTS:
    // The in-memory stores are made shared before the shell opens, so the shell reads and writes
    // these fakes rather than the machine's stores.
    void initTestCase()
    {
        PreferenceStore::setShared(prefs);
        SecureStore::setShared(std::make_shared<InMemorySecureStore>());
        AppWindow shell;
        QVERIFY(shell.open(this, prefs.get()));
        locales = shell.locales;
        window = shell.window;
    }

    // Each row gives the QML type to push, the objectName of its root item, whether it is pushed
    // as a sheet or as a page, and the controls that Tab must reach.
    void views_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<QStringList>("tabStops"); // controls Tab must reach
        // The help page is the only row pushed as a page; all the other rows are sheets.
        QTest::newRow("help") << "HelpSupportPage"
                              << "helpSupportPage" << false
                              << QStringList{"helpSupportTelegramButton", "helpSupportDescriptionField",
                                             "helpSupportEmailField", "helpSupportSendButton",
                                             "helpSupportExportButton"};
        QTest::newRow("notifications")
            << "NotificationSettingsSheet"
            << "notificationSettingsSheet" << true << QStringList{"notificationsPushSwitch"};
        QTest::newRow("about") << "AboutSheet"
                               << "aboutSheet" << true
                               << QStringList{"aboutCustomerServiceRow", "aboutPrivacyRow", "aboutTermsRow"};
        QTest::newRow("tweaks") << "TweaksSheet"
                                << "tweaksSheet" << true
                                << QStringList{"tweak_first_time_use",    "tweak_reset_unlinks",
                                               "tweak_reset_intro",       "tweak_test_language",
                                               "tweak_server_groups",     "tweak_test_notification",
                                               "tweak_carrier_force_quic"};
        QTest::newRow("tweaks language")
            << "TweaksLanguageSheet"
            << "tweaksLanguageSheet" << true << QStringList{"tweak_language_automatic", "tweak_language_ru"};
    }
    void views()
    {
        QFETCH(QString, type);
        QFETCH(QString, root);
        QFETCH(bool, sheet);
        QFETCH(QStringList, tabStops);
        // Persian is switched on, and the application must already lay out right to left, before
        // the view is pushed, so the view is built in that direction.
        locales->setLocaleTag(QStringLiteral("fa"));
        QTRY_COMPARE(qApp->layoutDirection(), Qt::RightToLeft);
        // A one-entry stack gives Escape a known result: afterwards the stack must hold LockScreen
        // alone.
        Navigator::instance()->replaceAll(QStringLiteral("LockScreen"));
        Navigator::instance()->push(type, {}, sheet ? Navigator::Kind::Sheet : Navigator::Kind::Page);
        QQuickItem* view = waitForItem(window, root);
        QVERIFY(view);
        // Asynchronous loads settle first: every control Tab must reach is shown and enabled.
        const auto ready = [view](const QString& name) {
            const QQuickItem* item = findItem(view, name);
            return item && item->isEnabled();
        };
        for (const QString& stop : tabStops)
            QTRY_VERIFY2(ready(stop), qPrintable(stop + " not shown"));

        // Tab reaches the controls.
        QSet<QString> reached;
        // At most 40 presses. Each focused item counts under its nearest ancestor that has an
        // objectName, because the focused item may be an unnamed inner part of a named control.
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            if (QQuickItem* focused = window->activeFocusItem()) {
                for (QQuickItem* it = focused; it; it = it->parentItem())
                    if (!it->objectName().isEmpty()) {
                        reached.insert(it->objectName());
                        break;
                    }
            }
        }
        for (const QString& stop : tabStops)
            QVERIFY2(reached.contains(stop),
                     qPrintable(stop + " not reached; reached: " + QStringList(reached.values()).join(',')));

        // Screen-reader names and no English left.
        QList<QQuickItem*> items;
        collect(view, &items);
        // Matches two runs of three or more Latin letters separated by whitespace: "Send message"
        // matches, while "OK now" does not, because "OK" has only two letters.
        static const QRegularExpression englishWords(QStringLiteral(R"([A-Za-z]{3,}\s+[A-Za-z]{3,})"));
        // Names, addresses and protocol names read the same in every language.
        const QRegularExpression allowed(
            QRegularExpression::escape(BuildSettings::current().companyName) +
            QStringLiteral(
                R"(|Zembrio|VLESS|HTTP/2|QUIC|API|VPN|Telegram|\S+@\S+|https?://\S+|English|Español)"));
        QStringList faults;
        for (QQuickItem* item : items) {
            // Only items that take the focus on Tab need a name, since those are the items a
            // screen reader reaches by keyboard.
            if (item->activeFocusOnTab() && accessibleName(item).trimmed().isEmpty())
                faults << QStringLiteral("no accessible name: %1 %2")
                              .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName());
            // Items without a QString "text" property, such as images, give an invalid variant and
            // skip the English check.
            const QVariant text = item->property("text");
            if (text.typeId() == QMetaType::QString) {
                QString t = text.toString();
                // The allowed words are cut out first, but the words around them are still
                // checked. For example, "Open Telegram now" becomes "Open  now", and \s+ still
                // joins "Open" and "now" into a match.
                t.remove(allowed);
                if (t.contains(englishWords))
                    faults << QStringLiteral("English on a Persian screen: %1").arg(text.toString());
            }
        }
        // All faults are collected before checking, so a single failure lists every offending item
        // in the view.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));

        // Right to left: the view's layout is mirrored.
        QVERIFY(
            QQmlProperty(view, QStringLiteral("LayoutMirroring.enabled"), qmlContext(view)).read().toBool());

        // Escape closes it, from one of its controls.
        QQuickItem* control = tabStops.isEmpty() ? view : findItem(view, tabStops.first());
        QVERIFY(control);
        // Escape is sent while a control inside the view has the focus, so it is the view that
        // handles the key.
        control->forceActiveFocus();
        QTRY_VERIFY(control->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("LockScreen")});
        // Restores the automatic locale once this row's checks have passed.
        locales->setLocaleTag(QStringLiteral("automatic"));
    }
};

// Creates the GUI application that the window needs, then runs the slots in order.
QTEST_MAIN(TestAccountSupportUi)
#include "tst_account_support_ui.moc"
