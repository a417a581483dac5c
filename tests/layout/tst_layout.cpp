// Every page and sheet, in one language at the normal text size and at the largest the desktop may
// ask for: no text may be cut off by its own box (elided or wrapped text is fine: the user sees that
// there is more), and none may run outside the item that holds it, the area that clips it or the
// window.
//
// The language comes from ZEMBRIO_LAYOUT_LANGUAGE (ctest runs one process per language, side by side);
// without it, all five run in turn.

#include "l10n/app_locale_controller.h"
#include "navigation/navigator.h"
#include "platform/desktop_appearance.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "platform/webview_proxy_adapter.h"
#include "services/api_clients.h"
#include "services/app_state.h"
#include "support/app_window.h"
#include "support/fake_native_channel.h"
#include "support/fake_stores.h"
#include "support/fake_webview_proxy_adapter.h"
#include "support/native_replies.h"

#include <optional>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZembrioPlugin)

namespace {

const QStringList kLanguages = {QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("zh_Hans"),
                                QStringLiteral("fa"), QStringLiteral("ru")};
const QList<double> kTextScales = {1.0, DesktopAppearance::maxTextScale};
// Views that are parts of others, not opened on their own.
const QStringList kNotViews = {QStringLiteral("StartupGate"), QStringLiteral("IntroSecureArt")};
// Rounding of text metrics and of positions in a layout.
constexpr qreal kSlack = 1.0;

QString sourceDir()
{
    return qEnvironmentVariable("ZEMBRIO_SOURCE_DIR");
}

// The views of one folder of src/, by type name.
QStringList viewsIn(const QString& folder)
{
    QStringList names;
    const QDir dir(sourceDir() + QStringLiteral("/src/") + folder);
    for (const QString& file : dir.entryList({QStringLiteral("*.qml")}, QDir::Files, QDir::Name)) {
        const QString name = file.chopped(4);
        if (!kNotViews.contains(name))
            names << name;
    }
    return names;
}

// What each view is opened with: the same file the review screenshots read.
QJsonObject viewParameters()
{
    QFile file(sourceDir() + QStringLiteral("/scripts/view-parameters.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool isText(const QQuickItem* item)
{
    return item->inherits("QQuickText");
}

// Where the text may be: inside every clipping ancestor and the window; inside a scrolling area, the
// whole of its content rather than the part in view (where the area itself sits is its own matter).
QRectF allowedArea(const QQuickItem* item, const QQuickWindow* window)
{
    std::optional<QRectF> area;
    const auto narrow = [&](const QRectF& rect) { area = area ? area->intersected(rect) : rect; };
    for (const QQuickItem* a = item->parentItem(); a; a = a->parentItem()) {
        const QRectF own = a->mapRectToScene(QRectF(0, 0, a->width(), a->height()));
        if (a->inherits("QQuickFlickable")) {
            QRectF content = own;
            const qreal contentWidth = a->property("contentWidth").toReal();
            const qreal contentHeight = a->property("contentHeight").toReal();
            // A list's header lies before the content's origin (originY is negative then).
            const auto* contentItem = a->property("contentItem").value<QQuickItem*>();
            const QPointF start(a->property("originX").toReal(), a->property("originY").toReal());
            const QPointF origin = contentItem ? contentItem->mapToScene(start) : own.topLeft();
            if (contentWidth > a->width()) {
                content.setLeft(origin.x());
                content.setWidth(contentWidth);
            }
            if (contentHeight > a->height()) {
                content.setTop(origin.y());
                content.setHeight(contentHeight);
            }
            narrow(content);
            return *area;
        }
        if (a->clip())
            narrow(own);
    }
    narrow(QRectF(QPointF(0, 0), window->size()));
    return *area;
}

// What a text takes up: its box, widened to where its characters are drawn. Lines higher than the box
// are the "taller" fault already; a symbol's line (an emoji's) may be higher than its ink, and only the
// box counts for it.
QRectF occupied(const QQuickItem* text)
{
    const QRectF painted = text->boundingRect();
    const qreal left = qMin<qreal>(0, painted.left());
    const qreal right = qMax(text->width(), painted.right());
    return QRectF(left, 0, right - left, text->height());
}

// "x,y w×h" in whole pixels.
QString rectText(const QRectF& r)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(qRound(r.x()))
        .arg(qRound(r.y()))
        .arg(qRound(r.width()))
        .arg(qRound(r.height()));
}

// The content item of a scrolling area: its size is the view's, its children reach past it.
bool isScrolledContent(const QQuickItem* item)
{
    const QQuickItem* parent = item->parentItem();
    return parent && parent->inherits("QQuickFlickable");
}

// "name" of the item or of its nearest named ancestor, for the report.
QString whereIs(const QQuickItem* item)
{
    QStringList path;
    for (const QQuickItem* a = item; a && path.size() < 3; a = a->parentItem())
        if (!a->objectName().isEmpty())
            path.prepend(a->objectName());
    return path.isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : path.join(u'/');
}

// The faults of one shown text item, as sentences.
QStringList faultsOf(const QQuickItem* text, const QQuickWindow* window)
{
    const QString shown = text->property("text").toString();
    if (shown.trimmed().isEmpty())
        return {};
    QStringList faults;
    const QString name = QStringLiteral("%1 \"%2\"").arg(whereIs(text), shown.left(40).simplified());
    const bool truncated = text->property("truncated").toBool(); // elided, or cut at maximumLineCount
    const bool wraps = text->property("wrapMode").toInt() != 0;
    const qreal boxWidth =
        text->width() - text->property("leftPadding").toReal() - text->property("rightPadding").toReal();
    const qreal boxHeight =
        text->height() - text->property("topPadding").toReal() - text->property("bottomPadding").toReal();
    const qreal contentWidth = text->property("contentWidth").toReal();
    const qreal contentHeight = text->property("contentHeight").toReal();
    if (!truncated && contentWidth > boxWidth + kSlack)
        faults << QStringLiteral("%1 is wider than its box (%2 > %3)%4")
                      .arg(name)
                      .arg(contentWidth, 0, 'f', 0)
                      .arg(boxWidth, 0, 'f', 0)
                      .arg(wraps ? QString() : QStringLiteral(", neither elided nor wrapped"));
    if (!truncated && contentHeight > boxHeight + kSlack)
        faults << QStringLiteral("%1 is taller than its box (%2 > %3)")
                      .arg(name)
                      .arg(contentHeight, 0, 'f', 0)
                      .arg(boxHeight, 0, 'f', 0);
    const QRectF painted = text->mapRectToScene(occupied(text));
    // A text wider than the item that holds it lies over its neighbours (a word in a small circle).
    // A symbol drawn as text (an emoji, a shield) takes its line from a fallback font, often higher than
    // what it draws; its box may stand out of a row it sits in.
    static const QRegularExpression wording(QStringLiteral(R"([\p{L}\p{N}])"));
    const QQuickItem* parent = text->parentItem();
    if (parent && parent->width() > 0 && parent->height() > 0 && !isScrolledContent(parent) &&
        shown.contains(wording)) {
        const QRectF holder = parent->mapRectToScene(QRectF(0, 0, parent->width(), parent->height()));
        if (!holder.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(painted))
            faults << QStringLiteral("%1 leaves the item that holds it (%2 in %3)")
                          .arg(name, rectText(painted), rectText(holder));
    }
    const QRectF area = allowedArea(text, window).adjusted(-kSlack, -kSlack, kSlack, kSlack);
    if (!area.contains(painted))
        faults << QStringLiteral("%1 leaves the area that shows it (%2 outside %3)")
                      .arg(name, rectText(painted),
                           rectText(area.adjusted(kSlack, kSlack, -kSlack, -kSlack)));
    return faults;
}

// Every shown text item under `item`, depth first.
void collectTexts(QQuickItem* item, QList<QQuickItem*>& texts)
{
    if (!item->isVisible() || item->opacity() <= 0.0)
        return;
    if (isText(item))
        texts << item;
    for (QQuickItem* child : item->childItems())
        collectTexts(child, texts);
}

QStringList layoutFaults(QQuickWindow* window)
{
    QList<QQuickItem*> texts;
    collectTexts(window->contentItem(), texts);
    QStringList faults;
    for (const QQuickItem* text : std::as_const(texts))
        faults << faultsOf(text, window);
    return faults;
}

// Where every text is and what it says: the same twice in a row once animations and loading are done.
QString sceneFingerprint(QQuickWindow* window)
{
    QList<QQuickItem*> texts;
    collectTexts(window->contentItem(), texts);
    QString print;
    for (const QQuickItem* text : std::as_const(texts)) {
        const QRectF r = text->mapRectToScene(text->boundingRect());
        print += QStringLiteral("%1|%2,%3,%4,%5;")
                     .arg(text->property("text").toString())
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height());
    }
    return print;
}

// Answers every backend call with an empty success, the tunnel as down: each view shows its
// ordinary content without a network.
QCoro::Task<QCborValue> quietCore(QString method, QCborValue)
{
    if (method == QLatin1String("httpRequest"))
        co_return QCborValue(envelope(200, QByteArrayLiteral("{}")));
    if (method == QLatin1String("status"))
        co_return QCborValue(QStringLiteral("disconnected"));
    co_return QCborValue(QCborValue::Null);
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT

    std::shared_ptr<InMemoryPreferenceStore> prefs = std::make_shared<InMemoryPreferenceStore>();
    std::shared_ptr<FakeNativeChannel> core = std::make_shared<FakeNativeChannel>();
    AppLocaleController* locales = nullptr;
    QQuickWindow* window = nullptr;
    QString base; // the page sheets open over

    // Waits until the scene stops changing (no test sleeps a fixed time), at most `ms`.
    void settle(int ms = 4000)
    {
        QString previous = sceneFingerprint(window);
        QElapsedTimer timer;
        timer.start();
        int same = 0;
        while (same < 2 && timer.elapsed() < ms) {
            QTest::qWait(60);
            const QString now = sceneFingerprint(window);
            same = now == previous ? same + 1 : 0;
            previous = now;
        }
    }

    void setLanguage(const QString& tag)
    {
        if (locales->effectiveLocale() == tag)
            return;
        locales->setLocaleTag(tag);
        QTRY_COMPARE(locales->effectiveLocale(), tag);
        QTRY_COMPARE(qApp->layoutDirection(), tag == QLatin1String("fa") ? Qt::RightToLeft : Qt::LeftToRight);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Animations at their shortest, so that each view settles quickly.
        qputenv("ZEMBRIO_REDUCE_MOTION", "1");
        qunsetenv("ZEMBRIO_TEXT_SCALE");
        PreferenceStore::setShared(prefs);
        SecureStore::setShared(std::make_shared<InMemorySecureStore>());
        core->setHandler(quietCore);
        NativeApiClient::setSharedChannel(core);
        WebViewProxyAdapter::setShared(std::make_shared<FakeWebViewProxyAdapter>());
        AppState::instance().authToken =
            QStringLiteral("header.eyJzdWIiOiJtYXJpYS5sb3BlekBleGFtcGxlLmNvbSJ9.sig");
        AppState::instance().deviceAuth = QStringLiteral("secret");
        AppWindow shell;
        QVERIFY(shell.open(this, prefs.get()));
        locales = shell.locales;
        window = shell.window;
        base = QStringLiteral("VpnHomePage");
    }

    void cleanupTestCase() { DesktopAppearance::instance().setSystemTextScale(1.0); }

    // The walk itself, on a small scene: what it must report and what it must leave alone.
    void walkFindsCutAndStrayTexts()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            Item {
                width: 200; height: 200
                Text { objectName: "cut"; width: 40; text: "a rather long sentence" }
                Text { objectName: "elided"; width: 40; elide: Text.ElideRight; text: "a rather long sentence" }
                Text { objectName: "wrapped"; width: 60; wrapMode: Text.Wrap; text: "a rather long sentence" }
                Text { objectName: "outside"; x: 180; text: "beyond the edge" }
                Item {
                    clip: true; width: 50; height: 50
                    Text { objectName: "clipped"; y: 45; text: "half hidden" }
                }
                Rectangle {
                    x: 100; y: 20; width: 20; height: 20
                    Text { objectName: "overflowing"; anchors.centerIn: parent; text: "too long a word" }
                }
                Flickable {
                    width: 200; height: 60; y: 100; contentHeight: 300
                    Text { objectName: "scrolled"; y: 200; text: "below the fold" }
                }
            })",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow scene;
        scene.resize(200, 200);
        qobject_cast<QQuickItem*>(root.get())->setParentItem(scene.contentItem());
        const QString report = layoutFaults(&scene).join(u'\n');
        for (const char* faulty : {"cut", "outside", "clipped", "overflowing"})
            QVERIFY2(report.contains(QLatin1String(faulty) + QLatin1String(" \"")), qPrintable(report));
        for (const char* fine : {"elided", "wrapped", "scrolled"})
            QVERIFY2(!report.contains(QLatin1String(fine) + QLatin1String(" \"")), qPrintable(report));
    }

    // A view that takes an address (the code, reset and two-factor screens) gets one for the review
    // pictures and for this check.
    void viewsWithAnAddressHaveParameters()
    {
        const QJsonObject parameters = viewParameters();
        QVERIFY(!parameters.isEmpty());
        static const QRegularExpression takesAddress(QStringLiteral(R"(^\s*property string email\b)"),
                                                     QRegularExpression::MultilineOption);
        for (const QString& folder : {QStringLiteral("pages"), QStringLiteral("sheets")})
            for (const QString& view : viewsIn(folder)) {
                QFile file(sourceDir() + QStringLiteral("/src/%1/%2.qml").arg(folder, view));
                QVERIFY(file.open(QIODevice::ReadOnly));
                if (QString::fromUtf8(file.readAll()).contains(takesAddress))
                    QVERIFY2(parameters.value(view).toObject().contains(QStringLiteral("email")),
                             qPrintable(view));
            }
    }

    void everyViewFits_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("sheet");
        const QString only = qEnvironmentVariable("ZEMBRIO_LAYOUT_LANGUAGE");
        const QStringList languages = only.isEmpty() ? kLanguages : QStringList{only};
        for (const QString& language : languages)
            for (const double scale : kTextScales)
                for (const bool sheet : {false, true})
                    for (const QString& view :
                         viewsIn(sheet ? QStringLiteral("sheets") : QStringLiteral("pages")))
                        QTest::addRow("%s %.1f %s", qPrintable(language), scale, qPrintable(view))
                            << language << scale << view << sheet;
    }
    void everyViewFits()
    {
        QFETCH(QString, language);
        QFETCH(double, scale);
        QFETCH(QString, view);
        QFETCH(bool, sheet);
        setLanguage(language);
        DesktopAppearance::instance().setSystemTextScale(scale);
        QCOMPARE(DesktopAppearance::instance().textScale(), scale);

        const QVariantMap properties = viewParameters().value(view).toObject().toVariantMap();
        Navigator* navigator = Navigator::instance();
        if (sheet) {
            navigator->replaceAll(base);
            navigator->push(view, properties, Navigator::Kind::Sheet);
        } else {
            navigator->replaceAll(view, properties);
        }
        settle();
        const QStringList faults = layoutFaults(window);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 at %2 in %3, showing %4:\n")
                                                  .arg(view)
                                                  .arg(scale)
                                                  .arg(language, navigator->typeNames().join(u',')) +
                                              faults.join(u'\n')));
    }
};

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
