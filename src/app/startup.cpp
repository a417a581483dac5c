#include "app/startup.h"

#include "app/tray.h"
#include "app/zembrio_app.h"
#include "base/async.h"
#include "base/build_settings.h"
#include "base/frame_stamps.h"
#include "base/logging.h"
#include "base/signal_wait.h"
#include "build_config.h"
#include "l10n/app_locale_controller.h"
#include "navigation/navigator.h"
#include "navigation/routes.h"
#include "platform/deep_links.h"
#include "platform/local_socket_channel.h"
#include "platform/login_autostart.h"
#include "platform/push_channel.h"
#include "platform/webview_proxy_adapter.h"
#include "services/api_clients.h"
#include "services/app_state.h"
#include "services/connect_on_start.h"
#include "services/intro_service.h"
#include "services/server_groups_service.h"
#include "services/session.h"
#include "services/tunnel_controller.h"
#include "services/tweaks_service.h"
#include "services/unseen_reply_notifier.h"
#include "services/vpn_session_notification_service.h"

#if ZEMBRIO_DEVELOPER_BUILD
#include "inspector/inspector.h"

#include <cstdio>
#endif

#include <chrono>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>

namespace {
// The main window once the interface stands; what a tapped notification brings forward.
QPointer<QWindow>& mainWindow()
{
    static QPointer<QWindow> window;
    return window;
}
} // namespace

namespace Startup {
std::unique_ptr<QGuiApplication> startWindowToolkit(int& argc, char** argv)
{
    QGuiApplication::setOrganizationName(QStringLiteral("Zembrio"));
    QGuiApplication::setApplicationName(QStringLiteral("Zembrio"));
    QGuiApplication::setDesktopFileName(QStringLiteral("run.qimo.zembrio"));
    // What the browser's web engine needs of the application; the engine itself loads with the browser.
    WebViewProxyAdapter::prepareBeforeApplication();
    std::unique_ptr<QGuiApplication> application;
    if (mayHaveTray(argc, argv))
        application = std::make_unique<QApplication>(argc, argv);
    else
        application = std::make_unique<QGuiApplication>(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return application;
}

Options parseArguments(const QStringList& arguments)
{
    Options options;
    options.deepLink = DeepLinkReceiver::linkFromArguments(arguments);
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (arg == QLatin1String("--dev-config")) {
            if (!hasValue)
                return {std::nullopt, {}, std::nullopt, QStringLiteral("--dev-config needs a file")};
            options.devConfigPath = arguments[++i];
        } else if (arg == QLatin1String("--inspector")) {
            bool ok = false;
            const uint port = hasValue ? arguments[++i].toUInt(&ok) : 0;
            if (!ok || port > 65535)
                return {
                    std::nullopt, {}, std::nullopt, QStringLiteral("--inspector needs a port (0 for any)")};
            options.inspectorPort = quint16(port);
        } else if (arg == LoginAutostart::hiddenArgument) {
            options.startHidden = true;
        }
    }
#if ZEMBRIO_DEVELOPER_BUILD
    if (!options.devConfigPath.isEmpty()) {
        QFile file(options.devConfigPath);
        if (!file.open(QIODevice::ReadOnly)) {
            options.error = QStringLiteral("cannot read dev config %1").arg(options.devConfigPath);
            return options;
        }
        BuildSettings settings = BuildSettings::current();
        const QString problem = settings.applyDevConfig(file.readAll());
        if (!problem.isEmpty()) {
            options.error = problem;
            return options;
        }
        BuildSettings::setCurrent(settings);
    }
#else
    // A release build takes its settings from the build only.
    options.devConfigPath.clear();
    options.inspectorPort.reset();
#endif
    return options;
}

bool claimInstance(QGuiApplication& app, const Options& options)
{
    auto* links = new DeepLinkReceiver(DeepLinkReceiver::defaultSocketName(),
                                       DeepLinkReceiver::defaultIdleTimeoutMs, &app);
    if (links->listen())
        return true;
    // Taken: by a running instance, which takes this start over, or by one that cannot be reached
    // (this one then runs without links from other processes).
    return !DeepLinkReceiver::forwardToRunningInstance(DeepLinkReceiver::defaultSocketName(),
                                                       options.deepLink);
}

void startInspector(const Options& options, QObject* parent)
{
    Q_UNUSED(options);
    Q_UNUSED(parent);
#if ZEMBRIO_DEVELOPER_BUILD
    if (options.inspectorPort) {
        auto* inspector = new Inspector({}, parent);
        if (const QString problem = inspector->listen(*options.inspectorPort); !problem.isEmpty())
            throw std::runtime_error("the inspector cannot listen: " + problem.toStdString());
        // Plain stderr, not the log: tools wait for exactly this line to learn the port.
        std::fprintf(stderr, "inspector listening on 127.0.0.1:%u\n", unsigned(inspector->port()));
        std::fflush(stderr);
    }
#endif
}

QCoro::Task<> runOrExit(QCoreApplication& app, QCoro::Task<> sequence)
{
    try {
        co_await sequence;
    } catch (const std::exception& e) {
        qCritical("Start-up failed: %s", e.what());
        // Queued: the failure may come before the event loop runs, when exit() would do nothing.
        QMetaObject::invokeMethod(
            &app, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    }
}

bool mayHaveTray(const QString& platform, bool hasDisplay)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    Q_UNUSED(platform);
    Q_UNUSED(hasDisplay);
    return true;
#else
    // Plugins that draw into memory or straight onto a screen have no desktop around them.
    static const QStringList headless{QStringLiteral("offscreen"), QStringLiteral("minimal"),
                                      QStringLiteral("linuxfb"),   QStringLiteral("eglfs"),
                                      QStringLiteral("vnc"),       QStringLiteral("vkkhrdisplay")};
    const QString name = platform.section(QLatin1Char(':'), 0, 0).section(QLatin1Char(';'), 0, 0);
    if (headless.contains(name))
        return false;
    return hasDisplay;
#endif
}

bool mayHaveTray(int argc, char** argv)
{
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            platform = QString::fromLocal8Bit(argv[i + 1]);
    return mayHaveTray(platform,
                       qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY"));
}

DeferredSteps DeferredSteps::real()
{
    DeferredSteps steps;
    steps.loadServerGroups = &Startup::loadServerGroups;
    steps.loadDevFlags = &Startup::loadDevFlags;
    steps.initExpiryNotifications = &Startup::initExpiryNotifications;
    steps.startTunnelAndTray = &Startup::startTunnelAndTray;
    return steps;
}

QCoro::Task<> run(QGuiApplication& app, Options options, DeferredSteps steps)
{
    connectNativeChannels();
    AppLocaleController* locales = loadSavedLanguage(app);
    createTunnelController(&app);
    QQuickWindow* window = showWindow(app, locales, options);
    FrameStamps::stampNextFrame(window, "first-frame");
    co_await afterFirstFrame(window, std::move(steps), !window->isVisible());
    startServerGroupRefresh();
}

void connectNativeChannels()
{
    const BuildSettings& settings = BuildSettings::current();
    auto vpn = std::make_shared<LocalSocketChannel>(settings.vpnChannel);
    // No core answering: the client starts the user's core (as the session's autostart would have).
    if (const QString program = QString::fromUtf8(BuildConfig::coreProgram); !program.isEmpty()) {
        const QString prefix = settings.vpnChannel.section(QLatin1Char('/'), 0, -2);
        const QString backend = settings.backendBaseUrl;
        vpn->setCoreLauncher([program, prefix, backend] {
            // Not again within half a minute: a core that will not start must not be started in a loop.
            static QElapsedTimer lastStart;
            if (lastStart.isValid() && lastStart.elapsed() < 30'000)
                return false;
            lastStart.start();
            const bool started = QProcess::startDetached(
                program, {QStringLiteral("--channel-prefix"), prefix, QStringLiteral("--backend"), backend});
            qCInfo(lcNativeChannel).noquote()
                << QStringLiteral("[channel] native core %1: %2")
                       .arg(program,
                            started ? QStringLiteral("started") : QStringLiteral("could not be started"));
            return started;
        });
    }
    NativeApiClient::setSharedChannel(vpn);
    PushChannel::setShared(std::make_shared<LocalSocketChannel>(settings.pushChannel));
}

AppLocaleController* loadSavedLanguage(QGuiApplication& app)
{
    auto* locales = new AppLocaleController(nullptr, {}, &app);
    AppLocaleController::setInstance(locales);
    locales->load();
    locales->installInto(&app);
    return locales;
}

void createTunnelController(QObject* parent)
{
    TunnelController::setInstance(
        new TunnelController({}, nullptr, nullptr, TunnelController::Timing{}, parent));
}

QQuickWindow* showWindow(QGuiApplication& app, AppLocaleController* locales, const Options& options)
{
    auto* engine = new QQmlApplicationEngine(&app);
    auto* links = app.findChild<DeepLinkReceiver*>(QString(), Qt::FindDirectChildrenOnly);
    if (!links) // started without claiming the socket (benchmarks): links come only from the command line
        links = new DeepLinkReceiver(DeepLinkReceiver::defaultSocketName(),
                                     DeepLinkReceiver::defaultIdleTimeoutMs, &app);
    else if (!links->isListening())
        qCWarning(lcDebug) << "Deep links from other processes are unavailable: the link socket is taken";
    links->setInitialLink(options.deepLink);
    new ZembrioApp(locales, engine, links, &app);

    // Without a tray there would be nothing to bring a hidden window back from.
    if (options.startHidden && qobject_cast<QApplication*>(&app))
        engine->setInitialProperties({{QStringLiteral("visible"), false}});
    engine->load(Navigator::mainWindowSource());
    if (engine->rootObjects().isEmpty())
        throw std::runtime_error("the main window failed to load");
    auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    if (!window)
        throw std::runtime_error("the main window is not a window");
    // Once the first frame is out, the first page's compiled types load on the engine's loader thread
    // while this thread reads the server groups; the page itself is still made after those, in order.
    // Started earlier, the loading would compete with the first frame for the processor and memory.
    const QString firstPage = IntroService().introDue() ? Route::IntroPage : Route::LockScreen;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, engine,
        [engine, firstPage] {
            new QQmlComponent(engine, Navigator::sourceFor(firstPage), QQmlComponent::Asynchronous, engine);
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    Navigator::instance()->setAttached(true);
    mainWindow() = window;
    // Another start of the application comes here instead of opening a second window.
    QObject::connect(links, &DeepLinkReceiver::activationRequested, window, [window] {
        qCInfo(lcDebug) << "[app] started again: bringing the window forward";
        Tray::bringForward(window);
    });
    return window;
}

QCoro::Task<> afterFirstFrame(QQuickWindow* window, DeferredSteps steps, bool startedHidden)
{
    QPointer<QQuickWindow> shown(window);
    if (!startedHidden)
        co_await firstFrame(window);
    // Drawn from its SVG by an icon engine plugin that loads with it: nothing the first frame needs.
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/run.qimo.zembrio.svg")));
    co_await steps.loadServerGroups();
    co_await steps.loadDevFlags();
    co_await steps.initExpiryNotifications();
    initReplyNotificationTaps();
    if (!shown)
        throw std::runtime_error("the main window is gone");
    steps.startTunnelAndTray(window);
    Navigator::instance()->push(steps.firstPage);
}

QCoro::Task<> firstFrame(QQuickWindow* window, int limitMs)
{
    co_await waitForSignal(window, &QQuickWindow::frameSwapped, std::chrono::milliseconds(limitMs));
}

QCoro::Task<> loadServerGroups()
{
    // From the asset or the cache: decrypted before any page can use it.
    co_await ServerGroupsService::instance().init();
}

QCoro::Task<> loadDevFlags()
{
    // The developer carrier override, into the application state.
    co_await TweaksService::loadDevFlags();
}

QCoro::Task<> initExpiryNotifications()
{
    // A tapped expiry warning opens the renewal page over whatever is shown, once there is a stack.
    co_await VpnSessionNotificationService::instance().init([] {
        Navigator* navigator = Navigator::instance();
        if (navigator->isAttached())
            navigator->push(Route::VpnSessionRenewPage);
        // The window may sit hidden in the tray or behind others: the user asked to see it.
        Tray::bringForward(mainWindow());
    });
}

void initReplyNotificationTaps()
{
    // A tapped chat reply shows the window; the chat screen, when open, scrolls to the reply itself;
    // otherwise a chat screen opens at it, for a signed-in user.
    UnseenReplyNotifier::instance().setTapActions(
        [] { Tray::bringForward(mainWindow()); },
        [](const QString& messageId) {
            Navigator* navigator = Navigator::instance();
            if (navigator->isAttached() && AppState::instance().authToken)
                navigator->push(Route::ChatPage, {{QStringLiteral("revealMessageId"), messageId}});
        });
}

void startTunnelAndTray(QWindow* window)
{
    // The tunnel's state is polled closely while the home screen or the tray menu shows it.
    TunnelController* tunnel = TunnelController::instance();
    tunnel->start();
    // Before the first page, whose start-up checks it waits for.
    new ConnectOnStart(&Session::instance(), tunnel, nullptr, tunnel);
    if (!Tray::install(window, tunnel) && window && !window->isVisible())
        window->show();
}

void startServerGroupRefresh()
{
    startDetached([]() -> QCoro::Task<> { co_await ServerGroupsService::instance().refreshFromRemote(); }(),
                  QStringLiteral("server-group refresh"));
}
} // namespace Startup
