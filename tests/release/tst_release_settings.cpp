// A release configure accepts only the deployment's services on public https:// hosts and a folder
// holding every asset file; the loopback stand-ins' addresses belong to developer builds.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Settings = QMap<QString, QString>;

namespace {
// The cmake executable comes from ZEMBRIO_CMAKE and falls back to whatever "cmake" resolves to on
// the PATH.
QString cmake()
{
    return qEnvironmentVariable("ZEMBRIO_CMAKE", QStringLiteral("cmake"));
}
QString sourceDir()
{
    // Empty when the variable is unset; initTestCase stops the run in that case.
    return qEnvironmentVariable("ZEMBRIO_SOURCE_DIR");
}

// An exitCode of -1 marks a run that timed out or did not exit normally, so it never counts as an
// accepted configure.
struct Run {
    int exitCode = -1;
    QString output;
};

Run runCmake(const QStringList& args, const QString& workDir, int deadlineMs)
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    // Merging the channels puts what cmake prints on stderr, where message() errors go, into the
    // same text the complaint checks search.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(cmake(), args);
    Run run;
    // On timeout the child is killed and reaped before the QProcess goes out of scope, and the
    // output becomes a fixed note instead of partial text.
    if (!process.waitForFinished(deadlineMs)) {
        process.kill();
        process.waitForFinished();
        run.output = QStringLiteral("cmake did not finish in time");
        return run;
    }
    // A crash can still report an exit code, so anything other than a normal exit is mapped to -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

// These are the names that assetsWith writes; the MISSING: and EMPTY: rows name one of them.
const QStringList kAssets{"server_groups.enc", "device_public_key.hex", "zembrio-ai-ca.crt"};
} // namespace

class TestReleaseSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // A folder with the asset files; `missing` left out, `empty` written empty.
    QString assetsWith(const QString& name, const QString& missing = {}, const QString& empty = {})
    {
        // Repeating a name reuses the same folder: mkpath succeeds on an existing path, and
        // WriteOnly truncates, so each file is written afresh.
        const QString folder = dir.filePath(name);
        QDir().mkpath(folder);
        for (const QString& asset : kAssets) {
            if (asset == missing)
                continue;
            QFile file(folder + QLatin1Char('/') + asset);
            // The `empty` asset is still created as a zero-byte file because open() makes it; only
            // the write is skipped.
            if (file.open(QIODevice::WriteOnly) && asset != empty)
                file.write("content");
        }
        return folder;
    }

private Q_SLOTS:
    // Every configure needs the script or the project under this directory, so the whole run stops
    // up front.
    void initTestCase() { QVERIFY2(!sourceDir().isEmpty(), "ZEMBRIO_SOURCE_DIR is not set"); }

    void settings_data()
    {
        // Each row lists only the settings it changes; settings() lays them over a baseline that
        // passes.
        QTest::addColumn<Settings>("changes");  // over a set that passes
        QTest::addColumn<QString>("complaint"); // empty: accepted

        const auto row = [](const char* name, Settings changes, const char* complaint) {
            QTest::newRow(name) << changes << QString::fromLatin1(complaint);
        };
        // With no changes the baseline itself must be accepted, which keeps the other rows
        // meaningful.
        row("public https everywhere", {}, "");
        row("IPv6 host with port and user",
            {{"ZEMBRIO_SERVER_GROUPS_MIRROR_2", "https://u@[2001:db8::7]:8443/m.enc"}}, "");
        row("plain http backend", {{"ZEMBRIO_BACKEND_BASE_URL", "http://api.example.com"}},
            "ZEMBRIO_BACKEND_BASE_URL=\"http://api.example.com\" is not an https:// URL");
        row("loopback backend", {{"ZEMBRIO_BACKEND_BASE_URL", "https://127.0.0.1:8787"}},
            "ZEMBRIO_BACKEND_BASE_URL=\"https://127.0.0.1:8787\" points at this computer");
        row("localhost mirror", {{"ZEMBRIO_SERVER_GROUPS_MIRROR_1", "https://LOCALHOST./m1"}},
            "ZEMBRIO_SERVER_GROUPS_MIRROR_1=\"https://LOCALHOST./m1\" points at this computer");
        row("IPv6 loopback mirror", {{"ZEMBRIO_SERVER_GROUPS_MIRROR_2", "https://[::1]:9/m2"}},
            "ZEMBRIO_SERVER_GROUPS_MIRROR_2=\"https://[::1]:9/m2\" points at this computer");
        row("probe on a numeric loopback", {{"ZEMBRIO_DIRECT_WEB_PROBE_URL", "https://2130706433/"}},
            "ZEMBRIO_DIRECT_WEB_PROBE_URL=\"https://2130706433/\" points at this computer");
        row("search prefix on any address", {{"ZEMBRIO_WEB_SEARCH_URL", "https://0.0.0.0/?q="}},
            "ZEMBRIO_WEB_SEARCH_URL=\"https://0.0.0.0/?q=\" points at this computer");
        row("empty search prefix", {{"ZEMBRIO_WEB_SEARCH_URL", ""}},
            "ZEMBRIO_WEB_SEARCH_URL=\"\" is not an https:// URL");
        row("host missing", {{"ZEMBRIO_BACKEND_BASE_URL", "https:///api"}},
            "ZEMBRIO_BACKEND_BASE_URL=\"https:///api\" has no host");
        // An empty folder value is reported as unset.
        row("no assets folder", {{"ZEMBRIO_ASSETS_DIR", ""}}, "ZEMBRIO_ASSETS_DIR is not set");
        // "MISSING:" and "EMPTY:" are not paths; settings() turns them into a folder of their own
        // with that file left out or left empty.
        row("assets folder lacks a file", {{"ZEMBRIO_ASSETS_DIR", "MISSING:zembrio-ai-ca.crt"}},
            "lacks zembrio-ai-ca.crt");
        row("an asset file is empty", {{"ZEMBRIO_ASSETS_DIR", "EMPTY:server_groups.enc"}},
            "server_groups.enc is empty");
    }
    void settings()
    {
        QFETCH(Settings, changes);
        QFETCH(QString, complaint);
        // The baseline uses public https hosts and a complete assets folder shared by every row.
        Settings values{
            {"ZEMBRIO_BACKEND_BASE_URL", "https://api.example.com"},
            {"ZEMBRIO_SERVER_GROUPS_MIRROR_1", "https://mirror-a.example.net/cfg.enc"},
            {"ZEMBRIO_SERVER_GROUPS_MIRROR_2", "https://mirror-b.example.org:8443/cfg.enc"},
            {"ZEMBRIO_DIRECT_WEB_PROBE_URL", "https://www.example.org/"},
            {"ZEMBRIO_WEB_SEARCH_URL", "https://search.example.org/?q="},
            {"ZEMBRIO_ASSETS_DIR", assetsWith(QStringLiteral("complete"))},
        };
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            QString value = it.value();
            // mid(8) strips the eight characters of "MISSING:" and mid(6) strips "EMPTY:", so
            // "MISSING:zembrio-ai-ca.crt" becomes a folder named after the row's data tag without
            // that file.
            if (value.startsWith(QLatin1String("MISSING:")))
                value = assetsWith(QTest::currentDataTag(), value.mid(8));
            else if (value.startsWith(QLatin1String("EMPTY:")))
                value = assetsWith(QTest::currentDataTag(), {}, value.mid(6));
            // A changed key overrides its baseline value; other keys keep the passing value.
            values[it.key()] = value;
        }
        QStringList args;
        // All -D definitions go before -P, because cmake script mode only sees definitions given
        // ahead of the script.
        for (auto it = values.begin(); it != values.end(); ++it)
            args << QStringLiteral("-D%1=%2").arg(it.key(), it.value());
        args << QStringLiteral("-P") << sourceDir() + QStringLiteral("/cmake/ReleaseSettings.cmake");
        // The script runs from the temporary folder with a 60-second deadline.
        const Run run = runCmake(args, dir.path(), 60'000);
        QString flat = run.output;
        // Runs of whitespace become one space, so a complaint that cmake wraps over several lines
        // still matches as one string.
        flat.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        // An empty complaint only checks for exit code 0; otherwise the run must fail and contain
        // the text, and the full output is shown when a check fails.
        if (complaint.isEmpty()) {
            QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        } else {
            QVERIFY2(run.exitCode != 0, qPrintable(run.output));
            QVERIFY2(flat.contains(complaint), qPrintable(run.output));
        }
    }

    // The project itself, configured with no developer switch: a release configure, refused with the
    // stand-ins' loopback defaults before anything is built.
    void plainConfigureIsARefusedReleaseConfigure()
    {
        // Only tests and the key are set; no service URL or assets folder is passed, so the
        // project's own defaults are what the configure checks.
        QStringList args{QStringLiteral("-S"),
                         sourceDir(),
                         QStringLiteral("-B"),
                         dir.filePath("configure"),
                         QStringLiteral("-DZEMBRIO_BUILD_TESTS=OFF"),
                         QStringLiteral("-DZEMBRIO_SERVER_GROUPS_KEY_HEX=") + QString(64, QLatin1Char('a'))};
        // A generator is passed only when ZEMBRIO_CMAKE_GENERATOR is non-empty; otherwise cmake
        // picks its default.
        if (const QString generator = qEnvironmentVariable("ZEMBRIO_CMAKE_GENERATOR"); !generator.isEmpty())
            args << QStringLiteral("-G") << generator;
        // A full project configure is given four minutes, far more than the script-only run.
        const Run run = runCmake(args, dir.path(), 240'000);
        QVERIFY2(run.exitCode != 0, qPrintable(run.output));
        QString flat = run.output;
        flat.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        QVERIFY2(flat.contains(QStringLiteral("A release build needs the deployment's services")),
                 qPrintable(run.output));
        // The default backend is expected as a plain http loopback address, echoed in the refusal.
        QVERIFY2(flat.contains(QStringLiteral("ZEMBRIO_BACKEND_BASE_URL=\"http://127.0.0.1:8787\"")),
                 qPrintable(run.output));
        QVERIFY2(flat.contains(QStringLiteral("ZEMBRIO_ASSETS_DIR is not set")), qPrintable(run.output));
    }
};

// A GUI-less main: the test only runs processes and needs no windows.
QTEST_GUILESS_MAIN(TestReleaseSettings)
#include "tst_release_settings.moc"
