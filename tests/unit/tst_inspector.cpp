// The inspector on windows loaded in this process: the app's main window with its page stack, and a
// small window of plain controls for typing, keys, scrolling and reading order.

#include "build_config.h"

#include <QTest>

#if ZEMBRIO_DEVELOPER_BUILD
#include "app/zembrio_app.h"
#include "base/log_file.h"
#include "inspector/inspector.h"
#include "inspector/ui_probe.h"
#include "l10n/app_locale_controller.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "platform/preference_store.h"
#include "support/fake_notifications.h"
#include "support/fake_stores.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

// Registers the app's static QML plugin so the main window's QML types resolve in this test
// binary.
Q_IMPORT_QML_PLUGIN(ZembrioPlugin)

namespace {
// Window of plain controls served by the `plain` inspector. Its counters show that typed text,
// keys and clicks went through the controls' own handlers. The list holds thirty 40-pixel rows in
// an 80-pixel view, so only two show at once; the last row is named farButton and counts its
// clicks.
const char* controlsWindow = R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    objectName: "controlsWindow"
    width: 400; height: 500; visible: true
    property int edits: 0
    property int acceptCount: 0
    property int farClicks: 0
    property int parentReturns: 0
    Column {
        y: 10; width: parent.width; spacing: 8
        TextField { objectName: "email"; width: 300; text: "old"; onTextEdited: edits++; onAccepted: acceptCount++ }
        TextField { objectName: "password"; width: 300; echoMode: TextInput.Password; text: "hunter22" }
        TextField { objectName: "frozen"; width: 300; readOnly: true; text: "fixed" }
        Item {
            objectName: "wrapper"; width: 300; height: 40
            Keys.onReturnPressed: parentReturns++
            TextField { objectName: "inner"; anchors.fill: parent }
        }
        Row {
            spacing: 20
            Label { objectName: "first"; text: "first" }
            Label { objectName: "second"; text: "second" }
        }
        Label { objectName: "hidden"; text: "hidden text"; visible: false }
        Label { objectName: "transparent"; text: "transparent text"; opacity: 0 }
        Label { objectName: "rich"; text: "<b>bold</b> words"; textFormat: Text.RichText }
        Button { objectName: "off"; text: "Off"; enabled: false }
        Flickable {
            objectName: "list"; width: 300; height: 80; clip: true
            contentHeight: rows.height
            Column {
                id: rows
                Repeater {
                    model: 30
                    Button {
                        objectName: index === 29 ? "farButton" : "row" + index
                        text: "Row " + index; height: 40
                        onClicked: if (index === 29) farClicks++
                    }
                }
            }
        }
    }
}
)";

// Sends one request line straight to the handler and parses the reply; a reply that is not a JSON
// object yields an empty object.
QJsonObject ask(Inspector& inspector, const QByteArray& line)
{
    return QJsonDocument::fromJson(inspector.handleLine(line)).object();
}

// Compact serialisation puts the request on one line with no newline inside, as a single request
// line must be.
QJsonObject ask(Inspector& inspector, const QJsonObject& request)
{
    return ask(inspector, QJsonDocument(request).toJson(QJsonDocument::Compact));
}

// Strings from the "texts" array of a texts reply; any non-string entry becomes an empty string.
QStringList texts(Inspector& inspector)
{
    QStringList out;
    for (const QJsonValue& v : ask(inspector, QJsonObject{{"cmd", "texts"}}).value("texts").toArray())
        out << v.toString();
    return out;
}

// Waits up to five seconds for a whole line or for the connection to end, then returns the
// buffered line without its line ending, which is empty if nothing arrived.
QByteArray readLine(QTcpSocket& socket)
{
    (void)QTest::qWaitFor(
        [&] { return socket.canReadLine() || socket.state() != QAbstractSocket::ConnectedState; }, 5000);
    return socket.readLine().trimmed();
}
} // namespace

// Both windows live in one engine for the whole run; init() returns the main window to a lone lock
// screen and the automatic language before each test.
class TestInspector : public QObject {
    Q_OBJECT

    std::shared_ptr<InMemoryPreferenceStore> prefs = std::make_shared<InMemoryPreferenceStore>();
    // Created once in initTestCase with the test object as parent.
    QQmlApplicationEngine* engine = nullptr;
    QQuickWindow* mainWindow = nullptr;
    QQuickWindow* controls = nullptr;
    std::unique_ptr<Inspector> app;   // works on the main window
    std::unique_ptr<Inspector> plain; // works on the controls window

    // The page stack as the main window's inspector reports it, bottom first.
    QStringList pages() const
    {
        QStringList out;
        for (const QJsonValue& v : ask(*app, QJsonObject{{"cmd", "pages"}}).value("pages").toArray())
            out << v.toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The style must be set before the engine loads any QML for it to apply to both windows.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        PreferenceStore::setShared(prefs);
        // The system language list is fixed to en-US, so the automatic setting resolves to
        // English.
        auto* locales = new AppLocaleController(
            prefs.get(), [] { return QStringList{QStringLiteral("en-US")}; }, this);
        AppLocaleController::setInstance(locales);
        locales->load();
        locales->installInto(qApp);
        engine = new QQmlApplicationEngine(this);
        // Not kept in a variable; the test object, as its parent, owns it.
        new ZembrioApp(locales, engine, nullptr, this);
        engine->load(Navigator::mainWindowSource());
        QVERIFY(!engine->rootObjects().isEmpty());
        mainWindow = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        QVERIFY(mainWindow);
        // loadData adds a second root object, so last() is the controls window if loading
        // succeeded; the check below rules out getting the main window back.
        engine->loadData(controlsWindow, QUrl(QStringLiteral("file:///inspector_controls.qml")));
        controls = qobject_cast<QQuickWindow*>(engine->rootObjects().last());
        QVERIFY(controls && controls != mainWindow);
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow));
        QVERIFY(QTest::qWaitForWindowExposed(controls));
        Navigator::instance()->setAttached(true);
        // Each inspector gets a function returning its window rather than the window itself, so
        // the window is looked up at every request.
        app = std::make_unique<Inspector>([this] { return mainWindow; });
        plain = std::make_unique<Inspector>([this] { return controls; });
    }

    void init()
    {
        Notices::instance()->dismiss();
        AppLocaleController::instance()->setLocaleTag(QStringLiteral("automatic"));
        // Every test starts from a single lock screen; waiting for its title confirms it is on
        // screen before the first request.
        Navigator::instance()->replaceAll(QStringLiteral("LockScreen"));
        QTRY_VERIFY(UiProbe::findByName(mainWindow, QStringLiteral("lockTitle")));
    }

    // Each row pairs a refused line with a fragment its error text must contain.
    void badRequestsGetAnErrorAndChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("error");
        QTest::newRow("not JSON") << QByteArray("hello") << "malformed JSON";
        QTest::newRow("cut off") << QByteArray(R"({"cmd":"pages")") << "malformed JSON";
        // An empty line is answered as malformed JSON rather than ignored.
        QTest::newRow("empty line") << QByteArray("") << "malformed JSON";
        QTest::newRow("array") << QByteArray("[1,2]") << "JSON object";
        QTest::newRow("no cmd") << QByteArray("{}") << "missing member: cmd";
        // A cmd that is not a string is reported the same way as no cmd at all.
        QTest::newRow("cmd not text") << QByteArray(R"({"cmd":7})") << "missing member: cmd";
        QTest::newRow("unknown") << QByteArray(R"({"cmd":"fly"})") << "unknown command: fly";
        QTest::newRow("find without name") << QByteArray(R"({"cmd":"find"})") << "missing member: name";
        QTest::newRow("name not text") << QByteArray(R"({"cmd":"find","name":3})") << "name must be a text";
        QTest::newRow("click nothing") << QByteArray(R"({"cmd":"click"})") << "needs name or text";
        QTest::newRow("click unknown")
            << QByteArray(R"({"cmd":"click","name":"nope"})") << "no item named nope";
        QTest::newRow("type without text")
            << QByteArray(R"({"cmd":"type","name":"lockTitle"})") << "missing member: text";
        QTest::newRow("type into a label") << QByteArray(R"({"cmd":"type","name":"lockTitle","text":"x"})")
                                           << "lockTitle is not a text field";
        QTest::newRow("unknown key") << QByteArray(R"({"cmd":"key","name":"languageButton","key":"Blorp"})")
                                     << "unknown key";
        QTest::newRow("relative shot") << QByteArray(R"({"cmd":"screenshot","path":"a.png"})") << "absolute";
        QTest::newRow("shot not png") << QByteArray(R"({"cmd":"screenshot","path":"/tmp/a.sh"})") << ".png";
        // since must be a non-negative whole number; a numeric string is refused as well.
        QTest::newRow("negative since") << QByteArray(R"({"cmd":"log","since":-1})") << "whole number";
        QTest::newRow("since not number") << QByteArray(R"({"cmd":"log","since":"5"})") << "whole number";
        QTest::newRow("no property") << QByteArray(R"({"cmd":"property","name":"lockTitle","property":"zz"})")
                                     << "has no property zz";
        QTest::newRow("push unknown view")
            << QByteArray(R"({"cmd":"push","type":"Nowhere"})") << "no view named Nowhere";
        QTest::newRow("push properties not an object")
            << QByteArray(R"({"cmd":"push","type":"EmailVerifyPage","properties":["a"]})")
            << "properties is an object";
        QTest::newRow("bad language") << QByteArray(R"({"cmd":"language","tag":"de"})") << "tag is one of";
    }

    // Besides the error, a refusal must leave the stack at the lone lock screen and the locale tag
    // empty, the automatic setting init() chose.
    void badRequestsGetAnErrorAndChangeNothing()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, error);
        const QJsonObject reply = ask(*app, line);
        QCOMPARE(reply.value("ok"), QJsonValue(false));
        QVERIFY2(reply.value("error").toString().contains(error),
                 qPrintable(reply.value("error").toString()));
        QCOMPARE(pages(), QStringList{QStringLiteral("LockScreen")});
        QCOMPARE(AppLocaleController::instance()->localeTag(), QString());
    }

    // Port 0 lets the system pick a free port; an empty string from listen means it is listening.
    void speaksJsonLinesOnLoopbackOnly()
    {
        Inspector inspector([this] { return mainWindow; });
        QCOMPARE(inspector.listen(0), QString());
        QVERIFY(inspector.port() != 0);

        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, inspector.port());
        QVERIFY(socket.waitForConnected(5000));
        QCOMPARE(socket.peerAddress(), QHostAddress(QHostAddress::LocalHost));
        // Several requests in one write, a malformed one among them: one reply per line, in order.
        socket.write("{\"cmd\":\"pages\"}\nnonsense\r\n{\"cmd\":\"find\",\"name\":\"lockTitle\"}\n");
        // The three replies arrive in request order; the malformed middle line, ended by \r\n,
        // gets its own refusal in second place.
        const QJsonObject first = QJsonDocument::fromJson(readLine(socket)).object();
        QCOMPARE(first.value("pages").toArray(), QJsonArray{"LockScreen"});
        QCOMPARE(QJsonDocument::fromJson(readLine(socket)).object().value("ok"), QJsonValue(false));
        QCOMPARE(QJsonDocument::fromJson(readLine(socket)).object().value("found"), QJsonValue(true));

        // A request split over several writes is answered once it is complete: the first part, read on
        // its own, would get an answer of its own (a refusal) ahead of the one awaited here. The other
        // connection's answer shows that the inspector has read what came before it.
        socket.write("{\"cmd\":");
        // Flushed so the partial request reaches the inspector before the other connection's
        // request does.
        socket.flush();
        QTcpSocket other;
        other.connectToHost(QHostAddress::LocalHost, inspector.port());
        QVERIFY(other.waitForConnected(5000));
        other.write("{\"cmd\":\"pages\"}\n");
        // An answer here shows the partial bytes were already read; had they been taken as a line,
        // a refusal would now be waiting on socket ahead of the real answer.
        QCOMPARE(QJsonDocument::fromJson(readLine(other)).object().value("ok"), QJsonValue(true));
        socket.write("\"pages\"}\n");
        const QJsonObject whole = QJsonDocument::fromJson(readLine(socket)).object();
        QCOMPARE(whole.value("ok"), QJsonValue(true));
        QCOMPARE(whole.value("pages").toArray(), QJsonArray{"LockScreen"});

        // An endless line is refused and ends that connection; the inspector still serves others.
        socket.write(QByteArray(Inspector::maxLineBytes + 10, 'x'));
        // The refusal is sent before the connection closes, so it can still be read.
        QVERIFY(readLine(socket).contains("too long"));
        // Closing happens asynchronously, hence the wait.
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        QTcpSocket again;
        again.connectToHost(QHostAddress::LocalHost, inspector.port());
        QVERIFY(again.waitForConnected(5000));
        again.write("{\"cmd\":\"pages\"}\n");
        QCOMPARE(QJsonDocument::fromJson(readLine(again)).object().value("ok"), QJsonValue(true));
    }

    // Pages are listed bottom first; find looks through the stack from the top page down.
    void pagesAndFindFollowTheStackTopFirst()
    {
        Navigator::instance()->push(QStringLiteral("LanguageSheet"), {}, Navigator::Kind::Sheet);
        QCOMPARE(pages(), (QStringList{"LockScreen", "LanguageSheet"}));

        QJsonObject row;
        // The sheet's rows appear some time after the push, hence the retry until the row is
        // found.
        QTRY_VERIFY(
            (row = ask(*app, QJsonObject{{"cmd", "find"}, {"name", "language_es"}})).value("found").toBool());
        QCOMPARE(row.value("visible"), QJsonValue(true));
        QCOMPARE(row.value("enabled"), QJsonValue(true));
        QCOMPARE(row.value("text"), QJsonValue("Español"));
        // The page below a sheet is still found, and still visible.
        const QJsonObject title = ask(*app, QJsonObject{{"cmd", "find"}, {"name", "lockTitle"}});
        QCOMPARE(title.value("visible"), QJsonValue(true));
        QCOMPARE(title.value("text"), QJsonValue("Zembrio"));
        const QJsonObject missing = ask(*app, QJsonObject{{"cmd", "find"}, {"name", "nothing"}});
        QCOMPARE(missing.value("ok"), QJsonValue(true));
        QCOMPARE(missing.value("found"), QJsonValue(false));

        // A second lock screen covers the first: the top-most one answers, and it is visible.
        Navigator::instance()->push(QStringLiteral("LockScreen"));
        // With the new lock screen on top, its title is the one found, and it is visible; the
        // language row on the sheet beneath now reports visible false.
        QTRY_COMPARE(ask(*app, QJsonObject{{"cmd", "find"}, {"name", "lockTitle"}}).value("visible"),
                     QJsonValue(true));
        QCOMPARE(ask(*app, QJsonObject{{"cmd", "find"}, {"name", "language_es"}}).value("visible"),
                 QJsonValue(false));
    }

    // "outer/inner": one of many alike, picked by what holds it.
    void findInsideANamedItem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QJsonValue>("text"); // null: not found
        QTest::newRow("inside") << "list/row3" << QJsonValue("Row 3");
        QTest::newRow("deeper inside") << "list/farButton" << QJsonValue("Row 29");
        QTest::newRow("not inside") << "list/email" << QJsonValue(QJsonValue::Null);
        QTest::newRow("no outer item") << "nothing/row3" << QJsonValue(QJsonValue::Null);
    }
    // Against the controls window: the part before the slash must name an item, and the part after
    // is searched only inside it. A miss on either side replies with found false and a null text
    // member.
    void findInsideANamedItem()
    {
        QFETCH(QString, name);
        QFETCH(QJsonValue, text);
        const QJsonObject found = ask(*plain, QJsonObject{{"cmd", "find"}, {"name", name}});
        QCOMPARE(found.value("found"), QJsonValue(!text.isNull()));
        QCOMPARE(found.value("text"), text);
    }

    void clickByTextActsLikeATap()
    {
        // Opening the sheet through the real button, then waiting for it, sets up the text clicks
        // below.
        QJsonObject reply = ask(*app, QJsonObject{{"cmd", "click"}, {"name", "languageButton"}});
        QVERIFY2(reply.value("ok").toBool(), qPrintable(reply.value("error").toString()));
        QTRY_COMPARE(pages(), (QStringList{"LockScreen", "LanguageSheet"}));

        // Several rows contain "s": no guessing.
        QTRY_VERIFY(UiProbe::findByName(mainWindow, QStringLiteral("language_es")));
        // Several rows contain "s", so the click is refused rather than aimed at one of them.
        reply = ask(*app, QJsonObject{{"cmd", "click"}, {"text", "s"}});
        QCOMPARE(reply.value("ok"), QJsonValue(false));
        QVERIFY2(reply.value("error").toString().contains("controls contain"),
                 qPrintable(reply.value("error").toString()));
        QCOMPARE(ask(*app, QJsonObject{{"cmd", "click"}, {"text", "Klingon"}}).value("ok"),
                 QJsonValue(false));

        // The only control containing "spañ".
        reply = ask(*app, QJsonObject{{"cmd", "click"}, {"text", "spañ"}});
        QVERIFY2(reply.value("ok").toBool(), qPrintable(reply.value("error").toString()));
        // Choosing a row closes the sheet and sets the tag to es, after which the lock screen's
        // texts are in Spanish.
        QTRY_COMPARE(pages(), QStringList{"LockScreen"});
        QCOMPARE(AppLocaleController::instance()->localeTag(), QStringLiteral("es"));
        QTRY_VERIFY(texts(*app).contains(QStringLiteral("Tu VPN privada")));

        // An exact text wins over texts that merely contain it.
        QVERIFY(ask(*app, QJsonObject{{"cmd", "click"}, {"name", "languageButton"}}).value("ok").toBool());
        QTRY_COMPARE(pages().size(), 2);
        // One row's text is exactly this word while others may contain it; the exact match is
        // clicked, which sets the tag back to empty.
        reply = ask(*app, QJsonObject{{"cmd", "click"}, {"text", "Automático"}});
        QVERIFY2(reply.value("ok").toBool(), qPrintable(reply.value("error").toString()));
        QTRY_COMPARE(AppLocaleController::instance()->localeTag(), QString());
    }

    void clickRefusesWhatAUserCannotTap()
    {
        // Disabled and invisible controls are refused by name, each with its own message.
        QCOMPARE(ask(*plain, QJsonObject{{"cmd", "click"}, {"name", "off"}}).value("error"),
                 QJsonValue("off is disabled"));
        QCOMPARE(ask(*plain, QJsonObject{{"cmd", "click"}, {"name", "hidden"}}).value("error"),
                 QJsonValue("hidden is not visible"));
        // A control scrolled out of its list is scrolled into view first.
        QVERIFY(ask(*plain, QJsonObject{{"cmd", "click"}, {"name", "farButton"}}).value("ok").toBool());
        // The count rises by one, so the tap reached the button after it was scrolled into view.
        QCOMPARE(controls->property("farClicks").toInt(), 1);
    }

    void textsAreWhatIsShownInReadingOrder()
    {
        // Top to bottom: the title above the tagline above the language control.
        QStringList lock;
        // The tagline may appear a moment after the lock screen, hence the retry before comparing
        // positions.
        QTRY_VERIFY((lock = texts(*app)).contains("Your private VPN"));
        QVERIFY2(lock.indexOf("Zembrio") >= 0 && lock.indexOf("Zembrio") < lock.indexOf("Your private VPN"),
                 qPrintable(lock.join('|')));
        QVERIFY2(lock.indexOf("Your private VPN") < lock.indexOf("Language: Automatic"),
                 qPrintable(lock.join('|')));
        QCOMPARE(ask(*app, QJsonObject{{"cmd", "texts"}}).value("page"), QJsonValue("LockScreen"));
        // The notice at the bottom of the window comes last.
        Notices::instance()->show(QStringLiteral("Copied"));
        // The notice is shown asynchronously, so the test waits until it reads last.
        QTRY_COMPARE(texts(*app).last(), QStringLiteral("Copied"));

        // The click test may have left the list scrolled down to farButton; back at the top, only
        // Row 0 and Row 1 fit in its 80 pixels.
        UiProbe::findByName(controls, QStringLiteral("list"))->setProperty("contentY", 0);
        QStringList shown = texts(*plain);
        QVERIFY2(shown.indexOf("first") >= 0 && shown.indexOf("first") + 1 == shown.indexOf("second"),
                 qPrintable(shown.join('|')));
        QVERIFY(!shown.contains("hidden text"));
        QVERIFY(!shown.contains("transparent text"));
        QVERIFY(!shown.contains("hunter22"));  // a password field shows its mask
        QVERIFY(shown.contains("bold words")); // markup is not text
        QCOMPARE(shown.count("Off"), 1);       // a button and its label count once
        QVERIFY(shown.contains("Row 0"));
        QVERIFY(!shown.contains("Row 20")); // clipped away by its list

        // Right to left, a line reads from its right end.
        const QStringList rtl = UiProbe::textsInReadingOrder(controls->contentItem(), true);
        // The true argument asks for right-to-left order, so within the Row the second label comes
        // just before the first.
        QVERIFY(rtl.indexOf("second") + 1 == rtl.indexOf("first"));
    }

    void typingReplacesTextAndCountsAsAnEdit()
    {
        QQuickItem* email = UiProbe::findByName(controls, QStringLiteral("email"));
        const int edits = controls->property("edits").toInt();
        QJsonObject reply =
            ask(*plain, QJsonObject{{"cmd", "type"}, {"name", "email"}, {"text", "ana@example.com"}});
        QVERIFY2(reply.value("ok").toBool(), qPrintable(reply.value("error").toString()));
        QCOMPARE(email->property("text").toString(), QStringLiteral("ana@example.com"));
        // The edits counter grows, so onTextEdited ran as for a user's typing and the text was not
        // merely assigned.
        QVERIFY(controls->property("edits").toInt() > edits);

        // Without a name, into the field with the keyboard focus; an empty text clears it.
        QVERIFY(email->hasActiveFocus());
        const int before = controls->property("edits").toInt();
        QVERIFY(ask(*plain, QJsonObject{{"cmd", "type"}, {"text", ""}}).value("ok").toBool());
        QCOMPARE(email->property("text").toString(), QString());
        QVERIFY(controls->property("edits").toInt() > before);

        // A read-only field is refused by name rather than silently left unchanged.
        QCOMPARE(ask(*plain, QJsonObject{{"cmd", "type"}, {"name", "frozen"}, {"text", "x"}}).value("error"),
                 QJsonValue("frozen is read-only"));
        // A name on a wrapper reaches the one field inside it.
        QVERIFY(ask(*plain, QJsonObject{{"cmd", "type"}, {"name", "wrapper"}, {"text", "inside"}})
                    .value("ok")
                    .toBool());
        QCOMPARE(UiProbe::findByName(controls, QStringLiteral("inner"))->property("text").toString(),
                 QStringLiteral("inside"));
        // The reply and find show what the user sees, never a typed password.
        reply = ask(*plain, QJsonObject{{"cmd", "type"}, {"name", "password"}, {"text", "s3cret!!"}});
        QVERIFY(reply.value("ok").toBool());
        // Neither the type reply nor a later find may contain the typed password; both report what
        // a password field shows.
        QVERIFY(!reply.value("text").toString().contains("s3cret"));
        QVERIFY(!ask(*plain, QJsonObject{{"cmd", "find"}, {"name", "password"}})
                     .value("text")
                     .toString()
                     .contains("s3cret"));
    }

    void keysReachTheFieldAndItsParents()
    {
        const int accepted = controls->property("acceptCount").toInt();
        QVERIFY(ask(*plain, QJsonObject{{"cmd", "key"}, {"name", "email"}, {"key", "Return"}})
                    .value("ok")
                    .toBool());
        // Return on a text field triggers its onAccepted handler, raising acceptCount by one.
        QCOMPARE(controls->property("acceptCount").toInt(), accepted + 1);
        // A key the field leaves alone travels up to its parent's handler.
        const int returns = controls->property("parentReturns").toInt();
        QVERIFY(ask(*plain, QJsonObject{{"cmd", "key"}, {"name", "inner"}, {"key", "Return"}})
                    .value("ok")
                    .toBool());
        QCOMPARE(controls->property("parentReturns").toInt(), returns + 1);
        // Without a name, to whatever has the focus.
        QVERIFY(ask(*plain, QJsonObject{{"cmd", "key"}, {"key", "Return"}}).value("ok").toBool());
        // The inner field kept the focus from the previous request, so the unnamed key goes there
        // and again reaches the wrapper: returns + 2.
        QCOMPARE(controls->property("parentReturns").toInt(), returns + 2);
    }

    void propertiesComeBackAsJson_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("text") << "first"
                              << "text" << QJsonValue("first");
        QTest::newRow("bool") << "off"
                              << "enabled" << QJsonValue(false);
        // Thirty rows of 40 pixels make a content height of 30 × 40 = 1200.
        QTest::newRow("number") << "list"
                                << "contentHeight" << QJsonValue(1200);
        // A dotted name reads a grouped property; the next row shows the window itself can be
        // named too.
        QTest::newRow("grouped") << "rich"
                                 << "font.bold" << QJsonValue(false);
        QTest::newRow("window") << "controlsWindow"
                                << "width" << QJsonValue(400);
    }

    void propertiesComeBackAsJson()
    {
        QFETCH(QString, name);
        QFETCH(QString, property);
        QFETCH(QJsonValue, value);
        const QJsonObject reply =
            ask(*plain, QJsonObject{{"cmd", "property"}, {"name", name}, {"property", property}});
        QVERIFY2(reply.value("ok").toBool(), qPrintable(reply.value("error").toString()));
        QCOMPARE(reply.value("value"), value);
    }

    void screenshotIsAPngOfTheWindow()
    {
        QTemporaryDir dir;
        // The shots subdirectory does not exist yet, so the file only appears if the inspector
        // creates it.
        const QString path = dir.filePath(QStringLiteral("shots/lock.png"));
        const QJsonObject reply = ask(*app, QJsonObject{{"cmd", "screenshot"}, {"path", path}});
        QVERIFY2(reply.value("ok").toBool(), qPrintable(reply.value("error").toString()));
        const QImage image(path, "PNG");
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), reply.value("width").toInt());
        // At least the window's width, since the image is in device pixels and can be larger.
        QVERIFY(image.width() >= mainWindow->width());
        QCOMPARE(reply.value("pages").toArray(), QJsonArray{"LockScreen"});
    }

    void logLinesAfterAMark()
    {
        QTemporaryDir dir;
        LogFile::install(dir.path());
        qInfo("inspector mark one");
        // since 0 returns every line logged so far; last is the mark to pass next time.
        const QJsonObject first = ask(*app, QJsonObject{{"cmd", "log"}, {"since", 0}});
        QVERIFY(first.value("lines").toArray().last().toString().endsWith("inspector mark one"));
        const qint64 mark = first.value("last").toInteger();
        qInfo("inspector mark two");
        const QJsonObject next = ask(*app, QJsonObject{{"cmd", "log"}, {"since", mark}});
        QCOMPARE(next.value("lines").toArray().size(), 1);
        QVERIFY(next.value("lines").toArray().first().toString().endsWith("inspector mark two"));
        // Only the one line logged after the mark comes back, and last moves on by exactly one.
        QCOMPARE(next.value("last").toInteger(), mark + 1);
    }

    void helpersForReviewShowViewsAndLanguages()
    {
        QJsonObject reply =
            ask(*app, QJsonObject{{"cmd", "push"}, {"type", "LanguageSheet"}, {"kind", "sheet"}});
        QVERIFY(reply.value("ok").toBool());
        QCOMPARE(pages(), (QStringList{"LockScreen", "LanguageSheet"}));
        // replaceAll leaves only the pushed view on the stack instead of adding it on top.
        reply = ask(*app, QJsonObject{{"cmd", "push"}, {"type", "LockScreen"}, {"replaceAll", true}});
        QVERIFY(reply.value("ok").toBool());
        QCOMPARE(pages(), QStringList{"LockScreen"});
        QVERIFY(ask(*app, QJsonObject{{"cmd", "language"}, {"tag", "ru"}}).value("ok").toBool());
        // The effective locale follows the tag the language request set.
        QCOMPARE(AppLocaleController::instance()->effectiveLocale(), QStringLiteral("ru"));
        QVERIFY(ask(*app, QJsonObject{{"cmd", "language"}, {"tag", "en"}}).value("ok").toBool());

        // A view opens with what it is given: the code screen names the address the code went to.
        const QJsonObject properties{{"email", "maria.lopez@example.com"}, {"purpose", "reset"}};
        // The properties become the view's initial values; the subtitle then names the address
        // passed in.
        reply = ask(*app, QJsonObject{{"cmd", "push"},
                                      {"type", "EmailVerifyPage"},
                                      {"replaceAll", true},
                                      {"properties", properties}});
        QVERIFY(reply.value("ok").toBool());
        QTRY_VERIFY(ask(*app, QJsonObject{{"cmd", "find"}, {"name", "verifySubtitle"}})
                        .value("text")
                        .toString()
                        .contains("maria.lopez@example.com to continue"));
        // Restores the lone lock screen; the reply is not checked.
        ask(*app, QJsonObject{{"cmd", "push"}, {"type", "LockScreen"}, {"replaceAll", true}});
    }

    void notificationsScheduledAndShownAndTheirTap()
    {
        auto notifications = std::make_shared<RecordingNotifications>();
        // A recording fake becomes the shared notification service for this test only; it is
        // cleared again at the end.
        LocalNotifications::setShared(notifications);
        QCOMPARE(ask(*app, QJsonObject{{"cmd", "notifications"}}).value("notifications"),
                 QJsonValue(QJsonArray()));

        // The time carries a +2 hour offset, which the notifications reply keeps in its ISO form,
        // as the time check shows.
        const QDateTime at(QDate(2030, 5, 1), QTime(9, 30), Qt::OffsetFromUTC, 2 * 3600);
        notifications->schedule(7, "Session ends soon", "Renew now", "vpn_expiry_warning", at);
        // A record already shown, one day earlier; it is listed after the scheduled one, with
        // state "shown".
        notifications->shownRecords.append({3, "Earlier", "Done", at.addDays(-1), "other"});
        const QJsonArray list =
            ask(*app, QJsonObject{{"cmd", "notifications"}}).value("notifications").toArray();
        QCOMPARE(list.size(), 2);
        const QJsonObject first = list.first().toObject();
        QCOMPARE(first.value("id"), QJsonValue(7));
        QCOMPARE(first.value("title"), QJsonValue("Session ends soon"));
        QCOMPARE(first.value("body"), QJsonValue("Renew now"));
        QCOMPARE(first.value("payload"), QJsonValue("vpn_expiry_warning"));
        QCOMPARE(first.value("time"), QJsonValue("2030-05-01T09:30:00+02:00"));
        QCOMPARE(first.value("state"), QJsonValue("scheduled"));
        QCOMPARE(list.last().toObject().value("state"), QJsonValue("shown"));

        QString tapped;
        notifications->setTapHandler([&](const QString& payload) { tapped = payload; });
        QVERIFY(ask(*app, QJsonObject{{"cmd", "tapNotification"}, {"payload", "vpn_expiry_warning"}})
                    .value("ok")
                    .toBool());
        // tapNotification hands the payload to the installed tap handler as a user's tap would.
        QCOMPARE(tapped, QStringLiteral("vpn_expiry_warning"));
        LocalNotifications::setShared(nullptr);
    }
};

// The inspector tests need a GUI application, since they show real windows.
QTEST_MAIN(TestInspector)
#else
class TestInspector : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Builds without the inspector still produce this test, which reports a skip.
    void notInThisBuild() { QSKIP("the inspector exists in developer builds only"); }
};
QTEST_MAIN(TestInspector)
#endif
#include "tst_inspector.moc"
