// What the application writes is the user's alone (files 0600 in folders 0700, whatever the umask),
// and what it logs cannot forge lines or leak an address or a link's query.

#include "base/log_file.h"
#include "base/logging.h"
#include "base/private_files.h"
#include "platform/preference_store.h"
#include "services/chat_repository.h"
#include "support/qcoro_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

namespace {
// The permission bits as the system has them.
int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}
} // namespace

class TestPrivateFiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString configHome;

private Q_SLOTS:
    void initTestCase()
    {
        // A permissive umask: the modes must come from the code, not from the environment.
        ::umask(022);
        QCoreApplication::setOrganizationName(QStringLiteral("ZembrioTest"));
        QCoreApplication::setApplicationName(QStringLiteral("ZembrioTest"));
        configHome = dir.filePath(QStringLiteral("config"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
        LogFile::install(dir.filePath(QStringLiteral("data/Zembrio/logs")));
    }

    void createdFilesAreTheUsersAlone_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("log") << "log";
        QTest::newRow("preferences") << "preferences";
        QTest::newRow("chat history") << "chat";
    }
    void createdFilesAreTheUsersAlone()
    {
        QFETCH(QString, what);
        QString file;
        QStringList folders; // created by the code, nearest first
        if (what == QLatin1String("log")) {
            qCInfo(lcDebug) << "[test] a line";
            file = LogFile::currentPath();
            folders = {dir.filePath("data/Zembrio/logs"), dir.filePath("data/Zembrio"), dir.filePath("data")};
        } else if (what == QLatin1String("preferences")) {
            SettingsPreferenceStore store;
            store.setValue(QStringLiteral("k"), 1);
            file = QSettings().fileName();
            QVERIFY2(file.startsWith(configHome), qPrintable(file));
            folders = {QFileInfo(file).path()};
        } else {
            file = dir.filePath(QStringLiteral("chat/deeper/chat.db"));
            ChatRepository repository(file);
            awaitTask(repository.init());
            folders = {dir.filePath("chat/deeper"), dir.filePath("chat")};
            // SQLite's own files beside it take the database's mode.
            for (const QString& extra : QDir(folders.first()).entryList(QDir::Files))
                QCOMPARE(modeOf(folders.first() + QLatin1Char('/') + extra), 0600);
        }
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QCOMPARE(modeOf(file), 0600);
        for (const QString& folder : std::as_const(folders))
            QCOMPARE(modeOf(folder), 0700);
    }

    void existingFoldersAboveAreLeftAlone()
    {
        const QString parent = dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(parent));
        QVERIFY(QFile::setPermissions(parent, QFileDevice::Permissions(0x7755)));
        QVERIFY(PrivateFiles::makeFolder(parent + QStringLiteral("/mine")));
        QCOMPARE(modeOf(parent), 0755);
        QCOMPARE(modeOf(parent + QStringLiteral("/mine")), 0700);
    }

    // A text from outside (an address, a link, a server's reply) cannot start a new line in the log
    // or send escape sequences to a terminal that shows it.
    void controlCharactersAreEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain") << "a@b.c"
                               << "a@b.c";
        QTest::newRow("line break forges a line") << "x\r\nI forged: ok"
                                                  << "x\\r\\nI forged: ok";
        QTest::newRow("terminal escape and bell") << "\x1b[31mred\x07"
                                                  << "\\x1b[31mred\\x07";
        QTest::newRow("tab and delete") << "a\tb\x7f"
                                        << "a\\tb\\x7f";
        QTest::newRow("C1 control and line separator")
            << QString(QChar(0x9b)) + QChar(0x2028) << "\\x9b\\u2028";
        QTest::newRow("other scripts stay") << "Привет 你好 سلام"
                                            << "Привет 你好 سلام";
    }
    void controlCharactersAreEscaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        QCOMPARE(Log::escaped(text), logged);

        // Every line the log file gets goes through it.
        qint64 before = 0;
        LogFile::linesSince(0, &before);
        qCInfo(lcDebug).noquote() << "[test] reply:" << text;
        qint64 last = 0;
        const QStringList lines = LogFile::linesSince(before, &last);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith(QStringLiteral("[test] reply: ") + logged),
                 qPrintable(lines.first()));
        QFile file(LogFile::currentPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> fileLines = file.readAll().split('\n');
        QVERIFY(fileLines.size() >= 2);
        QCOMPARE(QString::fromUtf8(fileLines.at(fileLines.size() - 2)), lines.first());
    }

    void addressesAndLinksAreMasked_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("logged");
        QTest::newRow("address") << "email"
                                 << "alice@example.com"
                                 << "a***@example.com";
        QTest::newRow("address, one letter") << "email"
                                             << "a@example.com"
                                             << "a***@example.com";
        QTest::newRow("address, several at signs") << "email"
                                                   << "x@y@example.com"
                                                   << "x***@example.com";
        QTest::newRow("address, empty local part") << "email"
                                                   << "@example.com"
                                                   << "***@example.com";
        QTest::newRow("not an address") << "email"
                                        << "alice"
                                        << "***";
        // A link shows its scheme and first segment only: codes, addresses and passwords may follow.
        QTest::newRow("link with query and fragment") << "link"
                                                      << "zembrio://open/renew?code=123456&token=abc#frag"
                                                      << "zembrio://open";
        QTest::newRow("link with user information") << "link"
                                                    << "https://user:pass@example.com/a?b=c"
                                                    << "https://example.com";
        QTest::newRow("secrets in the path") << "link"
                                             << "zembrio://reset/481516/ann%40example.com/S3cret-pass"
                                             << "zembrio://reset";
        QTest::newRow("no authority") << "link"
                                      << "zembrio:reset/481516/S3cret-pass"
                                      << "zembrio:reset";
        QTest::newRow("plain link") << "link"
                                    << "zembrio://open/home"
                                    << "zembrio://open";
        // The chat nickname (the address's local part) is masked as the address is.
        QTest::newRow("nickname in a line") << "nick"
                                            << ":ann!~ann@10.0.0.2 JOIN #openclaw"
                                            << ":a***!~a***@10.0.0.2 JOIN #openclaw";
        QTest::newRow("nickname in any case") << "nick"
                                              << "NICK Ann"
                                              << "NICK a***";
        QTest::newRow("nickname inside a word stays") << "nick"
                                                      << "channel=#annals PRIVMSG"
                                                      << "channel=#annals PRIVMSG";
    }
    void addressesAndLinksAreMasked()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, logged);
        const QString shown = kind == QLatin1String("email") ? Log::maskedEmail(input)
                              : kind == QLatin1String("nick")
                                  ? Log::withNicknameMasked(input, QStringLiteral("ann"))
                                  : Log::linkForLog(QUrl(input));
        QCOMPARE(shown, logged);
    }
};

QTEST_GUILESS_MAIN(TestPrivateFiles)
#include "tst_private_files.moc"
