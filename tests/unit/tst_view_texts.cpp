// Every text a view shows or gives a screen reader comes from the catalogue. A quoted word assigned to
// a shown property (text, placeholder, title, tool tip, accessible name, …) is an English leftover that
// a Persian or Chinese user would read as it stands.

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
        QStringList faults;
        int views = 0;
        QDirIterator it(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(path));
            ++views;
            for (const QString& fault : literalTexts(QString::fromUtf8(file.readAll())))
                faults << QDir(root).relativeFilePath(path) + QLatin1Char(':') + fault;
        }
        QVERIFY(views > 20);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("texts outside the catalogue:\n") +
                                              faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestViewTexts)
#include "tst_view_texts.moc"
