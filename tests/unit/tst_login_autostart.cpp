// The autostart entry behind the "Start at login" switch: written whole and removed by the switch, its
// presence the switch's state, valid for the desktop, and starting the application hidden; and the
// "Connect on start" switch beside it.

#include "app/startup.h"
#include "navigation/notices.h"
#include "platform/login_autostart.h"
#include "services/connect_on_start.h"
#include "support/fake_stores.h"
#include "widgets/settings_section.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {
QCoro::Task<AiModelLevel> noLevel()
{
    co_return AiModelLevel{};
}

// The words of an Exec value as a desktop reads them: the string value's escapes first, then the
// quoting of the command line, then the doubled percent sign.
QStringList execWords(const QString& value)
{
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == QLatin1Char('s')   ? QChar(QLatin1Char(' '))
                         : next == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
                         : next == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                                                    : next;
        } else {
            unescaped += value[i];
        }
    }
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (int i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < unescaped.size())
                word += unescaped[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                word += c;
        } else if (c == QLatin1Char('"')) {
            quoted = inWord = true;
        } else if (c == QLatin1Char(' ')) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else if (c == QLatin1Char('%') && i + 1 < unescaped.size() &&
                   unescaped[i + 1] == QLatin1Char('%')) {
            word += c;
            ++i;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

QString execValue(const QByteArray& entry)
{
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    return {};
}
} // namespace

class TestLoginAutostart : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    QString directory() const { return home->path() + QStringLiteral("/autostart"); }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        Notices::instance()->dismiss();
    }

    // The default folder is the user's configuration folder's "autostart", under the desktop file's id.
    void defaultsToTheUsersAutostartFolder()
    {
        qputenv("XDG_CONFIG_HOME", home->path().toUtf8());
        const LoginAutostart autostart;
        QCOMPARE(autostart.filePath(), directory() + QStringLiteral("/run.qimo.zembrio.desktop"));
        qunsetenv("XDG_CONFIG_HOME");
    }

    // On writes the entry (making the folder), off removes it; the file is the state, also when another
    // tool adds or removes it.
    void theSwitchWritesAndRemovesTheEntry()
    {
        SettingsSectionController settings(
            noLevel, LoginAutostart(QStringLiteral("/usr/bin/zembrio"), directory()), nullptr);
        const QString path = LoginAutostart(QStringLiteral("/usr/bin/zembrio"), directory()).filePath();
        QSignalSpy changed(&settings, &SettingsSectionController::startAtLoginChanged);
        QVERIFY(!settings.startAtLogin()); // off by default

        settings.setStartAtLogin(true);
        QVERIFY(settings.startAtLogin());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), LoginAutostart::entry(QStringLiteral("/usr/bin/zembrio")));
        file.close();

        settings.setStartAtLogin(false);
        QVERIFY(!settings.startAtLogin());
        QVERIFY(!QFile::exists(path));
        settings.setStartAtLogin(false); // already off: nothing to remove, no failure
        QVERIFY(Notices::instance()->text().isEmpty());
        QCOMPARE(changed.size(), 2);

        // Another tool wrote it: the tab, shown again, says so.
        QVERIFY(LoginAutostart(QStringLiteral("/usr/bin/zembrio"), directory()).setEnabled(true));
        settings.setShown(true);
        QVERIFY(settings.startAtLogin());
        settings.setShown(false);
    }

    // A folder that cannot be made: the switch stays off, nothing is left behind, and the user is told.
    void anUnwritableFolderLeavesTheSwitchOff()
    {
        QFile blocker(directory()); // a file where the folder would be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SettingsSectionController settings(
            noLevel, LoginAutostart(QStringLiteral("/usr/bin/zembrio"), directory()), nullptr);
        settings.setStartAtLogin(true);
        QVERIFY(!settings.startAtLogin());
        QCOMPARE(Notices::instance()->text(), qtTrId("settingsSwitchFailed"));
        QCOMPARE(QDir(home->path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("autostart")});
    }

    // Whatever the program's path holds, the desktop starts exactly that program, hidden, and the
    // entry passes the desktop's own checks.
    void theEntryStartsTheProgramHidden_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/zembrio");
        QTest::newRow("space") << QStringLiteral("/home/jane/My Apps/zembrio");
        QTest::newRow("quotes and dollar") << QStringLiteral("/opt/\"z\"/$HOME/zembrio");
        QTest::newRow("backslash and backtick") << QStringLiteral("/opt/a\\b/`x`/zembrio");
        QTest::newRow("percent") << QStringLiteral("/opt/100%u/zembrio");
        QTest::newRow("non-ASCII") << QStringLiteral("/home/\u0645\u0631\u06cc\u0645/zembrio");
    }
    void theEntryStartsTheProgramHidden()
    {
        QFETCH(QString, program);
        const QByteArray entry = LoginAutostart::entry(program);
        const QStringList words = execWords(execValue(entry));
        QCOMPARE(words, (QStringList{program, LoginAutostart::hiddenArgument}));
        QVERIFY(Startup::parseArguments(words).startHidden);
        QVERIFY(!Startup::parseArguments({program}).startHidden);

        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed");
        LoginAutostart autostart(program, directory());
        QVERIFY(autostart.setEnabled(true));
        QProcess check;
        check.start(validator, {autostart.filePath()});
        QVERIFY(check.waitForFinished());
        const QByteArray output = check.readAllStandardOutput() + check.readAllStandardError();
        QVERIFY2(check.exitCode() == 0 && output.trimmed().isEmpty(), output.constData());
    }

    // The other start-up switch is kept with the user's other choices; a store that cannot write
    // leaves it off and says so.
    void connectOnStartIsKeptWithTheOtherChoices()
    {
        InMemoryPreferenceStore preferences;
        SettingsSectionController settings(
            noLevel, LoginAutostart(QStringLiteral("/usr/bin/zembrio"), directory()), &preferences);
        QVERIFY(!settings.connectOnStart()); // off by default
        settings.setConnectOnStart(true);
        QVERIFY(ConnectOnStart::isEnabled(preferences));
        QVERIFY(settings.connectOnStart());
        QVERIFY(!QFile::exists(LoginAutostart(QStringLiteral("/usr/bin/zembrio"), directory()).filePath()));

        InMemoryPreferenceStore broken;
        broken.failWrites = true;
        SettingsSectionController failing(
            noLevel, LoginAutostart(QStringLiteral("/usr/bin/zembrio"), directory()), &broken);
        QSignalSpy changed(&failing, &SettingsSectionController::connectOnStartChanged);
        failing.setConnectOnStart(true);
        QVERIFY(!failing.connectOnStart());
        QCOMPARE(changed.size(), 1); // the switch springs back to what is stored
        QCOMPARE(Notices::instance()->text(), qtTrId("settingsSwitchFailed"));
    }

    // Started hidden where no tray came up, the window is shown: nothing could bring it back.
    void aHiddenWindowWithoutATrayIsShown()
    {
        QWindow window;
        QVERIFY(!window.isVisible());
        Startup::startTunnelAndTray(&window); // the offscreen platform has no tray
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(TestLoginAutostart)
#include "tst_login_autostart.moc"
