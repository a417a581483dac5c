// The figures a user feels, measured on the shipped program: the real `zembrio` binary, started from
// outside as a user starts it, against the dev stack it runs in (scripts/dev-stack), beside a lean
// empty Qt Quick window (bench-lean-window) started the same way in the same run.
//
// - Start-up: the client and the lean window print a stamp when their first frame is on screen, and
//   the client another when its first page (the introduction for a new user, the start-up check for a
//   signed-in one) is; both carry the monotonic clock and the resident memory of that moment. Times
//   run from the moment this driver starts the process.
// - Home: the signed-in user starts the client again, connects and opens the Metrics tab; once its
//   two-minute charts are full, resident memory comes from /proc, and idle cost from the CPU time and
//   voluntary context switches (wake-ups) of all the process's threads over several windows, on the
//   Metrics tab and then on another tab.
// - Chat: the signed-in user opens the chat from the home screen with 50,000 stored messages and with
//   none; the client stamps the first frame that shows the history. Times run from the tap.
//
// The client is a developer build of the optimised tree: the inspector is the one developer option it
// uses, and only where a user's hand is needed (signing in, tapping); its own cost is measured too.
//
//   scripts/dev-stack --build build/bench run -- build/bench/bin/bench_process [options]

#include "../tests/e2e/e2e_flows.h"
#include "services/chat_repository.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

using namespace e2e;

namespace {
const QString password = QStringLiteral("correct horse battery");
constexpr int storedMessages = 50'000;
constexpr int screenfulMessages = 60;
constexpr int stampDeadlineMs = 30'000;

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString spread(const QList<double>& values, int decimals)
{
    if (values.isEmpty())
        return QStringLiteral("no runs");
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1–%2").arg(*low, 0, 'f', decimals).arg(*high, 0, 'f', decimals);
}

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly)
               ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
               : QStringLiteral("?");
}

// What /proc tells of a process: resident memory, and CPU time and wake-ups of each of its threads.
struct ThreadUse {
    double cpuSeconds = 0;
    qint64 wakeUps = 0; // voluntary context switches: each is a sleep that ended in a wake-up
    QString name;
};

struct ProcessUse {
    QMap<QString, ThreadUse> threads;
    double at = 0;
};

qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

ProcessUse processUse(qint64 pid)
{
    ProcessUse use;
    use.at = monotonicSeconds();
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadUse& thread = use.threads[task];
        QFile comm(tasks + QLatin1Char('/') + task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            thread.name = QString::fromUtf8(comm.readAll().trimmed());
        // schedstat: nanoseconds on a CPU, nanoseconds waiting for one, time slices.
        QFile schedstat(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            thread.cpuSeconds = schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
        QFile status(tasks + QLatin1Char('/') + task + QStringLiteral("/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("voluntary_ctxt_switches:"))
                    thread.wakeUps = line.mid(24).trimmed().toLongLong();
    }
    return use;
}

// Per cent of one core and wake-ups per second between two looks. A thread that ended in between (an
// idle pool thread expires) is left out rather than counted back.
std::pair<double, double> idleCost(const ProcessUse& before, const ProcessUse& after)
{
    double cpu = 0;
    qint64 wakeUps = 0;
    for (auto it = after.threads.begin(); it != after.threads.end(); ++it) {
        const ThreadUse earlier = before.threads.value(it.key());
        cpu += it->cpuSeconds - earlier.cpuSeconds;
        wakeUps += it->wakeUps - earlier.wakeUps;
    }
    const double wall = after.at - before.at;
    return {100.0 * cpu / wall, double(wakeUps) / wall};
}

// Which threads woke, per second, the busiest first: "main 1.0, QDBusConnection 0.1".
QString wakeUpsByThread(const ProcessUse& before, const ProcessUse& after)
{
    QList<std::pair<double, QString>> rows;
    for (auto it = after.threads.begin(); it != after.threads.end(); ++it) {
        const qint64 woke = it->wakeUps - before.threads.value(it.key()).wakeUps;
        if (woke > 0)
            rows.append({double(woke) / (after.at - before.at), it->name});
    }
    std::sort(rows.begin(), rows.end(), std::greater<>());
    QStringList parts;
    for (const auto& [perSecond, name] : rows)
        parts << QStringLiteral("%1 %2").arg(name).arg(perSecond, 0, 'f', 2);
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

struct Stamp {
    double at = 0; // monotonic seconds
    double kib = 0;
    double cpuMs = 0; // processor time of the whole process until then
};

// One started process (the client or the lean window); its stamps read from its stderr as they come.
class Launched {
public:
    ~Launched() { stop(); }

    bool start(const QString& program, const QStringList& args, const QProcessEnvironment& env)
    {
        m_process.setProcessEnvironment(env);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.setStandardOutputFile(QProcess::nullDevice());
        QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { readLines(); });
        m_startedAt = monotonicSeconds();
        m_process.start(program, args);
        return m_process.waitForStarted(10'000);
    }

    double startedAt() const { return m_startedAt; }
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }

    // The stamp `name`, waited for; empty when the process ended or the deadline passed first.
    std::optional<Stamp> stamp(const QString& name, int deadlineMs = stampDeadlineMs)
    {
        readUntil([&] { return m_stamps.contains(name); }, deadlineMs);
        if (!m_stamps.contains(name))
            return std::nullopt;
        return m_stamps.value(name);
    }

    // The inspector's port from its first line; 0 when it never came.
    quint16 inspectorPort(int deadlineMs = startDeadlineMs)
    {
        readUntil([&] { return m_inspectorPort != 0; }, deadlineMs);
        return m_inspectorPort;
    }

    // Ends the process as the desktop does at log-out.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10'000)) {
            m_process.kill();
            m_process.waitForFinished(5'000);
        }
    }

    QString lastLines() const { return m_lastLines.join(QLatin1Char('\n')); }

private:
    // Reads the process's output until `done` holds, the process ends or `deadlineMs` pass.
    void readUntil(const std::function<bool()>& done, int deadlineMs)
    {
        const double deadline = monotonicSeconds() + deadlineMs / 1000.0;
        while (!done() && running() && monotonicSeconds() < deadline)
            m_process.waitForReadyRead(50); // stderr is read through its signal meanwhile
        readLines();
    }

    void readLines()
    {
        m_buffer += m_process.readAllStandardError();
        qsizetype end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            if (line.startsWith("zembrio-stamp ")) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() >= 4) // older builds print no processor time
                    m_stamps.insert(
                        QString::fromLatin1(parts[1]),
                        Stamp{parts[2].toDouble(), parts[3].toDouble(), parts.value(4).toDouble()});
            } else if (line.startsWith("inspector listening on ")) {
                m_inspectorPort = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
            }
            m_lastLines << QString::fromUtf8(line);
            if (m_lastLines.size() > 30)
                m_lastLines.removeFirst();
        }
    }

    QProcess m_process;
    double m_startedAt = 0;
    QByteArray m_buffer;
    QMap<QString, Stamp> m_stamps;
    quint16 m_inspectorPort = 0;
    QStringList m_lastLines;
};

struct Options {
    int startRuns = 7;
    int fillSeconds = 125;
    int windows = 3;
    int metricsWindowSeconds = 60;
    int otherWindowSeconds = 30;
    int chatRuns = 5;
    QStringList parts;
    QString app;         // another build of the client instead of the stack's (a saved one)
    QStringList compare; // more builds whose start-up is measured in the same rounds
    QString screenshot;  // where to keep a picture of the Metrics tab once its charts are full
};

// The stack's client and what it needs, and the figures gathered.
class Bench {
public:
    explicit Bench(Options options)
        : m_options(std::move(options))
        , m_app(m_options.app.isEmpty() ? qEnvironmentVariable("ZEMBRIO_APP") : m_options.app)
        , m_lean(QCoreApplication::applicationDirPath() + QStringLiteral("/bench-lean-window"))
        , m_devConfig(qEnvironmentVariable("ZEMBRIO_DEV_CONFIG"))
        , m_backend(qEnvironmentVariable("ZEMBRIO_BACKEND_URL"))
    {
        m_clients = QStringList{m_app} + m_options.compare;
        m_start.resize(m_clients.size());
    }

    int run();

private:
    QProcessEnvironment environment(const QString& home = {}) const;
    QStringList appArgs(bool inspector) const;
    bool signUp();
    bool measureStart();
    bool measureHome();
    bool measureChat();
    bool startSignedIn(Launched& app, InspectorClient& inspector);
    bool reachConnectedHome(InspectorClient& inspector);
    void report();
    bool fail(const QString& what, const Launched* app = nullptr);

    Options m_options;
    QString m_app;
    QString m_lean;
    QString m_devConfig;
    BackendClient m_backend;
    QString m_token;

    // Start-up, per run.
    struct StartSample {
        double frameMs = 0;
        double frameKiB = 0;
        double pageMs = 0;
        double frameCpuMs = 0;
        double pageCpuMs = 0;
    };
    struct StartFigures {
        QList<double> frameMs, frameKiB, introPageMs, lockPageMs, frameCpuMs, introPageCpuMs;
    };
    bool startOnce(const QString& program, bool inspector, bool newUser, StartSample* sample);
    bool measureLean();
    // The client measured, then those it is compared with (start-up only); figures in the same order.
    QStringList m_clients;
    QList<StartFigures> m_start;
    QList<double> m_leanFrameMs, m_leanFrameKiB, m_leanFrameCpuMs, m_inspectorFrameMs, m_inspectorFrameKiB;
    // Home: resident memory at each look, idle cost per window.
    QList<double> m_homeKiB, m_metricsCpu, m_metricsWakeUps, m_otherCpu, m_otherWakeUps, m_leanIdleCpu,
        m_leanIdleWakeUps;
    double m_logBytesPerHour = -1;
    QString m_lastWakeUps, m_metricsThreads, m_otherThreads; // wake-ups by thread in the last window
    // Chat, per run: from the tap to the first frame with the history.
    // Per kind of store: the long history, none, a screenful.
    QList<double> m_chatMs[3], m_chatKiB[3];
    QString m_loadBefore;
};

QProcessEnvironment Bench::environment(const QString& home) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEMBRIO_FRAME_STAMPS"), QStringLiteral("1"));
    // A user's settings, data and cache elsewhere: a user who never ran the program. The stack's
    // runtime and temporary folders stay (the core's channels live there).
    if (!home.isEmpty())
        for (const char* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QString path = home + QLatin1Char('/') + QLatin1String(folder);
            QDir().mkpath(path);
            env.insert(QLatin1String(folder), path);
        }
    return env;
}

QStringList Bench::appArgs(bool inspector) const
{
    QStringList args{QStringLiteral("--dev-config"), m_devConfig};
    if (inspector)
        args << QStringLiteral("--inspector") << QStringLiteral("0");
    return args;
}

bool Bench::fail(const QString& what, const Launched* app)
{
    fprintf(stderr, "bench_process: %s\n", qPrintable(what));
    if (app)
        fprintf(stderr, "last lines of the client:\n%s\n", qPrintable(app->lastLines()));
    return false;
}

// A verified account signed in through the client from its first start, with a ready AI server, as
// the user who comes back in every later step.
bool Bench::signUp()
{
    Launched app;
    InspectorClient inspector;
    if (!app.start(m_app, appArgs(true), environment()) || !inspector.connectTo(app.inspectorPort()))
        return fail(QStringLiteral("the client did not start with its inspector"), &app);
    const QString email = uniqueEmail("bench");
    m_token = m_backend.registerVerified(email, password);
    if (m_token.isEmpty() || !reachAuthPage(inspector) || !submitSignIn(inspector, email, password) ||
        !onlyPage(inspector, QStringLiteral("VpnHomePage"), startDeadlineMs))
        return fail(QStringLiteral("signing in failed"), &app);
    if (!m_backend.createReadyAiServer(m_token))
        return fail(QStringLiteral("no AI server for the account"));
    // The session and preferences are written as the user goes; give the stores a moment to settle.
    pause(2000);
    inspector.disconnect();
    app.stop();
    return true;
}

// One start of `program` to its first page: a new user's in a fresh home, else the signed-in user's.
bool Bench::startOnce(const QString& program, bool inspector, bool newUser, StartSample* sample)
{
    QTemporaryDir home;
    Launched app;
    if (!app.start(program, appArgs(inspector), environment(newUser ? home.path() : QString())))
        return fail(QStringLiteral("the client did not start"));
    const auto frame = app.stamp(QStringLiteral("first-frame"));
    const auto page = app.stamp(QStringLiteral("first-page"));
    if (!frame || !page)
        return fail(QStringLiteral("a start drew no first page"), &app);
    *sample = {(frame->at - app.startedAt()) * 1000, frame->kib, (page->at - app.startedAt()) * 1000,
               frame->cpuMs, page->cpuMs};
    // A signed-in start goes on to check the session: let it end before the next start, as a user would.
    if (!newUser)
        pause(1000);
    return true;
}

// One start of the lean window to its first frame.
bool Bench::measureLean()
{
    QTemporaryDir home;
    Launched lean;
    if (!lean.start(m_lean, {}, environment(home.path())))
        return fail(QStringLiteral("the lean window did not start"));
    const auto frame = lean.stamp(QStringLiteral("first-frame"));
    if (!frame)
        return fail(QStringLiteral("the lean window drew no frame"), &lean);
    m_leanFrameMs << (frame->at - lean.startedAt()) * 1000;
    m_leanFrameKiB << frame->kib;
    m_leanFrameCpuMs << frame->cpuMs;
    return true;
}

bool Bench::measureStart()
{
    // Each kind once per round, so a busy moment of the machine weighs on every figure alike.
    for (int round = 0; round < m_options.startRuns; ++round) {
        if (!measureLean())
            return false;
        StartSample sample;
        for (int i = 0; i < m_clients.size(); ++i) {
            StartFigures& figures = m_start[i];
            if (!startOnce(m_clients[i], false, true, &sample))
                return false;
            figures.frameMs << sample.frameMs;
            figures.frameKiB << sample.frameKiB;
            figures.introPageMs << sample.pageMs;
            figures.frameCpuMs << sample.frameCpuMs;
            figures.introPageCpuMs << sample.pageCpuMs;
            if (!startOnce(m_clients[i], false, false, &sample))
                return false;
            figures.lockPageMs << sample.pageMs;
        }
        if (!startOnce(m_app, true, true, &sample))
            return false;
        m_inspectorFrameMs << sample.frameMs;
        m_inspectorFrameKiB << sample.frameKiB;
    }
    return true;
}

bool Bench::startSignedIn(Launched& app, InspectorClient& inspector)
{
    if (!app.start(m_app, appArgs(true), environment()) || !inspector.connectTo(app.inspectorPort()))
        return fail(QStringLiteral("the client did not start with its inspector"), &app);
    if (!onlyPage(inspector, QStringLiteral("VpnHomePage"), startDeadlineMs))
        return fail(QStringLiteral("the signed-in start did not reach home"), &app);
    return reachConnectedHome(inspector) || fail(QStringLiteral("the tunnel did not connect"), &app);
}

// Connected: the tab bar shows only then. The tunnel may still be up from the previous start.
bool Bench::reachConnectedHome(InspectorClient& inspector)
{
    const QString tabs = QStringLiteral("home_ai_tab");
    if (InspectorClient::waitFor([&] { return inspector.isVisible(tabs); }, 3000))
        return true;
    return ok(inspector.click(QStringLiteral("home_connect_button"))) &&
           InspectorClient::waitFor([&] { return inspector.isVisible(tabs); }, 30'000);
}

bool Bench::measureHome()
{
    // The reference of the memory figure, when the start-up part did not measure it.
    for (int i = 0; m_leanFrameKiB.size() < 3 && i < 3; ++i)
        if (!measureLean())
            return false;
    Launched app;
    InspectorClient inspector;
    if (!startSignedIn(app, inspector))
        return false;
    if (!openHomeTab(inspector, QStringLiteral("home_metrics_tab"), QStringLiteral("home_stats_section")))
        return fail(QStringLiteral("the Metrics tab did not open"), &app);
    fprintf(stderr, "bench_process: home, Metrics tab open; %d s for its charts to fill\n",
            m_options.fillSeconds);
    pause(m_options.fillSeconds * 1000);
    m_homeKiB << double(residentKiB(app.pid()));
    if (!m_options.screenshot.isEmpty())
        inspector.request({{QStringLiteral("cmd"), QStringLiteral("screenshot")},
                           {QStringLiteral("path"), QFileInfo(m_options.screenshot).absoluteFilePath()}});

    const QString logs =
        environment().value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/Zembrio/Zembrio/logs");
    auto logBytes = [&] {
        qint64 total = 0;
        for (const QFileInfo& file : QDir(logs).entryInfoList(QDir::Files))
            total += file.size();
        return total;
    };
    const qint64 logBefore = logBytes();
    const double logFrom = monotonicSeconds();
    // Nothing else is asked of the client during a window: the inspector's connection stays idle.
    auto window = [&](int seconds, QList<double>& cpu, QList<double>& wakeUps) {
        const ProcessUse before = processUse(app.pid());
        pause(seconds * 1000);
        const ProcessUse after = processUse(app.pid());
        m_lastWakeUps = wakeUpsByThread(before, after);
        const auto [percent, perSecond] = idleCost(before, after);
        cpu << percent;
        wakeUps << perSecond;
        m_homeKiB << double(residentKiB(app.pid()));
    };
    for (int i = 0; i < m_options.windows; ++i)
        window(m_options.metricsWindowSeconds, m_metricsCpu, m_metricsWakeUps);
    m_metricsThreads = m_lastWakeUps;

    if (!openHomeTab(inspector, QStringLiteral("home_settings_tab"), QStringLiteral("home_settings_section")))
        return fail(QStringLiteral("the settings tab did not open"), &app);
    pause(2000); // the Metrics tab's fade ends
    // The floor beside the first window: the lean window, idle for as long.
    QTemporaryDir leanHome;
    Launched lean;
    const bool leanUp = lean.start(m_lean, {}, environment(leanHome.path())) &&
                        lean.stamp(QStringLiteral("first-frame")).has_value();
    for (int i = 0; i < m_options.windows; ++i) {
        const ProcessUse leanBefore = leanUp ? processUse(lean.pid()) : ProcessUse{};
        window(m_options.otherWindowSeconds, m_otherCpu, m_otherWakeUps);
        if (leanUp && i == 0) {
            const auto [percent, perSecond] = idleCost(leanBefore, processUse(lean.pid()));
            m_leanIdleCpu << percent;
            m_leanIdleWakeUps << perSecond;
            lean.stop();
        }
    }
    m_otherThreads = m_lastWakeUps;
    m_logBytesPerHour = double(logBytes() - logBefore) * 3600.0 / (monotonicSeconds() - logFrom);
    inspector.disconnect();
    app.stop();
    return true;
}

// A store of `count` messages, the agent's and the user's in turn, the agent's in Markdown.
bool fillStore(const QString& path, int count)
{
    {
        ChatRepository repository(path);
        auto init = repository.init();
        Q_UNUSED(init); // runs to its end at once: the store does not wait
        if (!repository.isOpen())
            return false;
        auto close = repository.close();
        Q_UNUSED(close);
    }
    const QString connection = QStringLiteral("fill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            return false;
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO messages (id, sender, text, timestamp, is_me, channel) "
                                      "VALUES (?, ?, ?, ?, ?, ?)"));
        const qint64 start = QDateTime::currentMSecsSinceEpoch() - qint64(count) * 300'000;
        for (int i = 0; i < count; ++i) {
            const bool mine = i % 2 == 0;
            const qint64 at = start + qint64(i) * 300'000;
            insert.addBindValue(QStringLiteral("%1_%2").arg(at).arg(mine ? QStringLiteral("me")
                                                                         : QStringLiteral("openclaw")));
            insert.addBindValue(mine ? QStringLiteral("bench") : QStringLiteral("openclaw"));
            insert.addBindValue(
                mine ? QStringLiteral("Question number %1?").arg(i)
                     : QStringLiteral("## Answer %1\n\nSome **bold** text, a list:\n- one\n- two\n\n`code`")
                           .arg(i));
            insert.addBindValue(at);
            insert.addBindValue(mine ? 1 : 0);
            insert.addBindValue(QStringLiteral("#openclaw"));
            if (!insert.exec())
                return false;
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return true;
}

bool Bench::measureChat()
{
    // None stored, a screenful (what the first frame shows either way) and the long history: the
    // screenful tells the cost of the bubbles themselves apart from the length of the history.
    const QString store = ChatRepository::defaultPath();
    QTemporaryDir stores;
    const QList<int> counts{storedMessages, 0, screenfulMessages};
    QStringList files;
    for (const int count : counts) {
        files << stores.filePath(QStringLiteral("%1.db").arg(count));
        if (!fillStore(files.last(), count))
            return fail(QStringLiteral("the chat stores could not be made"));
    }
    for (int round = 0; round < m_options.chatRuns; ++round)
        for (int kind = 0; kind < counts.size(); ++kind) {
            for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(store + suffix);
            QDir().mkpath(QFileInfo(store).path());
            if (!QFile::copy(files[kind], store))
                return fail(QStringLiteral("cannot put the chat store in place"));
            Launched app;
            InspectorClient inspector;
            if (!startSignedIn(app, inspector))
                return false;
            if (!openHomeTab(inspector, QStringLiteral("home_ai_tab"), QStringLiteral("ai_assistant_tile")))
                return fail(QStringLiteral("the AI tab did not open"), &app);
            pause(1500); // the tab's fade and the AI card's first reads end before the tap
            const double tapped = monotonicSeconds();
            if (!ok(inspector.click(QStringLiteral("ai_assistant_tile"))))
                return fail(QStringLiteral("the AI tile could not be tapped"), &app);
            const auto shown = app.stamp(QStringLiteral("chat-history"));
            if (!shown)
                return fail(QStringLiteral("the chat showed no history"), &app);
            m_chatMs[kind] << (shown->at - tapped) * 1000;
            m_chatKiB[kind] << shown->kib;
            inspector.disconnect();
            app.stop();
        }
    return true;
}

QList<double> inMiB(QList<double> kib)
{
    for (double& value : kib)
        value /= 1024;
    return kib;
}

void printRatio(const char* what, double app, double lean, const char* unit, double goal,
                const QString& detail = {})
{
    const double ratio = lean > 0 ? app / lean : 0;
    printf("%-62s %6.2f  goal <= %.2f  %s   (%.1f vs %.1f %s%s)\n", what, ratio, goal,
           ratio > 0 && ratio <= goal ? "PASS" : "MISS", app, lean, unit, qPrintable(detail));
}

void Bench::report()
{
    const double leanMs = median(m_leanFrameMs);
    const double leanMiB = median(m_leanFrameKiB) / 1024;
    printf("\nThe shipped client against a lean empty Qt Quick window, platform %s; load average %s before, "
           "%s after\n",
           qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("(default)"))),
           qPrintable(m_loadBefore), qPrintable(loadAverage()));
    if (!m_start[0].frameMs.isEmpty()) {
        printf("start-up, medians of %lld runs each (spread in brackets):\n",
               qlonglong(m_start[0].frameMs.size()));
        for (int i = 0; i < m_clients.size(); ++i) {
            const StartFigures& f = m_start[i];
            if (m_clients.size() > 1)
                printf(" %s\n", qPrintable(m_clients[i]));
            printRatio(
                "  first frame / lean window's first frame", median(f.frameMs), leanMs, "ms", 1.20,
                QStringLiteral("; app %1, lean %2").arg(spread(f.frameMs, 0), spread(m_leanFrameMs, 0)));
            printRatio("  first page taking input (new user: introduction) / lean", median(f.introPageMs),
                       leanMs, "ms", 1.35, QStringLiteral("; app %1").arg(spread(f.introPageMs, 0)));
            printRatio("  first page taking input (signed in: start-up check) / lean", median(f.lockPageMs),
                       leanMs, "ms", 1.35, QStringLiteral("; app %1").arg(spread(f.lockPageMs, 0)));
            printRatio("  resident memory at the first frame / lean", median(f.frameKiB) / 1024, leanMiB,
                       "MiB", 1.20);
            // Wall time on a shared machine stretches with the others' load; processor time much less.
            const double leanCpu = median(m_leanFrameCpuMs);
            if (leanCpu > 0 && median(f.frameCpuMs) > 0)
                printf("    processor time (all threads) to the first frame %.2f x the lean window's, to the "
                       "introduction %.2f x (%.1f, %.1f vs %.1f ms)\n",
                       median(f.frameCpuMs) / leanCpu, median(f.introPageCpuMs) / leanCpu,
                       median(f.frameCpuMs), median(f.introPageCpuMs), leanCpu);
        }
        printf("  the inspector (the developer option left on for driving): first frame %+.1f ms, memory "
               "%+.1f MiB\n",
               median(m_inspectorFrameMs) - median(m_start[0].frameMs),
               (median(m_inspectorFrameKiB) - median(m_start[0].frameKiB)) / 1024);
    }
    if (!m_homeKiB.isEmpty()) {
        printf("home, signed in, connected, charts full (inspector on, idle):\n");
        printRatio("  resident memory on the Metrics tab / lean first frame", median(m_homeKiB) / 1024,
                   leanMiB, "MiB", 1.40,
                   QStringLiteral("; %1 MiB over the windows").arg(spread(inMiB(m_homeKiB), 1)));
        const double metrics = median(m_metricsCpu);
        printf("  idle CPU, Metrics tab: %.3f %% of one core (median of %lld x %d s; %s)  goal <= 0.25 %%  "
               "%s; %.1f wake-ups/s\n",
               metrics, qlonglong(m_metricsCpu.size()), m_options.metricsWindowSeconds,
               qPrintable(spread(m_metricsCpu, 3)), metrics <= 0.25 ? "PASS" : "MISS",
               median(m_metricsWakeUps));
        const double wakeUps = median(m_otherWakeUps);
        printf("  idle, another tab: %.2f wake-ups/s (median of %lld x %d s; %s)  goal: none periodic, <= "
               "0.2/s  "
               "%s; %.3f %% of one core\n",
               wakeUps, qlonglong(m_otherWakeUps.size()), m_options.otherWindowSeconds,
               qPrintable(spread(m_otherWakeUps, 2)), wakeUps <= 0.2 ? "PASS" : "MISS", median(m_otherCpu));
        printf("    wake-ups by thread, per second (last window): Metrics tab: %s; another tab: %s\n",
               qPrintable(m_metricsThreads), qPrintable(m_otherThreads));
        if (!m_leanIdleCpu.isEmpty())
            printf("    beside it, the lean window idle: %.3f %% of one core, %.2f wake-ups/s\n",
                   median(m_leanIdleCpu), median(m_leanIdleWakeUps));
        printf("  log written per idle hour: %.1f kB\n", m_logBytesPerHour / 1000);
    }
    if (!m_chatMs[0].isEmpty()) {
        printf("chat, from the tap to the first frame that shows the history (medians of %lld runs):\n",
               qlonglong(m_chatMs[0].size()));
        printRatio("  50,000 stored / none stored", median(m_chatMs[0]), median(m_chatMs[1]), "ms", 1.30,
                   QStringLiteral("; %1 vs %2").arg(spread(m_chatMs[0], 0), spread(m_chatMs[1], 0)));
        printf("  a screenful (%d stored) takes %.1f ms (%s): 50,000 stored / a screenful %.2f\n",
               screenfulMessages, median(m_chatMs[2]), qPrintable(spread(m_chatMs[2], 0)),
               median(m_chatMs[0]) / median(m_chatMs[2]));
        printf("  resident memory then: %.1f MiB with 50,000 stored, %.1f MiB with none, %.1f MiB with a "
               "screenful\n",
               median(m_chatKiB[0]) / 1024, median(m_chatKiB[1]) / 1024, median(m_chatKiB[2]) / 1024);
    }
}

int Bench::run()
{
    for (const QString& binary : m_clients + QStringList{m_lean})
        if (!QFileInfo(binary).isExecutable())
            return fail(QStringLiteral("no program at \"%1\" (run inside scripts/dev-stack)").arg(binary)), 2;
    m_loadBefore = loadAverage();
    const auto wanted = [&](const char* part) {
        return m_options.parts.isEmpty() || m_options.parts.contains(QLatin1String(part));
    };
    bool done = signUp();
    if (done && wanted("start"))
        done = measureStart();
    if (done && wanted("home"))
        done = measureHome();
    if (done && wanted("chat"))
        done = measureChat();
    report();
    return done ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication core(argc, argv);
    // The client's own names: the chat store is put where the client looks for it.
    QCoreApplication::setOrganizationName(QStringLiteral("Zembrio"));
    QCoreApplication::setApplicationName(QStringLiteral("Zembrio"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Start-up runs of each kind."),
                                  QStringLiteral("n"), QStringLiteral("7"));
    const QCommandLineOption fill(QStringLiteral("fill"), QStringLiteral("Seconds for the charts to fill."),
                                  QStringLiteral("s"), QStringLiteral("125"));
    const QCommandLineOption windows(QStringLiteral("windows"), QStringLiteral("Idle windows per tab."),
                                     QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption metricsWindow(QStringLiteral("metrics-window"),
                                           QStringLiteral("Seconds of one idle window on the Metrics tab."),
                                           QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption otherWindow(QStringLiteral("other-window"),
                                         QStringLiteral("Seconds of one idle window on another tab."),
                                         QStringLiteral("s"), QStringLiteral("30"));
    const QCommandLineOption chatRuns(QStringLiteral("chat-runs"),
                                      QStringLiteral("Chat openings of each kind."), QStringLiteral("n"),
                                      QStringLiteral("5"));
    const QCommandLineOption only(QStringLiteral("only"),
                                  QStringLiteral("Comma-separated parts: start, home, chat (default all)."),
                                  QStringLiteral("parts"));
    const QCommandLineOption app(
        QStringLiteral("app"), QStringLiteral("The client to measure (default: the stack's, $ZEMBRIO_APP)."),
        QStringLiteral("path"));
    const QCommandLineOption compare(
        QStringLiteral("compare"),
        QStringLiteral("Another build of the client whose start-up is measured in "
                       "the same rounds (repeatable)."),
        QStringLiteral("path"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("A PNG of the Metrics tab once its charts are full."),
                                        QStringLiteral("path"));
    parser.addOptions(
        {runs, fill, windows, metricsWindow, otherWindow, chatRuns, only, app, compare, screenshot});
    parser.process(core);
    Options options;
    options.startRuns = std::max(1, parser.value(runs).toInt());
    options.fillSeconds = std::max(0, parser.value(fill).toInt());
    options.windows = std::max(1, parser.value(windows).toInt());
    options.metricsWindowSeconds = std::max(1, parser.value(metricsWindow).toInt());
    options.otherWindowSeconds = std::max(1, parser.value(otherWindow).toInt());
    options.chatRuns = std::max(1, parser.value(chatRuns).toInt());
    options.app = parser.value(app);
    options.compare = parser.values(compare);
    options.screenshot = parser.value(screenshot);
    if (parser.isSet(only))
        options.parts = parser.value(only).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return Bench(options).run();
}
