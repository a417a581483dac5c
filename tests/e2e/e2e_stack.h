#pragma once

#include "inspector_client.h"
#include "netns_pair.h"
#include "vless_world.h"

#include <memory>
#include <QCborMap>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// One isolated world for an end-to-end flow: the backend stand-in, the native core (the real one with
// a VLESS server of its own, or the stand-in) and the real app (offscreen, inspector on a free port),
// each a process of its own, all in one temporary folder (the app's settings, data, cache, runtime and
// temp folders included), so flows run side by side.
//
// Binaries come from the environment: ZEMBRIO_APP, ZEMBRIO_DEVBACKEND, ZEMBRIO_CORE (the stand-in),
// ZEMBRIO_REAL_CORE, ZEMBRIO_DEVVLESS and ZEMBRIO_DEVKEYS (for the real core), and ZEMBRIO_DEV_KEYS
// (the build's dev-keys folder). Each process's output goes to a file under
// logs/, so no pipe can fill up and stall a process while the test waits on something else.
class E2eStack {
public:
    // The native core the app talks to: the real one (ZEMBRIO_REAL_CORE) over a VLESS server of the
    // stack's own, or the stand-in (ZEMBRIO_CORE) whose faults a test can switch on.
    enum class Core { Real, Fake };

    struct Options {
        Core core = Core::Real;
        QStringList backendArgs;
        QStringList coreArgs; // added to the core's command line
        QStringList appArgs;
        QProcessEnvironment appEnv; // added to the app's environment
        int readyDeadlineMs = 20'000;
        // Also the AI-server stand-in (ZEMBRIO_DEVAI); the backend then reports it for every AI server.
        bool startAi = false;
        QStringList aiArgs;
        QJsonObject devConfig; // added to the app's dev-config file
        bool startApp = true;  // false: only the stand-ins, so a test can prepare them first
        // On the real core: the VLESS server in a server namespace of its own (10.233.0.1, the backend
        // reached from there through a bridge), so that what the tunnel carries crosses a veth and its
        // targets can tell the tunnel from a way around it. Otherwise it shares the stack's namespace.
        bool vlessInServerNamespace = false;
    };

    E2eStack();
    ~E2eStack();
    E2eStack(const E2eStack&) = delete;
    E2eStack& operator=(const E2eStack&) = delete;

    // Starts the stand-ins and the app and connects to the inspector. Empty text on success.
    QString start(const Options& options);
    QString start() { return start(Options()); }
    // The app alone (again, after stopApp()), keeping every store of the stack.
    QString startApp();
    void stopApp();
    void stop();
    // Kills the core as a crash would (its sockets left behind); startCore() starts a fresh one on the
    // same channels, with no tunnel.
    void killCore();
    QString startCore();
    // Sends `_control` with `args` to the core on its vpn channel and waits for the answer. Empty text
    // on success.
    QString controlCore(const QCborMap& args) const;

    // On the real core the stack runs in a client network namespace of its own (the calling thread
    // too, while the stack lives, so the sockets a test makes are there as well) with the tunnel
    // helper, as the system service would run it; null without the rights to make namespaces (then no
    // helper: switching the VPN on says the service is not installed).
    NetnsPair* netns() const { return m_net.get(); }
    qint64 helperPid() const { return m_helper.process ? m_helper.process->processId() : 0; }
    QString helperLog() const;

    // The VLESS server and identities of a stack on the real core; null on the stand-in.
    VlessWorld* vless() const { return m_vless.get(); }

    InspectorClient& inspector() { return m_inspector; }
    quint16 inspectorPort() const { return m_inspectorPort; }
    bool appRunning() const;

    QString folder() const { return m_dir.path(); }
    QString backendUrl() const { return m_backendUrl; }
    QString channelPrefix() const { return m_prefix; }
    // Where the AI stand-in's IRC server listens ("127.0.0.N", port); empty without one.
    QString aiAddress() const { return m_aiAddress; }
    int aiPort() const { return m_aiPort; }
    QString devConfigPath() const;
    // The environment the app runs in: what another start of it in this stack needs.
    QProcessEnvironment appEnvironment() const;
    // The last lines each process wrote, for a failure message.
    QString diagnostics() const;

private:
    struct Proc {
        QString name;
        std::unique_ptr<QProcess> process;
    };
    QString launch(Proc& proc, const QString& program, const QStringList& args,
                   const QProcessEnvironment& env);
    // Waits for a line starting with `prefix` in one of the process's output files; returns it.
    QString waitForLine(const Proc& proc, const QString& prefix, int deadlineMs, QString* error) const;
    QString logPath(const QString& name, const char* stream) const;
    // The app's assets for the real core: the dev keys with a server-group list naming the stack's
    // VLESS server. Empty text on success.
    QString writeVlessAssets();
    QString helperSocket() const;
    QString startHelper();
    QProcessEnvironment isolatedEnvironment() const;
    void terminate(Proc& proc);

    QTemporaryDir m_dir;
    std::unique_ptr<NetnsPair> m_net;
    std::unique_ptr<NetnsPair::Enter> m_inClient;
    std::unique_ptr<LoopbackBridge> m_backendBridge;
    Proc m_helper{QStringLiteral("tunneld"), nullptr};
    Options m_options;
    std::unique_ptr<VlessWorld> m_vless;
    Proc m_ai{QStringLiteral("ai"), nullptr};
    Proc m_backend{QStringLiteral("backend"), nullptr};
    Proc m_core{QStringLiteral("core"), nullptr};
    Proc m_app{QStringLiteral("app"), nullptr};
    QString m_backendUrl;
    QString m_aiAddress;
    int m_aiPort = 0;
    QString m_prefix;
    quint16 m_inspectorPort = 0;
    InspectorClient m_inspector;
};

// What a failed test leaves in the log: the pages the app shows, and the stack's own diagnostics.
inline QString failureReport(E2eStack& stack)
{
    const QString pages = stack.appRunning() ? stack.inspector().pages().join(QLatin1Char(','))
                                             : QStringLiteral("(the app is not running)");
    return QStringLiteral("pages: %1\n%2").arg(pages, stack.diagnostics());
}

// The end of every end-to-end test: the report when it failed, then the stack stops.
inline void reportAndStop(std::unique_ptr<E2eStack>& stack)
{
    if (QTest::currentTestFailed() && stack)
        qWarning("%s", qPrintable(failureReport(*stack)));
    stack.reset();
}
