#pragma once

#include "engine_config.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QTimer>

// Why a tunnel does not carry, in the words the client understands.
struct EngineFailure {
    static inline const QString tlsError = QStringLiteral("tls_error");
    static inline const QString credentialRefused = QStringLiteral("credential_refused");
    static inline const QString serverUnreachable = QStringLiteral("server_unreachable");

    QString code; // empty: no failure known
    QString message;

    bool isEmpty() const { return code.isEmpty(); }
    // How much a failure tells the user: a refused identity or a certificate problem says more than
    // a server that did not answer, which is also what every other failure looks like.
    int weight() const;
};

// One run of the engine (Debian's v2ray) as a child process: its configuration goes in on standard
// input, its log is read line by line (copied to ours above the info level, identities removed) and
// scanned for the failures it reports. It is ready once it says it started, its HTTP socket accepts
// connections and its API port is held by it alone.
class EngineProcess : public QObject {
    Q_OBJECT
public:
    static constexpr int readyTimeoutMs = 10'000;

    EngineProcess(const QString& program, QObject* parent = nullptr);
    ~EngineProcess() override;

    void start(const EngineRun& run);
    // Ends the child (SIGTERM, then SIGKILL) without emitting exited().
    void stop();
    bool isReady() const { return m_ready; }
    qint64 pid() const;
    // The most telling failure the log reported since `sinceMs` (of elapsedMs()).
    EngineFailure failureSince(qint64 sinceMs) const;
    qint64 elapsedMs() const { return m_clock.elapsed(); }

    // Who listens on a loopback TCP port: nobody (yet), only the process `pid`, or someone else too
    // (SO_REUSEPORT lets a stray process share the port and take part of its connections).
    enum class ListenerCheck { None, OnlyOurs, Shared };
    static ListenerCheck checkListeners(quint16 port, qint64 pid);
    // The effective capabilities of process `pid` (a mask of 1 << CAP_...); 0 when unreadable.
    static quint64 effectiveCapabilities(qint64 pid);

Q_SIGNALS:
    void ready();
    // The child ended or never got ready; `why` is for the log.
    void exited(const QString& why);

private:
    void onOutput();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void checkReady();
    void fail(const QString& why);

    struct Seen {
        qint64 atMs;
        EngineFailure failure;
    };

    QString m_program;
    QProcess m_process;
    EngineRun m_run;
    QByteArray m_partialLine;
    QElapsedTimer m_clock;
    QTimer m_readyPoll;
    bool m_startedLine = false;
    bool m_ready = false;
    bool m_stopping = false;
    QList<Seen> m_failures;
};

// Reads one line of the engine's log: the failure it reports, if any.
EngineFailure classifyEngineLine(const QString& line);
