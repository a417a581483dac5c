// The log file's rotation: the files stay within their caps however much is written, and the sign-in
// and error lines survive a flood of ordinary lines in the events file.

#include "base/log_file.h"
#include "base/logging.h"

#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestLogRotation : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        LogFile::install(dir.path());
    }

    void whichLinesAreEvents_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<bool>("event");
        QTest::newRow("a warning") << int(QtWarningMsg) << QByteArray("VpnPlatform") << true;
        QTest::newRow("an error") << int(QtCriticalMsg) << QByteArray("default") << true;
        QTest::newRow("a sign-in line") << int(QtInfoMsg) << QByteArray("AuthService") << true;
        QTest::newRow("an ordinary info line") << int(QtInfoMsg) << QByteArray("VpnPlatform") << false;
        QTest::newRow("a debug line") << int(QtDebugMsg) << QByteArray("Zembrio") << false;
    }
    void whichLinesAreEvents()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, category);
        QFETCH(bool, event);
        QCOMPARE(LogFile::isEvent(QtMsgType(type), category.constData()), event);
        QVERIFY(!LogFile::isEvent(QtInfoMsg, nullptr));
    }

    void signInAndErrorLinesOutliveAFlood()
    {
        qCInfo(lcAuth).noquote() << "[auth] login token stored (len=42)";
        qCWarning(lcHome).noquote() << "[toggle] VpnPlatformException: code=boom msg=null";
        // Well over what all the main files hold together.
        const QString filler(200, QLatin1Char('x'));
        const qint64 lines = LogFile::keptFiles * LogFile::maxFileBytes / 200 + 2000;
        fflush(stderr);
        const int savedStderr = dup(STDERR_FILENO); // every line is echoed there too: not 6 MB of it
        const int devNull = ::open("/dev/null", O_WRONLY);
        dup2(devNull, STDERR_FILENO);
        for (qint64 i = 0; i < lines; ++i)
            qCInfo(lcDebug).noquote() << filler;
        fflush(stderr);
        dup2(savedStderr, STDERR_FILENO);
        ::close(devNull);
        ::close(savedStderr);

        // The main log rotated: only its newest files are left, each within its cap (plus one line).
        const QStringList files = QDir(dir.path()).entryList({QStringLiteral("zembrio.log*")}, QDir::Files);
        QCOMPARE(files.size(), LogFile::keptFiles);
        for (const QString& name : files)
            QVERIFY2(QFileInfo(dir.filePath(name)).size() <= LogFile::maxFileBytes + 1024, qPrintable(name));
        QByteArray all;
        for (const QString& name : files)
            all += readAll(dir.filePath(name));
        QVERIFY(!all.contains("[auth] login token stored"));

        const QByteArray events = readAll(LogFile::currentEventsPath());
        QVERIFY(events.contains("[auth] login token stored (len=42)"));
        QVERIFY(events.contains("[toggle] VpnPlatformException: code=boom"));
        QVERIFY(!events.contains(filler.toUtf8()));
    }
};

QTEST_GUILESS_MAIN(TestLogRotation)
#include "tst_log_rotation.moc"
