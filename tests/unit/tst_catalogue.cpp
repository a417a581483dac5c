// Consistency of the five message catalogues, of the ids the code looks up, and of the compiled
// catalogues in the resources. A key missing in one language, a lost placeholder or a typo in a
// qsTrId() call shows up here rather than as a raw id on screen.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

const QStringList kLanguages = {QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("zh_Hans"),
                                QStringLiteral("fa"), QStringLiteral("ru")};
// The 293 keys of the product texts, two dialog buttons, five for the tray menu and renewal page, eight
// for the chat screen, 27 for the smart tips page and the AI model sheet, seven for the diagnostics
// export, 14 for the developer tweaks' own texts, 24 for the two-factor and password reset screens,
// the network error, the notification action and the accessible names, four for an unreadable tunnel
// state and a core that is not running, six for the account sheets' marks and screen-reader names,
// 15 for the backend's and the services' error codes (one table turns each code into a text), one for
// a field that takes no more characters, eight for why a chat could not be opened or was cut and for
// a model the AI server did not take, three for a tunnel the core could not make carry
// (certificate, credential, no server), two for a tunnel service that is not installed or does not
// serve this user, and 14 for the chat's search, export, reply notifications and their text switch.
constexpr int kKeyCount = 436;

struct Message {
    QString source;
    QString translation;
    QString translationType; // empty when finished
    bool numerus = false;
};

struct Catalogue {
    QString language;
    QStringList contexts;
    QMap<QString, Message> messages;
    QStringList problems; // structural faults found while reading
};

Catalogue readCatalogue(const QString& path)
{
    Catalogue cat;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        cat.problems << QStringLiteral("cannot open %1").arg(path);
        return cat;
    }
    QXmlStreamReader xml(&file);
    QString id;
    Message msg;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == u"TS") {
                cat.language = xml.attributes().value(QLatin1String("language")).toString();
            } else if (name == u"name") {
                cat.contexts << xml.readElementText();
            } else if (name == u"message") {
                id = xml.attributes().value(QLatin1String("id")).toString();
                msg = Message{};
                msg.numerus = xml.attributes().value(QLatin1String("numerus")) == u"yes";
            } else if (name == u"source") {
                msg.source = xml.readElementText();
            } else if (name == u"translation") {
                msg.translationType = xml.attributes().value(QLatin1String("type")).toString();
                msg.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (xml.isEndElement() && xml.name() == u"message") {
            if (id.isEmpty())
                cat.problems << QStringLiteral("message without id: %1").arg(msg.source);
            else if (cat.messages.contains(id))
                cat.problems << QStringLiteral("duplicate id %1").arg(id);
            else
                cat.messages.insert(id, msg);
        }
    }
    if (xml.hasError())
        cat.problems << QStringLiteral("%1:%2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString());
    return cat;
}

// %1, %L2 ... in order of appearance, sorted so that two texts compare as multisets.
QStringList placeholders(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(%L?(\d{1,2}))"));
    QStringList found;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found << QLatin1Char('%') + it.next().captured(1);
    found.sort();
    return found;
}

// Every literal id handed to the id-based lookups under `root`, as "file:line: id" for the
// ones `known` lacks. Ids built at run time cannot be checked and are not matched.
QStringList unknownIds(const QString& root, const QSet<QString>& known, int* seen = nullptr)
{
    static const QRegularExpression call(
        QStringLiteral("\\b(?:qsTrId|qtTrId|QT_TRID_NOOP|QT_TRID_N_NOOP)\\s*\\(\\s*([\"'])([^\"'\\\\]*)\\1"));
    QStringList unknown;
    int count = 0;
    QDirIterator it(
        root,
        {QStringLiteral("*.qml"), QStringLiteral("*.js"), QStringLiteral("*.cpp"), QStringLiteral("*.h")},
        QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            unknown << QStringLiteral("%1: unreadable").arg(path);
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = call.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            ++count;
            if (!known.contains(match.captured(2))) {
                const int line = text.left(match.capturedStart()).count(QLatin1Char('\n')) + 1;
                unknown << QStringLiteral("%1:%2: %3")
                               .arg(QDir(root).relativeFilePath(path))
                               .arg(line)
                               .arg(match.captured(2));
            }
        }
    }
    if (seen)
        *seen = count;
    return unknown;
}

// The texts that are the same in every language.
const QMap<QString, QString>& identicalEverywhere()
{
    static const QMap<QString, QString> texts = {
        {QStringLiteral("appTitle"), QStringLiteral("Zembrio")},
        {QStringLiteral("english"), QStringLiteral("English")},
        {QStringLiteral("spanish"), QStringLiteral("Español")},
        {QStringLiteral("simplifiedChinese"), QStringLiteral("简体中文")},
        {QStringLiteral("farsi"), QStringLiteral("فارسی")},
        {QStringLiteral("russian"), QStringLiteral("Русский")},
        {QStringLiteral("tweaksCarrierHttp2"), QStringLiteral("HTTP/2")},
        {QStringLiteral("tweaksCarrierQuic"), QStringLiteral("QUIC")},
    };
    return texts;
}

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT

    QString m_sourceDir;
    QMap<QString, Catalogue> m_catalogues;

    const Catalogue& english() const { return *m_catalogues.constFind(QStringLiteral("en")); }

    void addLanguageColumn(bool withEnglish)
    {
        QTest::addColumn<QString>("language");
        for (const auto& lang : kLanguages)
            if (withEnglish || lang != QLatin1String("en"))
                QTest::newRow(qPrintable(lang)) << lang;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_sourceDir = qEnvironmentVariable("ZEMBRIO_SOURCE_DIR");
        QVERIFY2(!m_sourceDir.isEmpty(), "ZEMBRIO_SOURCE_DIR is not set");
        for (const auto& lang : kLanguages) {
            const QString path =
                QStringLiteral("%1/src/l10n/translations/zembrio_%2.ts").arg(m_sourceDir, lang);
            QVERIFY2(QFile::exists(path), qPrintable(path));
            m_catalogues.insert(lang, readCatalogue(path));
        }
    }

    void wellFormed_data() { addLanguageColumn(true); }
    void wellFormed()
    {
        QFETCH(QString, language);
        const Catalogue& cat = m_catalogues[language];
        QVERIFY2(cat.problems.isEmpty(), qPrintable(cat.problems.join(QLatin1Char('\n'))));
        QCOMPARE(cat.language, language);
        QCOMPARE(cat.contexts, QStringList{QStringLiteral("Zembrio")});
        QCOMPARE(cat.messages.size(), kKeyCount);

        QStringList faults;
        for (auto it = cat.messages.cbegin(); it != cat.messages.cend(); ++it) {
            if (!it->translationType.isEmpty())
                faults << QStringLiteral("%1: type=\"%2\"").arg(it.key(), it->translationType);
            if (it->translation.trimmed().isEmpty())
                faults << QStringLiteral("%1: empty translation").arg(it.key());
            if (it->numerus)
                faults << QStringLiteral("%1: plural forms are not used").arg(it.key());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void sameKeysAndSourcesAsEnglish_data() { addLanguageColumn(false); }
    void sameKeysAndSourcesAsEnglish()
    {
        QFETCH(QString, language);
        const Catalogue& cat = m_catalogues[language];
        const auto keys = QSet<QString>(cat.messages.keyBegin(), cat.messages.keyEnd());
        const auto englishKeys = QSet<QString>(english().messages.keyBegin(), english().messages.keyEnd());
        QStringList missing = (englishKeys - keys).values(), extra = (keys - englishKeys).values();
        missing.sort();
        extra.sort();
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing: ") + missing.join(u' ')));
        QVERIFY2(extra.isEmpty(), qPrintable(QStringLiteral("not in English: ") + extra.join(u' ')));

        QStringList stale;
        for (auto it = cat.messages.cbegin(); it != cat.messages.cend(); ++it)
            if (it->source != english().messages[it.key()].source)
                stale << it.key();
        QVERIFY2(stale.isEmpty(),
                 qPrintable(QStringLiteral("source differs from English: ") + stale.join(u' ')));
    }

    void englishTranslationIsItsSource()
    {
        QStringList differ;
        for (auto it = english().messages.cbegin(); it != english().messages.cend(); ++it)
            if (it->translation != it->source)
                differ << it.key();
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(u' ')));
    }

    // The texts that take arguments and how many; every other text takes none.
    void englishParameters_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("count");
        const std::pair<const char*, int> rows[] = {
            {"aiBackendDeleteFailed", 1},
            {"aiBackendRestartFailed", 1},
            {"aiUsageRequestsThisWeek", 1},
            {"aiUsageWeeklyLimit", 1},
            {"chatSearchPosition", 2},
            {"devicesCountUsed", 2},
            {"devicesLinkedDate", 1},
            {"devicesUnlinkConfirmBody", 2},
            {"devicesUnlinksLeft", 1},
            {"errorRequestFailed", 1},
            {"helpSupportSignedInAs", 1},
            {"homeHiUser", 1},
            {"metricsAverage10s", 1},
            {"metricsLatencyAverage10s", 1},
            {"resetText", 1},
            {"statsMilliseconds", 1},
            {"tweaksCurrentGroup", 1},
            {"tweaksResetFailed", 1},
            {"tweaksTestLanguageWithValue", 1},
            {"twoFactorAuthenticatorStatus", 1},
            {"twoFactorLoginText", 1},
            {"verifyCodeResent", 1},
            {"verifyEmailSubtitle", 1},
            {"verifyResendIn", 1},
            {"verifyResetSubtitle", 1},
            {"vpnRenewExpiresIn", 1},
        };
        for (const auto& [key, count] : rows)
            QTest::newRow(key) << QString::fromLatin1(key) << count;
    }
    void englishParameters()
    {
        QFETCH(QString, key);
        QFETCH(int, count);
        QVERIFY2(english().messages.contains(key), qPrintable(key));
        QStringList expected;
        for (int i = 1; i <= count; ++i)
            expected << QStringLiteral("%%1").arg(i);
        QCOMPARE(placeholders(english().messages[key].source), expected);
    }

    // The twenty product texts with parameters, the tweaks' current group and the three of the
    // two-factor and reset screens, the latency unit, the status of a refused request and where the
    // chat's search stands; no other.
    void onlyTheListedTextsTakeParameters()
    {
        QStringList withParameters;
        for (auto it = english().messages.cbegin(); it != english().messages.cend(); ++it)
            if (!placeholders(it->source).isEmpty())
                withParameters << it.key();
        QCOMPARE(withParameters.size(), 26);
    }

    // Same placeholders as English (each language may move them) and the same line structure.
    void placeholdersMatchEnglish_data() { addLanguageColumn(false); }
    void placeholdersMatchEnglish()
    {
        QFETCH(QString, language);
        QStringList faults;
        const Catalogue& cat = m_catalogues[language];
        for (auto it = cat.messages.cbegin(); it != cat.messages.cend(); ++it) {
            const QString& en = english().messages[it.key()].source;
            if (placeholders(it->translation) != placeholders(en))
                faults << QStringLiteral("%1: %2 vs English %3")
                              .arg(it.key(), placeholders(it->translation).join(u','),
                                   placeholders(en).join(u','));
            if (it->translation.count(u'\n') != en.count(u'\n'))
                faults << QStringLiteral("%1: line breaks differ from English").arg(it.key());
            if (it->translation.contains(QRegularExpression(QStringLiteral(R"(\{\w+\})"))))
                faults << QStringLiteral("%1: unconverted {name} placeholder").arg(it.key());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void identicalKeys_data() { addLanguageColumn(true); }
    void identicalKeys()
    {
        QFETCH(QString, language);
        const Catalogue& cat = m_catalogues[language];
        const auto& texts = identicalEverywhere();
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            QVERIFY2(cat.messages.contains(it.key()), qPrintable(it.key()));
            QCOMPARE(cat.messages[it.key()].translation, it.value());
        }
    }

    // A text left in English in another catalogue is an untranslated leftover.
    void everyOtherTextIsTranslated_data() { addLanguageColumn(false); }
    void everyOtherTextIsTranslated()
    {
        QFETCH(QString, language);
        QStringList untranslated;
        const Catalogue& cat = m_catalogues[language];
        for (auto it = cat.messages.cbegin(); it != cat.messages.cend(); ++it)
            if (!identicalEverywhere().contains(it.key()) && it->translation == it->source)
                untranslated << it.key();
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u' ')));
    }

    // The desktop client speaks of this device, never of another platform's versions.
    void noTextSpeaksOfAnotherPlatform_data() { addLanguageColumn(true); }
    void noTextSpeaksOfAnotherPlatform()
    {
        QFETCH(QString, language);
        static const QRegularExpression otherPlatform(QStringLiteral(R"(\b(?:Android|iOS|iPhone|macOS)\b)"));
        QStringList faults;
        const Catalogue& cat = m_catalogues[language];
        for (auto it = cat.messages.cbegin(); it != cat.messages.cend(); ++it)
            if (it->translation.contains(otherPlatform))
                faults << it.key() + QStringLiteral(": ") + it->translation;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Each language puts the argument where its grammar wants it.
    void placementByLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("atStart");
        QTest::newRow("ru devicesUnlinksLeft: number last") << "ru"
                                                            << "devicesUnlinksLeft" << false;
        QTest::newRow("zh verifyResendIn: number first") << "zh_Hans"
                                                         << "verifyResendIn" << true;
    }
    void placementByLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(bool, atStart);
        const QString text = m_catalogues[language].messages[key].translation;
        QVERIFY2(atStart ? text.startsWith(QLatin1String("%1")) : text.endsWith(QLatin1String("%1")),
                 qPrintable(text));
    }

    void idsInCodeExist()
    {
        const auto known = QSet<QString>(english().messages.keyBegin(), english().messages.keyEnd());
        const QStringList unknown = unknownIds(m_sourceDir + QStringLiteral("/src"), known);
        QVERIFY2(unknown.isEmpty(),
                 qPrintable(QStringLiteral("ids not in the catalogue:\n") + unknown.join(QLatin1Char('\n'))));
    }

    // The scan itself: it must see both quote styles and both lookups, and report a misspelt id.
    void idScanReportsTypos()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("pages")));
        QFile qml(dir.filePath(QStringLiteral("pages/Home.qml")));
        QVERIFY(qml.open(QIODevice::WriteOnly));
        qml.write("Text { text: qsTrId(\"homeHiUser\").arg(name) }\n"
                  "Text { text: qsTrId('homeWelcomeBack') }\n"
                  "Text { text: qsTrId( \"homeHiUsr\" ) }\n");
        qml.close();
        QFile cpp(dir.filePath(QStringLiteral("pages/home.cpp")));
        QVERIFY(cpp.open(QIODevice::WriteOnly));
        cpp.write("auto t = qtTrId(\"homeThere\");\n");
        cpp.close();

        const auto known = QSet<QString>(english().messages.keyBegin(), english().messages.keyEnd());
        int seen = 0;
        const QStringList unknown = unknownIds(dir.path(), known, &seen);
        QCOMPARE(seen, 4);
        QCOMPARE(unknown, QStringList{QStringLiteral("pages/Home.qml:3: homeHiUsr")});
    }

    // The .qm files compiled into the client answer id-based lookups in their own language.
    void compiledCatalogueLoads_data() { addLanguageColumn(true); }
    void compiledCatalogueLoads()
    {
        QFETCH(QString, language);
        QTranslator translator;
        QVERIFY2(translator.load(QStringLiteral(":/i18n/zembrio_%1.qm").arg(language)), qPrintable(language));
        const QString hi = translator.translate(nullptr, "homeHiUser");
        QCOMPARE(hi, m_catalogues[language].messages[QStringLiteral("homeHiUser")].translation);
        if (language != QLatin1String("en"))
            QVERIFY(hi != english().messages[QStringLiteral("homeHiUser")].source);

        // The path the code takes: an installed translator behind qtTrId().
        QVERIFY(QCoreApplication::installTranslator(&translator));
        const QString viaLookup = qtTrId("devicesCountUsed").arg(1).arg(2);
        QCoreApplication::removeTranslator(&translator);
        QVERIFY2(viaLookup.contains(u'1') && viaLookup.contains(u'2') && !viaLookup.contains(u'%'),
                 qPrintable(viaLookup));
        QVERIFY(viaLookup != QLatin1String("devicesCountUsed"));
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
