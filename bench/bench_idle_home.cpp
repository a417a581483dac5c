// Idle CPU of the home screen while connected, against an in-process core that reports a live
// tunnel: 30 s with the Metrics tab shown (one chart redraw per second is expected) and 30 s with
// another tab (no redraw at all is expected). Prints the share of one core used by the process in
// each phase and the scene-graph renderer in use.
//
//   bench_idle_home [seconds per phase]

#include "navigation/navigator.h"
#include "app/zembrio_app.h"
#include "l10n/app_locale_controller.h"
#include "pages/vpn_home_page.h"
#include "platform/native_channel.h"
#include "platform/preference_store.h"
#include "services/api_clients.h"
#include "services/app_state.h"
#include "services/tunnel_controller.h"

#include <cstdio>
#include <QCborMap>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <sys/resource.h>

Q_IMPORT_QML_PLUGIN(ZembrioPlugin)

namespace {
// A connected tunnel whose totals grow steadily.
class LiveCore final : public NativeChannel {
public:
    QCoro::Task<QCborValue> call(const QString& method, const QCborValue&) override
    {
        if (method == QLatin1String("status"))
            co_return QCborValue(QStringLiteral("connected"));
        if (method == QLatin1String("metrics")) {
            ++m_tick;
            QCborMap m;
            m.insert(QStringLiteral("uploadBytesPerSecond"), 20000 + (m_tick % 7) * 1000);
            m.insert(QStringLiteral("downloadBytesPerSecond"), 800000 + (m_tick % 5) * 50000);
            m.insert(QStringLiteral("totalUploadBytes"), m_tick * 20000);
            m.insert(QStringLiteral("totalDownloadBytes"), m_tick * 800000);
            m.insert(QStringLiteral("latestLatencyMs"), 25 + m_tick % 20);
            m.insert(QStringLiteral("avgLatencyMs10s"), 30);
            co_return QCborValue(m);
        }
        throw NativeChannelError(NativeChannelError::Kind::MissingImplementation);
    }

private:
    qint64 m_tick = 0;
};

class MemoryPreferences final : public PreferenceStore {
public:
    QVariant value(const QString& key) const override { return m_values.value(key); }
    bool contains(const QString& key) const override { return m_values.contains(key); }
    void setValue(const QString& key, const QVariant& value) override { m_values.insert(key, value); }
    void remove(const QString& key) override { m_values.remove(key); }
    void clear() override { m_values.clear(); }

private:
    QVariantMap m_values;
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QObject* findByName(QObject* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    if (auto* item = qobject_cast<QQuickItem*>(root))
        for (QQuickItem* child : item->childItems())
            if (QObject* found = findByName(child, name))
                return found;
    for (QObject* child : root->children())
        if (QObject* found = findByName(child, name))
            return found;
    return nullptr;
}

const char* apiName(QSGRendererInterface::GraphicsApi api)
{
    switch (api) {
    case QSGRendererInterface::Software:
        return "software";
    case QSGRendererInterface::OpenVG:
        return "openvg";
    case QSGRendererInterface::OpenGL:
        return "opengl";
    case QSGRendererInterface::Direct3D11:
        return "d3d11";
    case QSGRendererInterface::Vulkan:
        return "vulkan";
    case QSGRendererInterface::Metal:
        return "metal";
    case QSGRendererInterface::Null:
        return "null";
    default:
        return "unknown";
    }
}

struct Phase {
    double cpuPercent;
    int frames;
};

Phase measure(QQuickWindow* window, int seconds)
{
    int frames = 0;
    const auto counter = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    QTest::qWait(1500); // let the tab's fade settle before measuring
    frames = 0;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(seconds * 1000);
    const double cpu = cpuSeconds() - cpuBefore;
    QObject::disconnect(counter);
    return {100.0 * cpu / (double(wall.elapsed()) / 1000.0), frames};
}
} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;

    auto prefs = std::make_shared<MemoryPreferences>();
    PreferenceStore::setShared(prefs);
    NativeApiClient::setSharedChannel(std::make_shared<LiveCore>());
    AppState::instance().authToken = QStringLiteral("h.eyJzdWIiOiJiZW5jaEBleGFtcGxlLmNvbSJ9.s");

    auto* locales = new AppLocaleController(
        prefs.get(), [] { return QStringList{QStringLiteral("en")}; }, &app);
    AppLocaleController::setInstance(locales);
    locales->load();
    locales->installInto(&app);
    auto* tunnel = new TunnelController({}, nullptr, nullptr, TunnelController::Timing{}, &app);
    TunnelController::setInstance(tunnel);
    QQmlApplicationEngine engine;
    new ZembrioApp(locales, &engine, nullptr, &app);
    engine.load(Navigator::mainWindowSource());
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    Navigator::instance()->setAttached(true);
    Navigator::instance()->replaceAll(QStringLiteral("VpnHomePage"));
    if (!QTest::qWaitForWindowExposed(window))
        return 1;

    // The tunnel's controller polls the live core and soon shows connected.
    tunnel->setWatching(window, true);
    tunnel->start();
    VpnHomePageController* home = nullptr;
    const bool created = QTest::qWaitFor(
        [&] { return (home = window->contentItem()->findChild<VpnHomePageController*>()) != nullptr; }, 5000);
    if (!created || !QTest::qWaitFor([&] { return tunnel->connected(); }, 5000)) {
        fprintf(stderr, "home screen did not connect\n");
        return 1;
    }

    printf("renderer: %s\n", apiName(window->rendererInterface()->graphicsApi()));
    home->setSelectedTab(VpnHomePageController::metricsTab);
    const Phase metrics = measure(window, seconds);
    home->setSelectedTab(3);
    const Phase other = measure(window, seconds);

    QObject* button = findByName(window->contentItem(), QStringLiteral("home_connect_button"));
    const bool pulsing = button && button->property("pulseRunning").toBool();
    printf("metrics tab:  %.2f %% of one core, %d frames in %d s\n", metrics.cpuPercent, metrics.frames,
           seconds);
    printf("settings tab: %.2f %% of one core, %d frames in %d s\n", other.cpuPercent, other.frames, seconds);
    printf("connect-button pulse running while connected: %s\n", pulsing ? "yes (fault)" : "no");
    return pulsing ? 2 : 0;
}
