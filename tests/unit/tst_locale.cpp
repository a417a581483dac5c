/*
 * Tests how requested languages map onto the supported catalogues, how stored tags convert to and
 * from locales, and how AppLocaleController combines a stored choice with the system language
 * list. The controller reads and writes the choice under the "app_locale" key of a preference
 * store. It takes the system list from the function passed to its constructor. load() reads both
 * sources, and setLocaleTag() stores the choice, then updates the effective locale and emits
 * changed. Unsupported or missing languages fall back to English. Simplified Chinese serves every
 * Chinese variant.
 */
#include "l10n/app_locale.h"
#include "l10n/app_locale_controller.h"
#include "support/fake_stores.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// An empty string stands for no locale at all, so the "" rows test the no-locale path rather than
// a parse of an empty tag.
std::optional<AppLocale> loc(const QString& tag)
{
    return tag.isEmpty() ? std::nullopt : AppLocale::parse(tag);
}
} // namespace

class TestLocale : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resolve_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("catalogue");
        // With no locale requested, English is used.
        QTest::newRow("none") << ""
                              << "en";
        QTest::newRow("en_US") << "en_US"
                               << "en";
        QTest::newRow("es_MX") << "es-MX"
                               << "es";
        QTest::newRow("fa_IR") << "fa_IR"
                               << "fa";
        QTest::newRow("ru") << "ru"
                            << "ru";
        // Every Chinese variant, including Taiwan and Traditional-script tags, resolves to the
        // single zh_Hans catalogue.
        QTest::newRow("zh mainland") << "zh-CN"
                                     << "zh_Hans";
        QTest::newRow("zh Taiwan") << "zh_TW"
                                   << "zh_Hans";
        QTest::newRow("zh Hant") << "zh-Hant-TW"
                                 << "zh_Hans";
        QTest::newRow("zh Hans") << "zh-Hans"
                                 << "zh_Hans";
        QTest::newRow("zh plain") << "zh"
                                  << "zh_Hans";
        // Languages without a catalogue fall back to English, even when a region or script is
        // given.
        QTest::newRow("Portuguese") << "pt_BR"
                                    << "en";
        QTest::newRow("German") << "de"
                                << "en";
        QTest::newRow("Serbian Latin") << "sr-Latn"
                                       << "en";
        // "iw" is canonicalised to "he", and Hebrew has no catalogue, so this row falls back to
        // English as well.
        QTest::newRow("Hebrew old code") << "iw"
                                         << "en";
    }
    void resolve()
    {
        QFETCH(QString, requested);
        QFETCH(QString, catalogue);
        // The whole path runs here: parse the tag, resolve it against the supported list, then
        // take that locale's catalogue name.
        QCOMPARE(LocaleRules::catalogueName(LocaleRules::resolve(loc(requested), LocaleRules::supported())),
                 catalogue);
    }

    void deprecatedCodesAreCanonical()
    {
        // Deprecated language codes are rewritten to their current forms when parsed, and a null
        // string parses to nothing.
        QCOMPARE(AppLocale::parse(QStringLiteral("iw"))->language, QStringLiteral("he"));
        QCOMPARE(AppLocale::parse(QStringLiteral("in_ID"))->language, QStringLiteral("id"));
        QVERIFY(!AppLocale::parse(QString()));
    }

    void tagFromLocale_data()
    {
        QTest::addColumn<QString>("locale");
        // value_or needs a string, so "-" marks an empty result in the table.
        QTest::addColumn<QString>("tag"); // "-" = none
        QTest::newRow("none") << ""
                              << "-";
        QTest::newRow("en") << "en"
                            << "en";
        // Only supported locales yield a tag. A region-qualified English does not, while
        // Simplified Chinese keeps its tag whatever country follows. Plain "zh" has no script and
        // yields nothing.
        QTest::newRow("en_US is not a supported locale") << "en_US"
                                                         << "-";
        QTest::newRow("zh Hans any country") << "zh_Hans_CN"
                                             << "zh_Hans";
        QTest::newRow("zh without script") << "zh"
                                           << "-";
        QTest::newRow("fa") << "fa"
                            << "fa";
    }
    void tagFromLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, tag);
        QCOMPARE(LocaleRules::tagFromLocale(loc(locale)).value_or(QStringLiteral("-")), tag);
    }

    void localeFromTag_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("known");
        QTest::newRow("zh_Hans") << "zh_Hans" << true;
        QTest::newRow("ru") << "ru" << true;
        QTest::newRow("zh") << "zh" << false;
        // Tags are matched exactly: the hyphenated form and upper-case letters are rejected.
        QTest::newRow("hyphen") << "zh-Hans" << false;
        QTest::newRow("upper case") << "EN" << false;
        QTest::newRow("garbage") << "klingon" << false;
    }
    void localeFromTag()
    {
        QFETCH(QString, tag);
        QFETCH(bool, known);
        const auto locale = LocaleRules::localeFromTag(tag);
        QCOMPARE(locale.has_value(), known);
        if (known)
            QCOMPARE(LocaleRules::tagFromLocale(locale), std::optional<QString>(tag));
    }

    void unknownLanguageHasNoCatalogue()
    {
        // catalogueName throws for a language with no catalogue, which is why resolve runs first.
        // zh_TW counts as supported because its language is, while pt does not.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 LocaleRules::catalogueName(*AppLocale::parse(QStringLiteral("de"))));
        QVERIFY(LocaleRules::isSupported(*AppLocale::parse(QStringLiteral("zh_TW"))));
        QVERIFY(!LocaleRules::isSupported(*AppLocale::parse(QStringLiteral("pt"))));
    }

    void firstStartFollowsTheSystem()
    {
        InMemoryPreferenceStore prefs;
        // zh-TW from the system gives the zh_Hans catalogue. Nothing was chosen, so localeTag
        // stays empty, which marks Automatic.
        AppLocaleController controller(&prefs, [] { return QStringList{QStringLiteral("zh-TW")}; });
        controller.load();
        QCOMPARE(controller.effectiveLocale(), QStringLiteral("zh_Hans"));
        QCOMPARE(controller.localeTag(), QString()); // Automatic stays marked
    }

    void emptySystemListGivesEnglish()
    {
        InMemoryPreferenceStore prefs;
        // An empty system list leaves no language to follow, so English is used.
        AppLocaleController controller(&prefs, [] { return QStringList{}; });
        controller.load();
        QCOMPARE(controller.effectiveLocale(), QStringLiteral("en"));
    }

    void choosingStoresAndAutomaticRemoves()
    {
        InMemoryPreferenceStore prefs;
        AppLocaleController controller(&prefs, [] { return QStringList{QStringLiteral("ru-RU")}; });
        controller.load();
        QSignalSpy changed(&controller, &AppLocaleController::changed);
        // Choosing a tag stores it under "app_locale". Persian is a right-to-left language, which
        // the controller reports.
        controller.setLocaleTag(QStringLiteral("fa"));
        QCOMPARE(prefs.values.value(QStringLiteral("app_locale")).toString(), QStringLiteral("fa"));
        QCOMPARE(controller.effectiveLocale(), QStringLiteral("fa"));
        QVERIFY(controller.rightToLeft());
        // "automatic" deletes the stored key and returns to the system's ru-RU, which gives "ru".
        // Each of the two changes emits once.
        controller.setLocaleTag(QStringLiteral("automatic"));
        QVERIFY(!prefs.values.contains(QStringLiteral("app_locale")));
        QCOMPARE(controller.effectiveLocale(), QStringLiteral("ru"));
        QCOMPARE(changed.count(), 2);
    }

    void notificationComesAfterTheWrite()
    {
        InMemoryPreferenceStore prefs;
        // load() is never called here, so setLocaleTag works on a controller that has not loaded.
        AppLocaleController controller(&prefs, [] { return QStringList{}; });
        QString storedWhenNotified;
        connect(&controller, &AppLocaleController::changed, this,
                [&] { storedWhenNotified = prefs.values.value(QStringLiteral("app_locale")).toString(); });
        controller.setLocaleTag(QStringLiteral("zh_Hans"));
        QCOMPARE(storedWhenNotified, QStringLiteral("zh_Hans"));
    }

    void unknownStoredValueCountsAsAutomaticAndStays()
    {
        InMemoryPreferenceStore prefs;
        // "zh" is not a known tag, so the controller follows the system's es-ES. It leaves the
        // stored value as it was rather than clearing it.
        prefs.values.insert(QStringLiteral("app_locale"), QStringLiteral("zh"));
        AppLocaleController controller(&prefs, [] { return QStringList{QStringLiteral("es-ES")}; });
        controller.load();
        QCOMPARE(controller.localeTag(), QString());
        QCOMPARE(controller.effectiveLocale(), QStringLiteral("es"));
        QCOMPARE(prefs.values.value(QStringLiteral("app_locale")).toString(), QStringLiteral("zh"));
    }

    void aFailingStoreStillSwitchesThisRun()
    {
        InMemoryPreferenceStore prefs;
        // Every write to the store fails, yet the chosen language still takes effect for this run.
        prefs.failWrites = true;
        AppLocaleController controller(&prefs, [] { return QStringList{}; });
        controller.setLocaleTag(QStringLiteral("ru"));
        QCOMPARE(controller.effectiveLocale(), QStringLiteral("ru"));
    }

    // Numbers and dates follow the language shown; Simplified Chinese as in mainland China.
    void formatLocale_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("name");
        QTest::newRow("en") << "en"
                            << "en_US";
        QTest::newRow("es") << "es"
                            << "es_ES";
        // Number and date formats for zh_Hans follow mainland China (zh_CN).
        QTest::newRow("zh_Hans") << "zh_Hans"
                                 << "zh_CN";
        QTest::newRow("fa") << "fa"
                            << "fa_IR";
        QTest::newRow("ru") << "ru"
                            << "ru_RU";
    }
    void formatLocale()
    {
        QFETCH(QString, tag);
        QFETCH(QString, name);
        InMemoryPreferenceStore prefs;
        AppLocaleController controller(&prefs, [] { return QStringList{}; });
        controller.setLocaleTag(tag);
        QCOMPARE(controller.formatLocale().name(), name);
    }

    void labels()
    {
        // A language's label is its own name in that language. No tag gives back the caller's
        // Automatic label unchanged.
        QCOMPARE(LocaleRules::labelForTag(QStringLiteral("fa"), QStringLiteral("Automatic")),
                 QStringLiteral("فارسی"));
        QCOMPARE(LocaleRules::labelForTag(std::nullopt, QStringLiteral("Automatic")),
                 QStringLiteral("Automatic"));
    }
};

QTEST_GUILESS_MAIN(TestLocale)
#include "tst_locale.moc"
