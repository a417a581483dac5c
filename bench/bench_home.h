#pragma once
// The signed-in home screen in the real main window, against an in-process core whose tunnel is up:
// what the idle and memory figures measure.

#include "app/zembrio_app.h"
#include "bench_support.h"
#include "l10n/app_locale_controller.h"
#include "navigation/navigator.h"
#include "pages/vpn_home_page.h"
#include "services/api_clients.h"
#include "services/app_state.h"
#include "services/tunnel_controller.h"

#include <memory>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace Bench {

struct HomeScreen {
    QQuickWindow* window = nullptr;
    TunnelController* tunnel = nullptr;
    VpnHomePageController* home = nullptr;
    std::shared_ptr<LiveCore> core;
};

// The first controller of type T held by an item at or below `item`. Pages are loaded into the stack by
// Loaders, so their objects hang off the item tree rather than the window's object tree.
template <typename T> T* controllerBelow(QQuickItem* item)
{
    if (!item)
        return nullptr;
    if (T* found = item->findChild<T*>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    for (QQuickItem* child : item->childItems())
        if (T* found = controllerBelow<T>(child))
            return found;
    return nullptr;
}

// Null members when the screen did not come up connected within a few seconds.
inline HomeScreen openHomeScreen(QGuiApplication& app, QQmlApplicationEngine& engine)
{
    HomeScreen screen;
    auto prefs = std::make_shared<MemoryPreferences>();
    PreferenceStore::setShared(prefs);
    screen.core = std::make_shared<LiveCore>();
    NativeApiClient::setSharedChannel(screen.core);
    AppState::instance().authToken = QStringLiteral("h.eyJzdWIiOiJiZW5jaEBleGFtcGxlLmNvbSJ9.s");

    auto* locales = new AppLocaleController(
        prefs.get(), [] { return QStringList{QStringLiteral("en")}; }, &app);
    AppLocaleController::setInstance(locales);
    locales->load();
    locales->installInto(&app);
    auto* tunnel = new TunnelController({}, nullptr, nullptr, TunnelController::Timing{}, &app);
    TunnelController::setInstance(tunnel);
    new ZembrioApp(locales, &engine, nullptr, &app);
    engine.load(Navigator::mainWindowSource());
    if (engine.rootObjects().isEmpty())
        return {};
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    Navigator::instance()->setAttached(true);
    Navigator::instance()->replaceAll(QStringLiteral("VpnHomePage"));
    tunnel->start();

    VpnHomePageController* home = nullptr;
    const bool up = runUntil(
        [&] {
            home = controllerBelow<VpnHomePageController>(window->contentItem());
            return home && tunnel->connected();
        },
        5000);
    if (!up)
        return {};
    screen.window = window;
    screen.tunnel = tunnel;
    screen.home = home;
    return screen;
}

} // namespace Bench
