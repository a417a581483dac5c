#pragma once

class AppLocaleController;
class PreferenceStore;
class QObject;
class QQmlApplicationEngine;
class QQuickWindow;

// The real application shell in a UI test: a language controller over `preferences` (system language
// English) installed as the process's, the QML engine with the application root, and its main window
// shown. Everything is owned by `owner`. `window` is null when the root did not load.
struct AppShell {
    AppLocaleController* locales = nullptr;
    QQmlApplicationEngine* engine = nullptr;
    QQuickWindow* window = nullptr;
};

AppShell startAppShell(PreferenceStore* preferences, QObject* owner);
