// The browser's cost, measured in child processes offscreen:
//  - start-up to the first frame of the home screen, and resident memory then, with the browser
//    present (web engine prepared, browser button available) against the same start without it
//    (no preparation, web view reported unsupported); the goal is a ratio of 1.0 on both;
//  - opening the browser: from the tap on the browser button to the first frame after its first
//    page has loaded, through the loopback forwarder and an in-process stand-in for the core's proxy.
// Prints medians of several runs.
//
//   bench_browser [runs]

#include "app/zembrio_app.h"
#include "bench_support.h"
#include "l10n/app_locale_controller.h"
#include "navigation/navigator.h"
#include "pages/browser_page.h"
#include "platform/native_channel.h"
#include "platform/webview_proxy_adapter.h"
#include "services/api_clients.h"
#include "services/app_state.h"
#include "services/tunnel_controller.h"

#include <cstdio>
#include <QCborMap>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZembrioPlugin)

namespace {
// A signed-out tunnel, a credential for the asking, and a browser proxy on `proxyPort`.
class BenchCore final : public NativeChannel {
public:
    // Port returned for browserProxyStart. runChild sets it to the PageProxy's listening port
    // before the QML loads, and it stays 0 until then.
    quint16 proxyPort = 0;
    // Dispatches on the method name alone and ignores the argument. A method other than these four
    // throws MissingImplementation, so an unplanned call shows up as a channel error.
    QCoro::Task<QCborValue> call(const QString& method, const QCborValue&) override
    {
        if (method == QLatin1String("status"))
            co_return QCborValue(QStringLiteral("disconnected"));
        if (method == QLatin1String("httpRequest")) {
            // The reply is a two-byte prefix followed by compact JSON. expires_at lies 3600
            // seconds after the current time, so the credential is still valid for the whole run.
            const QJsonObject o{
                {QStringLiteral("uuid_hex"), QStringLiteral("0123456789abcdef0123456789abcdef")},
                {QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() + 3600}};
            co_return QCborValue(QByteArray("\x00\xc8", 2) + QJsonDocument(o).toJson(QJsonDocument::Compact));
        }
        if (method == QLatin1String("browserProxyStart"))
            co_return QCborValue(qint64(proxyPort));
        if (method == QLatin1String("browserProxyStop"))
            co_return QCborValue();
        throw NativeChannelError(NativeChannelError::Kind::MissingImplementation);
    }
};

// Stands in for the core's proxy: answers every request with the same small page.
class PageProxy : public QObject {
public:
    PageProxy()
    {
        // Drains every pending connection on each signal, because one newConnection may stand for
        // several. Each socket is parented to the proxy, so sockets live no longer than it.
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    // Answers only once a read contains the blank line that ends the headers. The
                    // request line and path are never looked at, so every request gets this same
                    // page.
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    const QByteArray body = "<!DOCTYPE html><html><head><title>Bench</title></head>"
                                            "<body><h1>First page</h1></body></html>";
                    // Content-Length is the body's byte count, and the socket closes after
                    // writing, so the client reads exactly one full response per connection.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
            }
        });
        // Port 0 lets the system pick a free loopback port, which runChild reads back through
        // serverPort().
        server.listen(QHostAddress::LocalHost, 0);
    }
    QTcpServer server;
};

// Installed as the shared adapter only in HomeWithoutBrowser mode. It reports the web view as
// unsupported and ignores proxy changes, so the home screen starts as if there were no browser.
class NoWebView final : public WebViewProxyAdapter {
public:
    bool isSupported() const override { return false; }
    void setProxy(const QUrl&) override {}
    void clearProxy() override {}
};

// Depth-first, pre-order walk of the visual item tree. It returns the first item, the root
// included, whose objectName matches, or nullptr. The polling timers below repeat this whole walk
// every few milliseconds.
QQuickItem* findByName(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findByName(child, name))
            return found;
    return nullptr;
}

// Chosen by the child flag in main. The first two time the home screen's first frame and memory
// with and without the browser; FirstPage times opening the browser.
enum class Mode { HomeWithBrowser, HomeWithoutBrowser, FirstPage };

int runChild(int argc, char** argv, Mode mode)
{
    // Preparation has to come before QGuiApplication is constructed. The without-browser mode
    // skips it, so that the two home-screen starts differ only in the browser.
    if (mode != Mode::HomeWithoutBrowser)
        WebViewProxyAdapter::prepareBeforeApplication();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // Preferences, the native channel and, in one mode, the web view adapter are installed before
    // any QML is created, so the app's shared objects pick up the benchmark's versions.
    auto prefs = std::make_shared<Bench::MemoryPreferences>();
    PreferenceStore::setShared(prefs);
    auto core = std::make_shared<BenchCore>();
    NativeApiClient::setSharedChannel(core);
    if (mode == Mode::HomeWithoutBrowser)
        WebViewProxyAdapter::setShared(std::make_shared<NoWebView>());
    AppState::instance().authToken = QStringLiteral("h.eyJzdWIiOiJiZW5jaEBleGFtcGxlLmNvbSJ9.s");
    AppState::instance().deviceAuth = QStringLiteral("bench");
    PageProxy proxy;
    // Set before the UI starts, so that browserProxyStart answers with the port PageProxy really
    // listens on.
    core->proxyPort = proxy.server.serverPort();
    // Parented to app and registered with setInstance, so the UI finds this controller and it is
    // destroyed with the application.
    auto* tunnel = new TunnelController({}, nullptr, nullptr, TunnelController::Timing{}, &app);
    TunnelController::setInstance(tunnel);

    // The language list always yields English, so the locale the app loads does not depend on the
    // machine running the benchmark.
    auto* locales = new AppLocaleController(
        prefs.get(), [] { return QStringList{QStringLiteral("en")}; }, &app);
    AppLocaleController::setInstance(locales);
    locales->load();
    locales->installInto(&app);
    QQmlApplicationEngine engine;
    new ZembrioApp(locales, &engine, nullptr, &app);
    Navigator::instance()->setAttached(true);
    // The stack is replaced with the home page before the main window loads, so the first frame
    // shows the home screen.
    Navigator::instance()->replaceAll(QStringLiteral("VpnHomePage"));
    engine.load(Navigator::mainWindowSource());
    // No root object means the QML failed to load. The child exits with 1 without printing, and
    // the parent drops that run.
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());

    // Home modes: on the first swapped frame, print milliseconds since process start and resident
    // KiB, then exit. SingleShotConnection makes sure only that one frame is handled.
    if (mode != Mode::FirstPage) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [] {
                printf("%.1f %lld\n", Bench::msSinceProcessStart(), Bench::residentKiB());
                fflush(stdout);
                QCoreApplication::exit(0);
            },
            Qt::SingleShotConnection);
        return app.exec();
    }

    // Started at the tap and read twice: once when the page is loaded and once at the frame that
    // shows it.
    QElapsedTimer sinceTap;
    // The home screen's controller lends its proxy; the button is tapped as a user would.
    QTimer poll;
    // Checks every 5 ms until the browser button exists and is enabled. Only then does the clock
    // start, so the time before the button is usable is not counted.
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        QQuickItem* button = findByName(window->contentItem(), QStringLiteral("homeBrowserButton"));
        if (!button || !button->isEnabled())
            return;
        poll.stop();
        sinceTap.start();
        // Emits the button's clicked signal directly, so timing starts at the click itself and not
        // at input delivery.
        QMetaObject::invokeMethod(button, "clicked");
        // Then: the first page loaded, and the frame that shows it.
        QTimer* loaded = new QTimer(&app);
        loaded->setInterval(1);
        QObject::connect(loaded, &QTimer::timeout, &app, [&, loaded] {
            QQuickItem* view = findByName(window->contentItem(), QStringLiteral("browserPage"));
            auto* page = view ? view->findChild<BrowserPageController*>() : nullptr;
            // The page counts as loaded only when there is at least one tab, the first tab's title
            // equals the title PageProxy serves, and the controller no longer reports loading.
            // Until then each 1 ms tick does nothing.
            if (!page || page->tabs()->rowCount() == 0 ||
                page->tabs()->at(0).title != QLatin1String("Bench") || page->loading())
                return;
            loaded->stop();
            // Load time is fixed here, and the frame time is read later in the frameSwapped
            // handler, so the second printed number is never below the first.
            const double loadMs = double(sinceTap.nsecsElapsed()) / 1e6;
            QObject::connect(
                window, &QQuickWindow::frameSwapped, window,
                [&, loadMs] {
                    printf("%.1f %.1f\n", loadMs, double(sinceTap.nsecsElapsed()) / 1e6);
                    fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::SingleShotConnection);
            // Asks for a new frame, so frameSwapped fires even if nothing else schedules a render
            // after the load.
            window->update();
        });
        loaded->start();
    });
    poll.start();
    // Watchdog: if the page has not shown within 60 s, the child exits with code 3 and prints
    // nothing, and the parent skips that run.
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    // If the first argument is one of these flags, this process runs a single measurement.
    // Otherwise it is the parent and starts children from its own executable.
    const std::pair<const char*, Mode> modes[] = {{"--child-with", Mode::HomeWithBrowser},
                                                  {"--child-without", Mode::HomeWithoutBrowser},
                                                  {"--child-first-page", Mode::FirstPage}};
    if (argc > 1)
        for (const auto& [flag, mode] : modes)
            if (qstrcmp(argv[1], flag) == 0)
                return runChild(argc, argv, mode);

    // Without an argument there are 5 runs. A zero, negative or non-numeric argument becomes 1
    // through std::max.
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    QCoreApplication core(argc, argv);
    // A single temporary home is shared by every child for config, data and cache. The user's
    // files are untouched, but whatever one run writes is still there for the next.
    QTemporaryDir home;
    auto measure = [&](const char* flag) {
        QList<double> first, second;
        for (int i = 0; i < runs; ++i) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
            env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
            env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
            env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(flag)});
            // The 90 s wait is longer than the child's own 60 s watchdog, so a stuck child
            // normally ends itself first.
            child.waitForFinished(90000);
            // Exactly two space-separated numbers are expected. A run that crashed, timed out or
            // printed anything else adds no sample, so a median may cover fewer than `runs`
            // values.
            const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
            if (parts.size() == 2) {
                first << parts[0].toDouble();
                second << parts[1].toDouble();
            }
        }
        return std::pair{Bench::median(first), Bench::median(second)};
    };
    const auto [withMs, withKiB] = measure("--child-with");
    const auto [withoutMs, withoutKiB] = measure("--child-without");
    const auto [loadMs, frameMs] = measure("--child-first-page");
    // Each ratio is the with-browser value over the without-browser value, so 1.0 means the
    // browser costs nothing at start-up. KiB are divided by 1024 to give MiB.
    printf("home screen's first frame: with the browser %.0f ms, without %.0f ms, ratio %.2f\n", withMs,
           withoutMs, withMs / withoutMs);
    printf("resident memory then: with the browser %.1f MiB, without %.1f MiB, ratio %.2f\n", withKiB / 1024,
           withoutKiB / 1024, withKiB / withoutKiB);
    printf("opening the browser: first page loaded after %.0f ms, its first frame after %.0f ms\n", loadMs,
           frameMs);
    return 0;
}
