#pragma once

#include <optional>
#include <QList>
#include <QString>

// A locale as the language rules see it: language code, optional script, optional country.
struct AppLocale {
    QString language;
    QString script;
    QString country;

    // Parses "zh-Hant-TW", "zh_Hans", "en_US", "fa"; deprecated language codes become their
    // successors (iw → he, in → id, ...). nullopt for an empty or malformed tag.
    static std::optional<AppLocale> parse(const QString& tag);

    bool operator==(const AppLocale&) const = default;
    QString debugName() const;
};

namespace LocaleRules {
// The five supported locales, in the order handed to resolve().
const QList<AppLocale>& supported();

// Stored tag ("en", "es", "zh_Hans", "fa", "ru") of a locale, or nullopt.
std::optional<QString> tagFromLocale(const std::optional<AppLocale>& locale);
// Exact, case-sensitive match of the five tags; anything else is nullopt (Automatic).
std::optional<AppLocale> localeFromTag(const std::optional<QString>& tag);
// The supported locale to show for a requested one (or for none).
AppLocale resolve(const std::optional<AppLocale>& requested, const QList<AppLocale>& supported);
// The catalogue name for a resolved locale: "en", "es", "fa", "ru", "zh" or "zh_Hans".
// Throws std::invalid_argument naming the locale for any other language.
QString catalogueName(const AppLocale& locale);
// Whether the catalogue delegate takes the locale (its language is one of the five).
bool isSupported(const AppLocale& locale);
// The row label of a stored tag: the language's own name, or `automaticText` for none.
QString labelForTag(const std::optional<QString>& tag, const QString& automaticText);
} // namespace LocaleRules
