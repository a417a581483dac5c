/*
 * Keeps the user's language choice, stores it as a tag in the preference store, and turns it, or
 * the system's first UI language when none is chosen, into the installed message catalogue,
 * default QLocale and layout direction. load and setLocale set the choice and call recompute,
 * which resolves it to a catalogue name and, once installInto has given it an application, swaps
 * the translator; changed follows every recompute. One shared instance lives in a guarded slot,
 * and an event filter on the application repeats the work when the system locale changes.
 */
#include "l10n/app_locale_controller.h"

#include "base/logging.h"
#include "platform/preference_store.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>

namespace {
QPointer<AppLocaleController>& instanceSlot()
{
    // A QPointer, so the slot empties when the controller is destroyed and instance() makes a new
    // one.
    static QPointer<AppLocaleController> controller;
    return controller;
}

QStringList systemUiLanguages()
{
    return QLocale::system().uiLanguages();
}
} // namespace

// A null systemLocales falls back to the system's UI languages; a null store means the shared
// preference store, looked up at each use.
AppLocaleController::AppLocaleController(PreferenceStore* store, SystemLocales systemLocales, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_systemLocales(systemLocales ? std::move(systemLocales) : systemUiLanguages)
{}

AppLocaleController::~AppLocaleController()
{
    // As one of the application's children this goes after the application has stopped being one: its
    // translator list went with it.
    if (m_app && m_translator && QCoreApplication::instance() == m_app)
        m_app->removeTranslator(m_translator.get());
}

AppLocaleController* AppLocaleController::instance()
{
    // Created with no store and the application as parent, so it goes with the application.
    if (!instanceSlot())
        instanceSlot() = new AppLocaleController(nullptr, {}, qApp);
    return instanceSlot();
}

void AppLocaleController::setInstance(AppLocaleController* controller)
{
    // Replaces the slot without deleting the previous controller.
    instanceSlot() = controller;
}

AppLocaleController* AppLocaleController::create(QQmlEngine*, QJSEngine*)
{
    // C++ ownership keeps the QML engine from deleting the shared controller.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

PreferenceStore& AppLocaleController::store() const
{
    return m_store ? *m_store : PreferenceStore::shared();
}

void AppLocaleController::load()
{
    const QVariant stored = store().value(QLatin1String(prefKey));
    // An absent value is Automatic, and so is a stored string matching none of the five tags.
    m_locale = LocaleRules::localeFromTag(stored.isValid() ? std::optional<QString>(stored.toString())
                                                           : std::nullopt);
    recompute();
}

void AppLocaleController::setLocale(const std::optional<AppLocale>& locale)
{
    // A locale with no tag, one with a country for instance, still applies to this run while the
    // stored key is removed.
    m_locale = locale;
    const auto tag = LocaleRules::tagFromLocale(locale);
    try {
        if (tag)
            store().setValue(QLatin1String(prefKey), *tag);
        else
            store().remove(QLatin1String(prefKey));
    } catch (const std::exception& e) {
        // The choice still applies to this run; it just will not survive a restart.
        qCWarning(lcDebug).noquote() << "Saving the language choice failed:" << e.what();
    }
    recompute();
}

void AppLocaleController::setLocaleTag(const QString& tag)
{
    // Any other unknown tag also becomes Automatic through localeFromTag.
    if (tag.isEmpty() || tag == QLatin1String("automatic"))
        setLocale(std::nullopt);
    else
        setLocale(LocaleRules::localeFromTag(tag));
}

QString AppLocaleController::localeTag() const
{
    // Automatic, or a locale without a tag, reads as an empty string.
    return LocaleRules::tagFromLocale(m_locale).value_or(QString());
}

QString AppLocaleController::labelForTag(const QString& tag) const
{
    return LocaleRules::labelForTag(
        tag.isEmpty() || tag == QLatin1String("automatic") ? std::nullopt : std::optional<QString>(tag),
        qtTrId("automatic"));
}

void AppLocaleController::recompute()
{
    std::optional<AppLocale> requested = m_locale;
    if (!requested) {
        // Only the first system language is tried; an empty list or an unparsable tag resolves to
        // English. A list starting "fa-IR" resolves to fa and catalogue "fa".
        const QStringList system = m_systemLocales();
        if (!system.isEmpty())
            requested = AppLocale::parse(system.first());
    }
    const AppLocale resolved = LocaleRules::resolve(requested, LocaleRules::supported());
    m_effective = LocaleRules::catalogueName(resolved);
    // Before installInto has been called this only updates m_effective and signals.
    if (m_app)
        installInto(m_app);
    Q_EMIT changed();
}

void AppLocaleController::installInto(QCoreApplication* app)
{
    // Moving to another application moves the event filter with it.
    if (m_app != app) {
        if (m_app)
            m_app->removeEventFilter(this);
        m_app = app;
        m_app->installEventFilter(this);
    }
    auto translator = std::make_unique<QTranslator>();
    // "zh" and "zh_Hans" load the same catalogue file; a missing file only logs, and the empty
    // translator is still installed.
    const QString catalogue = m_effective == QLatin1String("zh") ? QStringLiteral("zh_Hans") : m_effective;
    if (!translator->load(QStringLiteral(":/i18n/zembrio_%1.qm").arg(catalogue)))
        qCWarning(lcDebug).noquote() << "Message catalogue missing for" << catalogue;
    // The new catalogue is loaded before the old translator is removed, so the application goes
    // without one only between these two calls.
    if (m_translator)
        app->removeTranslator(m_translator.get());
    m_translator = std::move(translator);
    app->installTranslator(m_translator.get());
    // Number and date formatting follow the chosen catalogue, not the requested country.
    QLocale::setDefault(formatLocale());
    if (auto* gui = qobject_cast<QGuiApplication*>(app))
        gui->setLayoutDirection(rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
}

QLocale AppLocaleController::formatLocale() const
{
    // Simplified Chinese as written in mainland China; the rest by language alone.
    if (m_effective == QLatin1String("zh_Hans") || m_effective == QLatin1String("zh"))
        return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    // Other catalogues by name, e.g. "fa" gives a Persian locale.
    return QLocale(m_effective);
}

bool AppLocaleController::eventFilter(QObject* watched, QEvent* event)
{
    // The system's preferred languages changed: only an Automatic choice follows them.
    if (watched == m_app && event->type() == QEvent::LocaleChange && !m_locale)
        recompute();
    // The event always passes on; the filter only watches.
    return QObject::eventFilter(watched, event);
}
