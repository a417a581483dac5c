// Every text a view shows or gives a screen reader comes from the catalogue. A quoted word assigned to
// a shown property (text, placeholder, title, tool tip, accessible name, …) is an English leftover that
// a Persian or Chinese user would read as it stands. Font sizes come from the theme, which follows the
// desktop's text size.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// "LINE: property: literal" for every quoted text holding a letter that is assigned to a shown
// property in `source`, outside qsTrId() and outside comparisons (`x === "ready"`).
QStringList literalTexts(const QString& source)
{
    static const QRegularExpression assignment(QStringLiteral(
        R"(^\s*(?:(?:readonly\s+)?property\s+\w+\s+)?)"
        R"((text|placeholderText|title|label|subtitle|stateText|ToolTip\.text|Accessible\.name|Accessible\.description))"
        R"(\s*:\s*(.*)$)"));
    static const QRegularExpression lookup(QStringLiteral(R"re(qsTrId\(\s*"[^"]*"\s*\))re"));
    static const QRegularExpression comparedLeft(QStringLiteral(R"re("(?:[^"\\]|\\.)*"\s*[!=]==?)re"));
    static const QRegularExpression comparedRight(QStringLiteral(R"re([!=]==?\s*"(?:[^"\\]|\\.)*")re"));
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    static const QRegularExpression escape(QStringLiteral(R"(\\u\{?[0-9A-Fa-f]+\}?|\\.)"));
    static const QRegularExpression letter(QStringLiteral(R"(\p{L})"));

    QStringList found;
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const auto match = assignment.match(lines[i]);
        if (!match.hasMatch())
            continue;
        QString value = match.captured(2);
        value.remove(lookup).remove(comparedLeft).remove(comparedRight);
        for (auto it = literal.globalMatch(value); it.hasNext();) {
            const QString quoted = it.next().captured(1);
            if (QString(quoted).remove(escape).contains(letter))
                found << QStringLiteral("%1: %2: \"%3\"").arg(i + 1).arg(match.captured(1), quoted);
        }
    }
    return found;
}

// "LINE: size" for every font size given as a fixed number in `source`: such text stays the same size
// when the desktop's text is made larger.
QStringList fixedFontSizes(const QString& source)
{
    static const QRegularExpression fixed(
        QStringLiteral(R"(^\s*(?:font\.)?(?:pixelSize|pointSize)\s*:\s*([0-9.]+)\s*(?:$|;|//))"));
    QStringList found;
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (const auto match = fixed.match(lines[i]); match.hasMatch())
            found << QStringLiteral("%1: %2").arg(i + 1).arg(match.captured(1));
    return found;
}

// Every QML file under src/ but the theme, which holds the sizes, as (relative path, contents).
QList<std::pair<QString, QString>> views(const QString& root)
{
    QList<std::pair<QString, QString>> found;
    QDirIterator it(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            found.append({QDir(root).relativeFilePath(path), QString::fromUtf8(file.readAll())});
        else
            found.append({QDir(root).relativeFilePath(path), QString()});
    }
    return found;
}

} // namespace

class TestViewTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The scan: what it must report and what it must leave alone.
    void scan_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("reported");
        QTest::newRow("plain text") << R"(    text: "Set a new password")" << true;
        QTest::newRow("placeholder") << R"(placeholderText: "New password")" << true;
        QTest::newRow("accessible name") << R"(Accessible.name: "Back")" << true;
        QTest::newRow("tool tip") << R"(ToolTip.text: "Tabs")" << true;
        QTest::newRow("text with arguments") << R"(text: "Signed in as %1.".arg(ctl.email))" << true;
        QTest::newRow("literal in a choice") << R"(text: ctl.busy ? "Wait" : qsTrId("authGo"))" << true;
        QTest::newRow("unit glued on") << R"(text: value + "ms")" << true;
        QTest::newRow("a property declaring one") << R"(property string label: "Open")" << true;
        QTest::newRow("catalogue") << R"(text: qsTrId("authGo"))" << false;
        QTest::newRow("catalogue with argument") << R"(text: qsTrId("homeHiUser").arg(name))" << false;
        QTest::newRow("symbol escape") << R"(text: LayoutMirroring.enabled ? "\u2192" : "\u2190")" << false;
        QTest::newRow("emoji escape") << R"(text: "\u{1F464}+")" << false;
        QTest::newRow("digits and marks") << R"(text: "•••• 1")" << false;
        QTest::newRow("comparison") << R"(text: state === "error" ? qsTrId("retry") : qsTrId("skillInstall"))"
                                    << false;
        QTest::newRow("not a shown property") << R"(objectName: "auth_submit_button")" << false;
        QTest::newRow("source url") << R"(source: "qrc:/icons/app.svg")" << false;
    }
    void scan()
    {
        QFETCH(QString, line);
        QFETCH(bool, reported);
        QCOMPARE(!literalTexts(line).isEmpty(), reported);
    }

    void viewsHoldNoLiteralTexts()
    {
        const QString root = qEnvironmentVariable("ZEMBRIO_SOURCE_DIR") + QStringLiteral("/src");
        QVERIFY2(QDir(root).exists(), qPrintable(root));
        const auto files = views(root);
        QVERIFY(files.size() > 20);
        QStringList faults;
        for (const auto& [path, source] : files)
            for (const QString& fault : literalTexts(source))
                faults << path + QLatin1Char(':') + fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("texts outside the catalogue:\n") +
                                              faults.join(QLatin1Char('\n'))));
    }

    void fixedSizeScan_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("reported");
        QTest::newRow("pixel size") << "        font.pixelSize: 22" << true;
        QTest::newRow("point size") << "font.pointSize: 10.5" << true;
        QTest::newRow("grouped") << "    pixelSize: 13 // small" << true;
        QTest::newRow("from the theme") << "font.pixelSize: Theme.fontIcon" << false;
        QTest::newRow("from another item") << "font.pixelSize: label.font.pixelSize" << false;
        QTest::newRow("scaled") << "font.pixelSize: 22 * Theme.textScale" << false;
    }
    void fixedSizeScan()
    {
        QFETCH(QString, line);
        QFETCH(bool, reported);
        QCOMPARE(!fixedFontSizes(line).isEmpty(), reported);
    }

    // Text sizes come from the theme, which follows the desktop's text size.
    void fontSizesFollowTheDesktop()
    {
        const QString root = qEnvironmentVariable("ZEMBRIO_SOURCE_DIR") + QStringLiteral("/src");
        QStringList faults;
        for (const auto& [path, source] : views(root))
            if (!path.endsWith(QLatin1String("Theme.qml")))
                for (const QString& fault : fixedFontSizes(source))
                    faults << path + QLatin1Char(':') + fault;
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("fixed font sizes:\n") + faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestViewTexts)
#include "tst_view_texts.moc"
