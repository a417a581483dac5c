// First flows on the real program: it starts and reaches its first page, a language change shows on
// screen, and requests the inspector cannot use leave the app running.

#include "e2e_stack.h"

#include <algorithm>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

namespace {
// Shared deadline of 20 000 ms for reaching the first page and for a second process to exit.
constexpr int startDeadlineMs = 20'000;

// The Spanish texts of the catalogue that differ from the English ones.
QSet<QString> spanishTexts()
{
    QSet<QString> texts;
    QFile file(qEnvironmentVariable("ZEMBRIO_SOURCE_DIR") +
               QStringLiteral("/src/l10n/translations/zembrio_es.ts"));
    // If the catalogue cannot be opened, the empty set returned makes languageChangeShowsInTexts
    // fail its first check rather than pass with nothing to match.
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QXmlStreamReader xml(&file);
    QString source;
    // Each source text is kept so the translation after it can be compared with it. A translation
    // that is empty, or equal to its source after trimming, is skipped because seeing it would not
    // prove a switch: source "OK" with translation "OK" adds nothing.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation"))
            if (const QString t = xml.readElementText().trimmed(); !t.isEmpty() && t != source.trimmed())
                texts.insert(t);
    }
    return texts;
}

// True when some shown text is absent from before and is a Spanish catalogue text. An empty before
// checks the whole screen, as the pre-switch guard does.
bool showsSpanish(const QStringList& shown, const QStringList& before, const QSet<QString>& spanish)
{
    return std::any_of(shown.begin(), shown.end(),
                       [&](const QString& text) { return !before.contains(text) && spanish.contains(text); });
}

bool isFirstPage(const QString& type)
{
    // A start may land on either of these page types, and both count as the first page.
    return type == QLatin1String("IntroPage") || type == QLatin1String("LockScreen");
}
} // namespace

class TestE2eStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<E2eStack> stack;

    InspectorClient& app() { return stack->inspector(); }

    // Starts a fresh stack and waits for the first page, the start-up gate having handed over.
    bool reachFirstPage()
    {
        // Passes only when exactly one page is on the stack and it is a first-page type, so a gate
        // page still stacked with it keeps the wait going.
        const bool reached = InspectorClient::waitFor(
            [&] {
                const QStringList pages = app().pages();
                return pages.size() == 1 && isFirstPage(pages.first());
            },
            startDeadlineMs);
        if (!reached)
            qWarning("%s", qPrintable(failureReport(*stack)));
        return reached;
    }

private Q_SLOTS:
    void init()
    {
        // Each test function gets a new stack. A start error fails init with its message.
        stack = std::make_unique<E2eStack>();
        const QString error = stack->start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void cleanup() { reportAndStop(stack); }

    void firstStartReachesItsFirstPage()
    {
        QVERIFY(reachFirstPage());
        // Texts can arrive after the page does, so the test waits until the inspector reports any.
        QVERIFY(InspectorClient::waitFor([&] { return !app().texts().isEmpty(); }));
        QVERIFY(stack->appRunning());
    }

    void languageChangeShowsInTexts()
    {
        const QSet<QString> spanish = spanishTexts();
        QVERIFY2(!spanish.isEmpty(), "the Spanish catalogue cannot be read");
        QVERIFY(reachFirstPage());
        // Kept so the final check can require that, after the switch, only this page is on the
        // stack.
        const QString firstPage = app().topPage();
        QStringList before;
        // The assignment inside the lambda keeps the last non-empty read as the baseline for later
        // comparison.
        QVERIFY(InspectorClient::waitFor([&] { return !(before = app().texts()).isEmpty(); }));
        // If Spanish already showed, the later check would prove nothing. On failure the screen
        // texts are printed joined by '|'.
        QVERIFY2(!showsSpanish(before, {}, spanish), qPrintable(before.join(QLatin1Char('|'))));

        // The page's own language control where it has one, else the sheet directly.
        if (app().isVisible(QStringLiteral("languageButton"))) {
            QVERIFY(app().click(QStringLiteral("languageButton")).value("ok").toBool());
        } else {
            const QJsonObject pushed =
                app().request({{"cmd", "push"}, {"type", "LanguageSheet"}, {"kind", "sheet"}});
            QVERIFY2(pushed.value("ok").toBool(), qPrintable(pushed.value("error").toString()));
        }
        // The Spanish option appears only once the sheet has opened.
        QVERIFY(InspectorClient::waitFor([&] { return app().isVisible(QStringLiteral("language_es")); }));
        const QJsonObject clicked = app().click(QStringLiteral("language_es"));
        QVERIFY2(clicked.value("ok").toBool(), qPrintable(clicked.value("error").toString()));

        QStringList after;
        const bool shown = InspectorClient::waitFor([&] {
            after = app().texts();
            // Both conditions must hold in the same poll: the stack is back to the first page
            // alone, and a new Spanish text is shown.
            return app().pages() == QStringList{firstPage} && showsSpanish(after, before, spanish);
        });
        QVERIFY2(shown, qPrintable(after.join(QLatin1Char('|'))));
    }

    // One instance per user: a second start hands its link (or nothing) to the running one, which
    // brings its window forward from the tray, and exits 0 without a window of its own.
    void secondStartHandsOverToTheRunningInstance_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("logged"); // the link as the running instance logs it
        QTest::newRow("plain start") << QStringList{} << QString();
        QTest::newRow("with a link") << QStringList{"zembrio://open/home?code=s3cr3t#frag"}
                                     << "Deep link: zembrio://open";
    }
    void secondStartHandsOverToTheRunningInstance()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, logged);
        QVERIFY(reachFirstPage());
        const QStringList pagesBefore = app().pages();
        // Hides the window first so that the second start bringing it back can be observed. The
        // reply must already report it hidden.
        const QJsonObject hidden = app().request({{"cmd", "window"}, {"hide", true}});
        QVERIFY2(hidden.value("ok").toBool(), qPrintable(hidden.value("error").toString()));
        QVERIFY(!hidden.value("visible").toBool());

        QProcess second;
        second.setProcessEnvironment(stack->appEnvironment());
        second.start(qEnvironmentVariable("ZEMBRIO_APP"), args);
        // The second process must exit within the start deadline, normally and with code 0.
        QVERIFY2(second.waitForFinished(startDeadlineMs), "the second start did not exit");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        QVERIFY(InspectorClient::waitFor([&] {
            return app().request({{"cmd", "window"}}).value("visible").toBool();
        }));
        // The handover leaves the page stack unchanged.
        QCOMPARE(app().pages(), pagesBefore);
        QStringList lines;
        QVERIFY(InspectorClient::waitFor([&] {
            // The log is reread on each poll, so the check below sees the last read.
            lines.clear();
            for (const QJsonValue& line : app().request({{"cmd", "log"}}).value("lines").toArray())
                lines << line.toString();
            // For the plain row only the restart line is needed. With a link, its logged form must
            // appear as well.
            return lines.join('\n').contains("[app] started again") &&
                   (logged.isEmpty() || lines.join('\n').contains(logged));
        }));
        // The link's query value must reach no log line. For the plain row this holds trivially.
        QVERIFY2(!lines.join('\n').contains("s3cr3t"), "a link's query reached the log");
        QVERIFY(stack->appRunning());
    }

    void malformedRequestsLeaveTheAppRunning()
    {
        QVERIFY(reachFirstPage());
        // Each line is broken JSON, a non-object, a missing or unknown cmd, a missing or wrongly
        // typed field, or a target that does not exist.
        const QByteArray lines[] = {
            "garbage",
            "{\"cmd\":",
            "[]",
            "{}",
            "{\"cmd\":\"explode\"}",
            "{\"cmd\":\"click\"}",
            "{\"cmd\":\"find\",\"name\":42}",
            "{\"cmd\":\"type\",\"name\":\"nothing\",\"text\":\"x\"}",
        };
        for (const QByteArray& line : lines) {
            const QJsonObject reply = app().requestLine(line);
            // toBool(true) counts a missing ok as success, so each reply must carry ok false
            // explicitly.
            QVERIFY2(!reply.value("ok").toBool(true), line.constData());
            QVERIFY2(!reply.value("error").toString().isEmpty(), line.constData());
            // An error starting with "no reply" would mean the app did not answer, rather than
            // refused.
            QVERIFY2(!reply.value("error").toString().startsWith("no reply"), line.constData());
        }
        QVERIFY(stack->appRunning());
        // After all the refusals the app is still on its first page.
        QVERIFY(isFirstPage(app().topPage()));
        // A second client is served too.
        InspectorClient other;
        // A second connection to the same port gets the same page list as the first client.
        QVERIFY(other.connectTo(stack->inspectorPort()));
        QCOMPARE(other.pages(), app().pages());
    }
};

QTEST_GUILESS_MAIN(TestE2eStartup)
#include "tst_e2e_startup.moc"
