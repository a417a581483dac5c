/*
 * Builds the real application UI for a test: it sets the Material style, creates a locale
 * controller that reports en-US as the system language, registers it, loads it and installs it on
 * the application, then creates the QML engine and the application object and loads the main
 * window. Only a window that gets exposed attaches the navigator; otherwise `window` is null,
 * while `locales` and `engine` stay set.
 */
#include "support/app_shell.h"

#include "app/zembrio_app.h"
#include "l10n/app_locale_controller.h"
#include "navigation/navigator.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

AppShell startAppShell(PreferenceStore* preferences, QObject* owner)
{
    AppShell shell;
    QQuickStyle::setStyle(QStringLiteral("Material"));
    shell.locales = new AppLocaleController(
        preferences, [] { return QStringList{QStringLiteral("en-US")}; }, owner);
    AppLocaleController::setInstance(shell.locales);
    shell.locales->load();
    shell.locales->installInto(qApp);
    shell.engine = new QQmlApplicationEngine(owner);
    new ZembrioApp(shell.locales, shell.engine, nullptr, owner);
    shell.engine->load(Navigator::mainWindowSource());
    if (shell.engine->rootObjects().isEmpty())
        return shell;
    shell.window = qobject_cast<QQuickWindow*>(shell.engine->rootObjects().first());
    if (shell.window && QTest::qWaitForWindowExposed(shell.window))
        Navigator::instance()->setAttached(true);
    else
        shell.window = nullptr;
    return shell;
}
