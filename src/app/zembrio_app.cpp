#include "app/zembrio_app.h"

#include "app/navigation_policy.h"
#include "base/async.h"
#include "base/logging.h"
#include "l10n/app_locale_controller.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "platform/deep_links.h"
#include "platform/desktop_appearance.h"
#include "services/session.h"
#include "services/session_manager.h"
#include "services/tunnel_controller.h"
#include "services/user_dynamic_config_service.h"
#include "widgets/qr_code.h"

#include <QGuiApplication>

namespace {
QPointer<ZembrioApp>& instanceSlot()
{
    static QPointer<ZembrioApp> app;
    return app;
}

} // namespace

ZembrioApp::ZembrioApp(AppLocaleController* locales, QQmlEngine* engine, DeepLinkReceiver* links,
                       QObject* parent)
    : QObject(parent)
    , m_locales(locales)
    , m_engine(engine)
    , m_links(links)
{
    instanceSlot() = this;
    // QR codes the views show (two-factor enrolment); the engine owns the provider.
    if (m_engine && !m_engine->imageProvider(QLatin1String(QrCode::providerId)))
        m_engine->addImageProvider(QLatin1String(QrCode::providerId), new QrCodeImageProvider);
    // 1. Application lifecycle.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ZembrioApp::onApplicationStateChanged);
    // 2. Session invalidation, and where the session's and the tunnel's events lead.
    SessionManager::instance().onSessionInvalidated = [this](QString token) {
        return handleSessionInvalidated(std::move(token));
    };
    new NavigationPolicy(&Session::instance(), TunnelController::instance(), Navigator::instance(),
                         Notices::instance(), this);
    // 3 and 4. Deep links: those arriving while running, then the one that opened the app.
    if (m_links) {
        connect(m_links, &DeepLinkReceiver::linkReceived, this, &ZembrioApp::handleDeepLink);
        if (auto link = m_links->initialLink())
            handleDeepLink(*link);
    }
    // 5. A language change rebuilds every text of the interface.
    if (m_locales) {
        connect(m_locales, &AppLocaleController::changed, this, [this] {
            if (m_engine)
                m_engine->retranslate();
        });
    }
    // 6. The desktop's text size and motion settings, followed while running.
    startDetached(DesktopAppearance::instance().follow(), QStringLiteral("desktop appearance"));
}

ZembrioApp::~ZembrioApp()
{
    SessionManager::instance().onSessionInvalidated = nullptr;
    if (qGuiApp) // gone already when this goes with the application's children
        disconnect(qGuiApp, nullptr, this, nullptr);
}

ZembrioApp* ZembrioApp::instance()
{
    return instanceSlot();
}

ZembrioApp* ZembrioApp::create(QQmlEngine*, QJSEngine*)
{
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void ZembrioApp::handleDeepLink(const QUrl& uri)
{
    // Links may carry codes, addresses and passwords anywhere after their first segment: only the
    // scheme and that segment are logged.
    qCInfo(lcDebug).noquote() << QStringLiteral("Deep link: %1").arg(Log::linkForLog(uri));
}

QCoro::Task<> ZembrioApp::handleSessionInvalidated(QString token)
{
    co_await Session::instance().end(Session::EndReason::Invalidated, std::move(token));
}

void ZembrioApp::onApplicationStateChanged(Qt::ApplicationState state)
{
    const bool resumed = state == Qt::ApplicationActive && m_lastState != Qt::ApplicationActive;
    m_lastState = state;
    if (resumed)
        startDetached(UserDynamicConfigService::instance().refresh(),
                      QStringLiteral("dynamic config refresh on resume"));
}
