/*
 * Brings up the same start sequence as startAppShell, but as a member that reports success, and
 * adds a message-handler hook that collects QML warnings for UI tests to check.
 */
#include "support/app_window.h"

#include "app/zembrio_app.h"
#include "l10n/app_locale_controller.h"
#include "navigation/navigator.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

bool AppWindow::open(QObject* owner, PreferenceStore* prefs)
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    locales = new AppLocaleController(
        prefs, [] { return QStringList{QStringLiteral("en-US")}; }, owner);
    AppLocaleController::setInstance(locales);
    locales->load();
    locales->installInto(qApp);
    engine = new QQmlApplicationEngine(owner);
    new ZembrioApp(locales, engine, nullptr, owner);
    engine->load(Navigator::mainWindowSource());
    if (engine->rootObjects().isEmpty())
        return false;
    window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    // False covers two cases: the first root object is not a QQuickWindow, or the window was not
    // exposed in time. The pointers set so far stay in place either way.
    if (!window || !QTest::qWaitForWindowExposed(window))
        return false;
    Navigator::instance()->setAttached(true);
    return true;
}

namespace {
QtMessageHandler previousHandler = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A warning counts as a QML one when its text names a .qml file or its category starts with
    // "qt.qml"; a null category is read as empty.
    if (type == QtWarningMsg &&
        (message.contains(QLatin1String(".qml")) ||
         QLatin1String(context.category ? context.category : "").startsWith(QLatin1String("qt.qml"))))
        qmlWarnings() << message;
    // Info and debug messages stop here and are never forwarded; every other type still reaches
    // the handler that was installed before.
    if (previousHandler && type != QtInfoMsg && type != QtDebugMsg)
        previousHandler(type, context, message);
}
} // namespace

void captureQmlWarnings()
{
    previousHandler = qInstallMessageHandler(capture);
}

QStringList& qmlWarnings()
{
    // A function-local static exists from first use, including the first call made from inside the
    // message handler.
    static QStringList lines;
    return lines;
}
