#pragma once

#include "l10n/app_locale.h"

#include <functional>
#include <memory>
#include <QCoreApplication>
#include <QLocale>
#include <QObject>
#include <QQmlEngine>
#include <QTranslator>

class PreferenceStore;

// The user's language choice ("Automatic" or one of the five) and the language in effect. Views bind
// to it through the QML singleton; on every change the root retranslates the whole interface.
class AppLocaleController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Stored tag of the choice; empty for Automatic.
    Q_PROPERTY(QString localeTag READ localeTag NOTIFY changed)
    // Catalogue in effect: "en", "es", "zh_Hans", "fa" or "ru".
    Q_PROPERTY(QString effectiveLocale READ effectiveLocale NOTIFY changed)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY changed)
    // The locale that formats numbers and dates for the language in effect.
    Q_PROPERTY(QLocale formatLocale READ formatLocale NOTIFY changed)

public:
    using SystemLocales = std::function<QStringList()>;

    // No default constructor: QML must take the instance the start sequence made (create()).
    explicit AppLocaleController(PreferenceStore* store, SystemLocales systemLocales = {},
                                 QObject* parent = nullptr);
    ~AppLocaleController() override;

    // The controller the start sequence made; the QML singleton returns it.
    static AppLocaleController* instance();
    static void setInstance(AppLocaleController* controller);
    static AppLocaleController* create(QQmlEngine*, QJSEngine*);

    static constexpr auto prefKey = "app_locale";

    // Reads the stored choice, applies it and notifies.
    void load();
    // Stores the choice (nullopt = Automatic) and notifies after the write.
    void setLocale(const std::optional<AppLocale>& locale);
    Q_INVOKABLE void setLocaleTag(const QString& tag); // "" or "automatic" = Automatic

    std::optional<AppLocale> locale() const { return m_locale; }
    QString localeTag() const;
    QString effectiveLocale() const { return m_effective; }
    bool rightToLeft() const { return m_effective == QLatin1String("fa"); }
    QLocale formatLocale() const;

    // The row label of a tag for the language lists ("English", ..., or the Automatic text).
    Q_INVOKABLE QString labelForTag(const QString& tag) const;

    // Applies the effective language to the process: translator, default locale, layout direction.
    void installInto(QCoreApplication* app);

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recompute();
    PreferenceStore& store() const;

    PreferenceStore* m_store;
    SystemLocales m_systemLocales;
    std::optional<AppLocale> m_locale;
    QString m_effective = QStringLiteral("en");
    std::unique_ptr<QTranslator> m_translator;
    QCoreApplication* m_app = nullptr;
};
