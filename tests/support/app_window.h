#pragma once

#include <QStringList>

class AppLocaleController;
class PreferenceStore;
class QObject;
class QQmlApplicationEngine;
class QQuickWindow;

// The whole interface in an offscreen window, built as the start sequence builds it: the language
// controller (the system speaking English), the root, the engine and the main window, with the page
// stack attached. Everything is a child of `owner`.
struct AppWindow {
    AppLocaleController* locales = nullptr;
    QQmlApplicationEngine* engine = nullptr;
    QQuickWindow* window = nullptr;

    // Loads the main window and waits until it is shown; false when it did not load or show.
    bool open(QObject* owner, PreferenceStore* prefs);
};

// QML problems (binding errors, unknown properties) surface as warnings: after this call they are
// collected in qmlWarnings() (and still printed), so a UI test can fail on them.
void captureQmlWarnings();
QStringList& qmlWarnings();
