#pragma once

#include <functional>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

class AppLocaleController;
class DeepLinkReceiver;

// The root of the interface: it holds the language controller it was given (and does not own), the
// deep-link receiver, the text scale, and reacts to application-level events.
class ZembrioApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double textScale READ textScale NOTIFY textScaleChanged)

public:
    static constexpr double minTextScale = 1.0;
    static constexpr double maxTextScale = 1.3;

    ZembrioApp(AppLocaleController* locales, QQmlEngine* engine, DeepLinkReceiver* links,
               QObject* parent = nullptr);
    ~ZembrioApp() override;

    static ZembrioApp* instance();
    static ZembrioApp* create(QQmlEngine*, QJSEngine*);

    // Smaller system text shows at normal size; larger grows no further than 1.3 times.
    static double clampTextScale(double systemScale);
    double textScale() const { return m_textScale; }
    void setSystemTextScale(double systemScale);

    void handleDeepLink(const QUrl& uri);
    // Ends a session the backend no longer accepts (see Session::end).
    QCoro::Task<> handleSessionInvalidated(QString token);

Q_SIGNALS:
    void textScaleChanged();

private:
    void onApplicationStateChanged(Qt::ApplicationState state);

    QPointer<AppLocaleController> m_locales;
    QPointer<QQmlEngine> m_engine;
    QPointer<DeepLinkReceiver> m_links;
    double m_textScale = 1.0;
    Qt::ApplicationState m_lastState = Qt::ApplicationActive;
};
