// The start sequence. Each step completes before the next begins, so the first frame already has the
// server-group list, the developer flags, the notification service and the saved language.

#include "app/startup.h"
#include "app/zembrio_app.h"
#include "base/async.h"
#include "base/build_settings.h"
#include "base/log_file.h"
#include "base/private_files.h"
#include "l10n/app_locale_controller.h"
#include "navigation/navigator.h"
#include "platform/deep_links.h"
#include "platform/webview_proxy_adapter.h"
#include "services/server_groups_service.h"

#include <QApplication>
#include <QCoroTask>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZembrioPlugin)

namespace {
QCoro::Task<> start(QGuiApplication& app, Startup::Options options)
{
    // The channels to the native core and the push provider, named by the build settings.
    Startup::connectNativeChannels();
    // 2. The server-group list, from the asset or the cache.
    co_await ServerGroupsService::instance().init();
    // 3. Developer carrier override.
    co_await Startup::loadDevFlags();
    // 4. Expiry notifications, whose tap opens the renewal page.
    co_await Startup::initExpiryNotifications();
    // 5. The saved language, before the first frame.
    auto* locales = new AppLocaleController(nullptr, {}, &app);
    AppLocaleController::setInstance(locales);
    locales->load();
    locales->installInto(&app);
    // 6. The interface, with the one owner of the tunnel that every view observes.
    Startup::createTunnelController(&app);
    co_await Startup::startInterface(app, locales, options);
    // 7. A newer server-group list, looked for in the background.
    startDetached([]() -> QCoro::Task<> { co_await ServerGroupsService::instance().refreshFromRemote(); }(),
                  QStringLiteral("server-group refresh"));
}
} // namespace

int main(int argc, char* argv[])
{
    // What the process writes (log, preferences, caches, web engine data) is the user's alone.
    PrivateFiles::restrictNewFiles();
    // 1. The window toolkit, so platform facilities can be used before the first frame.
    QGuiApplication::setOrganizationName(QStringLiteral("Zembrio"));
    QGuiApplication::setApplicationName(QStringLiteral("Zembrio"));
    QGuiApplication::setDesktopFileName(QStringLiteral("run.qimo.zembrio"));
    // What the browser's web engine needs of the application; the engine itself loads with the browser.
    WebViewProxyAdapter::prepareBeforeApplication();
    // QApplication rather than QGuiApplication: the system-tray menu is a widget.
    QApplication app(argc, argv);
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/run.qimo.zembrio.svg")));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    auto options = Startup::parseArguments(app.arguments());
    if (!options.error.isEmpty()) {
        fprintf(stderr, "zembrio: %s\n", qPrintable(options.error));
        return 2;
    }
    // One instance per user: a second start hands its link (or nothing) to the running one, which
    // brings its window forward.
    if (DeepLinkReceiver::forwardToRunningInstance(DeepLinkReceiver::defaultSocketName(), options.deepLink))
        return 0;
    // Before anything logs: tools wait for the inspector's line as the first one on stderr.
    try {
        Startup::startInspector(options, &app);
    } catch (const std::exception& e) {
        fprintf(stderr, "zembrio: %s\n", e.what());
        return 2;
    }
    LogFile::install(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                     QStringLiteral("/logs"));

    const QCoro::Task<> sequence = Startup::runOrExit(app, start(app, std::move(options)));
    return app.exec();
}
