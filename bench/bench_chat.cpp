// The chat with a long history: opening the chat screen with 50,000 stored messages against an empty
// history, to its first frame and in resident memory (goals: at most 1.3x the time, at most +20 MiB),
// each in a fresh process. A third store of 60 messages (more than a screenful) shows what the visible
// bubbles themselves cost, apart from the length of the history. Then the framing of a 1 MiB text
// into PRIVMSG payloads and back (MB/s).
//
//   bench_chat [runs]

#include "base/clock.h"
#include "bench_support.h"
#include "platform/native_channel.h"
#include "services/api_clients.h"
#include "services/chat_repository.h"
#include "services/irc_framing.h"

#include <algorithm>
#include <cstdio>
#include <QCborMap>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZembrioPlugin)

namespace {
// The long history: main fills the full store with this many messages.
constexpr int storedMessages = 50'000;

// The backend says the AI server is ready at a loopback port where nothing listens, so the screen
// shows its history and then "Disconnected" without any network wait.
class ReadyBackend final : public NativeChannel {
public:
    // Gives the same reply whatever the method or argument: a two-byte prefix, then the JSON
    // status body.
    QCoro::Task<QCborValue> call(const QString&, const QCborValue&) override
    {
        const QByteArray body =
            R"({"status":"ready","irc":{"host":"127.0.0.1","port":1,"nickname":"bench"}})";
        co_return QCborValue(QByteArray("\x00\xc8", 2) + body);
    }
};

// Called in both parent and child before their application objects are constructed, so both run
// under the same names.
void setNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("ZembrioBench"));
    QCoreApplication::setApplicationName(QStringLiteral("ZembrioBench"));
}

int runChild(int argc, char** argv)
{
    setNames();
    QGuiApplication gui(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    NativeApiClient::setSharedChannel(std::make_shared<ReadyBackend>());
    QQmlApplicationEngine engine;
    // A bare window comes first, so its first frame can start the clock. Window creation then
    // stays outside the measured part.
    engine.loadData("import QtQuick\nimport QtQuick.Controls\nApplicationWindow { visible: true; "
                    "width: 440; height: 860; color: \"#0A0E1A\" }");
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QElapsedTimer clock;
    // Once the empty window is up, the chat screen is opened in it; the first frame that shows it ends
    // the measurement.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            // The clock starts at the empty window's first frame. The timed span covers creating
            // the chat page up to the frame that shows it.
            clock.start();
            QQmlComponent component(
                &engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Zembrio/pages/ChatPage.qml")));
            // If creation fails, the error goes to stderr and the child exits 1 without a stdout
            // line, so the parent drops that run.
            auto* page = qobject_cast<QQuickItem*>(component.create());
            if (!page) {
                fprintf(stderr, "%s\n", qPrintable(component.errorString()));
                QCoreApplication::exit(1);
                return;
            }
            page->setParentItem(window->contentItem());
            page->setSize(window->size());
            QObject::connect(
                window, &QQuickWindow::frameSwapped, window,
                [&clock] {
                    // Milliseconds with two decimals and resident KiB, separated by a space, which
                    // is how measureOpen splits them.
                    printf("%.2f %lld\n", clock.nsecsElapsed() / 1e6, Bench::residentKiB());
                    fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::SingleShotConnection);
            window->update();
        },
        Qt::SingleShotConnection);
    return gui.exec();
}

// A store with `count` messages, the agent's and the user's in turn, some with several lines.
void fillStore(const QString& dataHome, int count)
{
    // Set in this process before defaultPath is read. It is the same variable measureOpen later
    // passes to the child for this store.
    qputenv("XDG_DATA_HOME", dataHome.toUtf8());
    const QString path = ChatRepository::defaultPath();
    {
        // The repository initializes the file in its own scope and is destroyed before the raw
        // connection below opens the same path.
        ChatRepository repo(path);
        auto init = repo.init();
        Q_UNUSED(init); // runs to its end at once: the store does not wait
    }
    // A named connection, so it does not share QSqlDatabase's default connection. It is removed at
    // the end.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(path);
    db.open();
    // All rows go into one transaction, so 50,000 inserts are committed once instead of once per
    // row.
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO messages (id, sender, text, timestamp, is_me, channel) VALUES (?, ?, ?, ?, ?, ?)"));
    // Messages are 300,000 ms (five minutes) apart and the last one falls just before now. With
    // 50,000 messages the first is about 174 days old.
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - qint64(count) * 300'000;
    for (int i = 0; i < count; ++i) {
        // Even indices are the user's questions and odd ones the agent's answers. Each id joins
        // the timestamp with a sender suffix, and timestamps all differ, so ids are unique.
        const bool mine = i % 2 == 0;
        const qint64 at = start + qint64(i) * 300'000;
        insert.addBindValue(
            QStringLiteral("%1_%2").arg(at).arg(mine ? QStringLiteral("me") : QStringLiteral("openclaw")));
        insert.addBindValue(mine ? QStringLiteral("bench") : QStringLiteral("openclaw"));
        insert.addBindValue(
            mine ? QStringLiteral("Question number %1?").arg(i)
                 : QStringLiteral("## Answer %1\n\nSome **bold** text, a list:\n- one\n- two\n\n`code`")
                       .arg(i));
        insert.addBindValue(at);
        insert.addBindValue(mine ? 1 : 0);
        insert.addBindValue(QStringLiteral("#openclaw"));
        insert.exec();
    }
    db.commit();
    db.close();
    // The handle is reset first, so no copy of the "fill" connection is alive when removeDatabase
    // runs.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

struct Sample {
    double ms;
    double kib;
};

// Runs `runs` fresh child processes against one data home and returns the medians of the samples
// that were parsed.
Sample measureOpen(const QString& dataHome, int runs)
{
    QList<double> ms, kib;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        // Info and debug logging are silenced in the child.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.info=false;*.debug=false"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        child.waitForFinished(60000);
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            fprintf(stderr, "%s\n", child.readAllStandardError().constData());
        // Only stdout is parsed. A run that printed anything other than two numbers adds no
        // sample.
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() == 2) {
            ms << parts[0].toDouble();
            kib << parts[1].toDouble();
        }
    }
    return Sample{Bench::median(ms), Bench::median(kib)};
}

// Builds a UTF-8 text of at least 1 MiB, splits it into PRIVMSG payloads five times, then feeds
// the payloads of the last split to an assembler five times while counting the characters it hands
// back.
void framing()
{
    const QString line = QStringLiteral("A line of the answer with \u00e9 and \u4e2d in it.\n");
    const qsizetype lineBytes = line.toUtf8().size();
    QString text;
    // Whole lines are added until the UTF-8 byte count reaches 1,048,576, so the text can run past
    // 1 MiB by less than one line.
    for (qsizetype bytes = 0; bytes < 1024 * 1024; bytes += lineBytes)
        text += line;
    // MB here means 10^6 bytes, so a text of just over 1 MiB prints as about 1.05 MB.
    const double megabytes = text.toUtf8().size() / 1e6;
    const QString channel = QStringLiteral("#openclaw");
    const int relay = IrcFraming::relayPrefixBytes(QStringLiteral("bench!~bench@127.0.0.1"));
    constexpr int rounds = 5;

    QElapsedTimer timer;
    QStringList payloads;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        payloads = IrcFraming::privmsgPayloadsForChannel(text, channel, relay, 1'700'000'000'000'000 + i);
    const double splitSeconds = timer.nsecsElapsed() / 1e9;

    qint64 received = 0;
    IrcMessageAssembler assembler(&Clock::system(),
                                  [&](const QString&, const QString& t) { received += t.size(); });
    timer.start();
    for (int i = 0; i < rounds; ++i)
        for (const QString& p : std::as_const(payloads))
            assembler.handlePayload(QStringLiteral("openclaw"), channel, p);
    const double joinSeconds = timer.nsecsElapsed() / 1e9;
    // Received characters are compared with the text's length times five rounds. Any difference
    // adds MISMATCH to the line.
    printf("framing of a %.2f MB text: %zd payloads; split %.1f MB/s, reassembled %.1f MB/s%s\n", megabytes,
           size_t(payloads.size()), rounds * megabytes / splitSeconds, rounds * megabytes / joinSeconds,
           received == qint64(text.size()) * rounds ? "" : " (MISMATCH)");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);

    // Without an argument, each store is measured in 5 runs.
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 5;
    setNames();
    QCoreApplication core(argc, argv);
    // Three separate homes: an empty store, one of 60 messages, and the full store. Only filling
    // the full one is timed.
    QTemporaryDir emptyHome, screenHome, fullHome;
    fillStore(emptyHome.path(), 0);
    fillStore(screenHome.path(), 60);
    QElapsedTimer fillTimer;
    fillTimer.start();
    fillStore(fullHome.path(), storedMessages);
    printf("stored %d messages in %.1f s\n", storedMessages, fillTimer.elapsed() / 1000.0);

    // Each store is opened in fresh processes. The printed ratios divide the full store's time by
    // the empty store's and by the 60-message store's.
    const Sample empty = measureOpen(emptyHome.path(), runs);
    const Sample screen = measureOpen(screenHome.path(), runs);
    const Sample full = measureOpen(fullHome.path(), runs);
    printf("chat to first frame: %d stored %.1f ms, empty %.1f ms, ratio %.2f (goal <= 1.3)\n",
           storedMessages, full.ms, empty.ms, full.ms / empty.ms);
    printf("  the same screenful from 60 stored: %.1f ms; %d stored against 60: ratio %.2f\n", screen.ms,
           storedMessages, full.ms / screen.ms);
    printf("resident memory then: %d stored %.1f MiB, empty %.1f MiB, difference %+.1f MiB (goal <= +20)\n",
           storedMessages, full.kib / 1024, empty.kib / 1024, (full.kib - empty.kib) / 1024);
    framing();
    return 0;
}
