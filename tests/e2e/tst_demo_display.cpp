// The demo as a new user starts it (`make demo`'s command line: scripts/demo BUILD_DIR) on a real X
// server: the window comes up, its first page takes the screen, and closing the window ends the demo
// cleanly. Runs under scripts/with-xvfb only (label display).

#include "inspector_client.h"
#include "netns_pair.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <optional>
#include <sys/prctl.h>
#endif

namespace {
constexpr int startDeadlineMs = 60'000;

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

class TestDemoDisplay : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QProcess demo;

    QString output() const { return readAll(dir.filePath(QStringLiteral("demo.out"))); }

    quint16 waitForInspectorPort()
    {
        static const QRegularExpression line(QStringLiteral("inspector listening on 127\\.0\\.0\\.1:(\\d+)"));
        quint16 port = 0;
        InspectorClient::waitFor(
            [&] {
                if (const auto match = line.match(output()); match.hasMatch())
                    port = quint16(match.captured(1).toUInt());
                return port != 0 || demo.state() == QProcess::NotRunning;
            },
            startDeadlineMs);
        return port;
    }

private Q_SLOTS:
    void cleanup()
    {
        if (demo.state() != QProcess::NotRunning) {
            demo.terminate();
            if (!demo.waitForFinished(15'000))
                demo.kill();
            demo.waitForFinished(5'000);
        }
    }

    void startsToFirstPageAndQuitsCleanly()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs on an X server: scripts/with-xvfb");
        QVERIFY(dir.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), dir.path()); // the demo's stack folder goes here
        demo.setProcessEnvironment(env);
        demo.setStandardInputFile(QProcess::nullDevice());
        demo.setStandardOutputFile(dir.filePath(QStringLiteral("demo.out")));
        demo.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_LINUX
        demo.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
        demo.start(
            qEnvironmentVariable("ZEMBRIO_SOURCE_DIR") + QStringLiteral("/scripts/demo"),
            {qEnvironmentVariable("ZEMBRIO_BUILD_DIR"), QStringLiteral("--inspector"), QStringLiteral("0")});
        QVERIFY2(demo.waitForStarted(10'000), qPrintable(demo.errorString()));

        const quint16 port = waitForInspectorPort();
        QVERIFY2(port != 0, qPrintable(output()));
        InspectorClient app;
        {
            // As root the demo runs in a network namespace of its own (with the tunnel helper): its
            // inspector listens there, so the connection is made from there.
            static const QRegularExpression inNamespace(QStringLiteral("network namespace (\\S+) with"));
            const auto match = inNamespace.match(output());
            std::optional<NetnsPair::Enter> there;
            if (match.hasMatch())
                there.emplace(match.captured(1));
            QVERIFY2(!there || there->ok(), qPrintable(output()));
            QVERIFY2(app.connectTo(port), qPrintable(output()));
        }

        // A fresh user's first page is the introduction (the verification screen on later starts).
        const bool reached = InspectorClient::waitFor(
            [&] {
                const QString top = app.topPage();
                return top == QLatin1String("IntroPage") || top == QLatin1String("LockScreen") ||
                       demo.state() == QProcess::NotRunning;
            },
            startDeadlineMs);
        QVERIFY2(reached && demo.state() == QProcess::Running, qPrintable(output()));
        // Frames keep coming on a real display after the first one: the window still draws and
        // answers after several of them.
        const QString shot = dir.filePath(QStringLiteral("first-page.png"));
        for (int i = 0; i < 3; ++i) {
            const QJsonObject reply = app.request(
                {{QStringLiteral("cmd"), QStringLiteral("screenshot")}, {QStringLiteral("path"), shot}});
            QVERIFY2(reply.value(QStringLiteral("ok")).toBool(), qPrintable(output()));
        }
        QVERIFY2(demo.state() == QProcess::Running, qPrintable(output()));

        app.request({{QStringLiteral("cmd"), QStringLiteral("window")}, {QStringLiteral("close"), true}});
        QVERIFY2(demo.waitForFinished(30'000), qPrintable(output()));
        QCOMPARE(demo.exitStatus(), QProcess::NormalExit);
        QVERIFY2(demo.exitCode() == 0, qPrintable(output()));
        QVERIFY2(!output().contains(QLatin1String("Segmentation fault")), qPrintable(output()));
    }
};

QTEST_GUILESS_MAIN(TestDemoDisplay)
#include "tst_demo_display.moc"
