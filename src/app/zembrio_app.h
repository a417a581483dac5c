#pragma once

#include <functional>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

class AppLocaleController;
class DeepLinkReceiver;
class NavigationPolicy;

// The root of the interface: it holds the language controller it was given (and does not own), the
// deep-link receiver, and reacts to application-level events; where the session's and the tunnel's
// events lead is its NavigationPolicy.
class ZembrioApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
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
};
