/*
 * Parses locale tags into AppLocale and maps them onto the five supported languages. parse
 * normalises a tag and replaces deprecated language codes; resolve picks the supported locale to
 * show for a request. tagFromLocale and localeFromTag convert between locales and stored tags, and
 * catalogueName and labelForTag name a locale's message catalogue and its settings row.
 */
#include "l10n/app_locale.h"

#include <algorithm>
#include <QHash>
#include <stdexcept>

namespace {
// Deprecated ISO 639 codes and their successors in the IANA language subtag registry.
const QHash<QString, QString>& deprecatedLanguages()
{
    // Applied only after the format check, so an old code such as "mo" is accepted and stored as
    // "ro".
    static const QHash<QString, QString> map{
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")}, {QStringLiteral("tl"), QStringLiteral("fil")},
        {QStringLiteral("sh"), QStringLiteral("sr")}, {QStringLiteral("no"), QStringLiteral("nb")},
    };
    return map;
}
} // namespace

namespace {
// Two or three letters a to z (a regular expression here would load its engine at every start).
bool isLanguageCode(const QString& code)
{
    // parse lower-cases the code first, so "EN" passes as "en"; one or four letters, digits or
    // non-ASCII letters fail.
    if (code.size() < 2 || code.size() > 3)
        return false;
    return std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
}
} // namespace

std::optional<AppLocale> AppLocale::parse(const QString& tag)
{
    QString text = tag.trimmed();
    text.replace(QLatin1Char('_'), QLatin1Char('-'));
    // Underscores become hyphens first, so "en_US" and "en-US" parse alike; a blank tag leaves an
    // empty first part and fails.
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.isEmpty() || parts.first().isEmpty())
        return std::nullopt;
    AppLocale locale;
    locale.language = parts.first().toLower();
    if (!isLanguageCode(locale.language))
        return std::nullopt;
    locale.language = deprecatedLanguages().value(locale.language, locale.language);
    // A four-letter subtag is the script, title-cased, only before any country; a two- or
    // three-letter one is the country, upper-cased; later repeats, empty parts and other lengths
    // are ignored. "zh-hant-tw" gives zh, Hant, TW, and "es-419" gives country "419".
    for (int i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.size() == 4 && locale.script.isEmpty() && locale.country.isEmpty())
            locale.script = part.left(1).toUpper() + part.mid(1).toLower();
        else if ((part.size() == 2 || part.size() == 3) && locale.country.isEmpty())
            locale.country = part.toUpper();
    }
    return locale;
}

QString AppLocale::debugName() const
{
    // Parts joined by underscores, e.g. "zh_Hans_CN".
    QString name = language;
    if (!script.isEmpty())
        name += QLatin1Char('_') + script;
    if (!country.isEmpty())
        name += QLatin1Char('_') + country;
    return name;
}

namespace LocaleRules {
const QList<AppLocale>& supported()
{
    static const QList<AppLocale> locales{
        {QStringLiteral("en"), {}, {}},
        {QStringLiteral("es"), {}, {}},
        {QStringLiteral("zh"), QStringLiteral("Hans"), {}},
        {QStringLiteral("fa"), {}, {}},
        {QStringLiteral("ru"), {}, {}},
    };
    return locales;
}

std::optional<QString> tagFromLocale(const std::optional<AppLocale>& locale)
{
    if (!locale)
        return std::nullopt;
    // Simplified Chinese is matched by language and script alone; every other locale must equal a
    // supported entry in all three fields, so "en-US" has no tag.
    if (locale->language == QLatin1String("zh") && locale->script == QLatin1String("Hans"))
        return QStringLiteral("zh_Hans");
    for (const AppLocale& s : supported())
        if (s == *locale)
            return s.language;
    return std::nullopt;
}

std::optional<AppLocale> localeFromTag(const std::optional<QString>& tag)
{
    if (!tag)
        return std::nullopt;
    for (const AppLocale& s : supported()) {
        // Each supported locale yields a tag, so the dereference holds; the comparison is exact,
        // so "EN" or "zh-Hans" finds nothing.
        if (*tagFromLocale(s) == *tag)
            return s;
    }
    return std::nullopt;
}

AppLocale resolve(const std::optional<AppLocale>& requested, const QList<AppLocale>& supportedLocales)
{
    const AppLocale english{QStringLiteral("en"), {}, {}};
    if (!requested)
        return english;
    // An exact language-and-script match first: "zh-Hans-CN" gives zh Hans, and "en-US" gives en
    // since both scripts are empty; the country never matters.
    for (const AppLocale& s : supportedLocales)
        if (s.language == requested->language && s.script == requested->script)
            return s;
    // Then a script-less entry for the language, so "ru-Cyrl" gives ru.
    for (const AppLocale& s : supportedLocales)
        if (s.language == requested->language && s.script.isEmpty())
            return s;
    // Any other Chinese request, "zh-Hant-TW" for one, falls back to Simplified Chinese;
    // everything else, "fr" say, to English.
    if (requested->language == QLatin1String("zh"))
        return {QStringLiteral("zh"), QStringLiteral("Hans"), {}};
    return english;
}

QString catalogueName(const AppLocale& locale)
{
    if (locale.language == QLatin1String("zh") && locale.script == QLatin1String("Hans"))
        return QStringLiteral("zh_Hans");
    static const QStringList languages{QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("fa"),
                                       QStringLiteral("ru"), QStringLiteral("zh")};
    // Only the language is checked, so a locale returned by resolve over supported() never throws;
    // Chinese with another script names "zh".
    if (languages.contains(locale.language))
        return locale.language;
    throw std::invalid_argument(("no message catalogue for locale " + locale.debugName()).toStdString());
}

bool isSupported(const AppLocale& locale)
{
    static const QStringList languages{QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("fa"),
                                       QStringLiteral("ru"), QStringLiteral("zh")};
    // Language only: "es-MX" counts as supported though it has no tag.
    return languages.contains(locale.language);
}

QString labelForTag(const std::optional<QString>& tag, const QString& automaticText)
{
    if (!tag)
        return automaticText;
    static const QHash<QString, QString> names{
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("zh_Hans"), QStringLiteral("简体中文")},
        {QStringLiteral("fa"), QStringLiteral("فارسی")},
        {QStringLiteral("ru"), QStringLiteral("Русский")},
    };
    // A tag outside the five also shows automaticText.
    return names.value(*tag, automaticText);
}
} // namespace LocaleRules
