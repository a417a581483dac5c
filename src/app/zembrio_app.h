#pragma once

#include <functional>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

class AppLocaleController;
class DeepLinkReceiver;

// The root of the interface: it holds the language controller it was given (and does not own), the
// deep-link receiver, and reacts to application-level events.
class ZembrioApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // How long the page stack stays unchanged before the views no page uses are released.
    static constexpr int trimComponentsDelayMs = 3000;

    ZembrioApp(AppLocaleController* locales, QQmlEngine* engine, DeepLinkReceiver* links,
               QObject* parent = nullptr);
    ~ZembrioApp() override;

    static ZembrioApp* instance();
    static ZembrioApp* create(QQmlEngine*, QJSEngine*);

    void handleDeepLink(const QUrl& uri);
    // Ends a session the backend no longer accepts (see Session::end).
    QCoro::Task<> handleSessionInvalidated(QString token);

private:
    void onApplicationStateChanged(Qt::ApplicationState state);

    QPointer<AppLocaleController> m_locales;
    QPointer<QQmlEngine> m_engine;
    QPointer<DeepLinkReceiver> m_links;
    Qt::ApplicationState m_lastState = Qt::ApplicationActive;
    QTimer m_trimComponents;
};
