/*
 * Routes every Qt log message through one handler that turns it into a single timestamped line,
 * keeps the latest lines in memory, appends them to a size-rotated full log and, for warnings,
 * errors and sign-in lines, to a second rotated events log, and echoes them to stderr. install
 * opens both files in the given folder and only then takes over from the previous handler. All of
 * this shares one static LogState, whose mutex covers the ring, the line counter and both files.
 */
#include "base/log_file.h"

#include "base/logging.h"
#include "base/private_files.h"

#include <cstdio>
#include <deque>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {
// One rotated file: `name`, `name`.1, … up to `kept` files of at most `maxBytes` each.
struct RotatedFile {
    QString name;
    qint64 maxBytes;
    int kept;
    QFile file;
    qint64 size = 0;
};

struct LogState {
    QMutex mutex; // Qt may log from its own threads
    QString folder;
    RotatedFile file{QStringLiteral("zembrio.log"), LogFile::maxFileBytes, LogFile::keptFiles, {}};
    RotatedFile events{
        QStringLiteral("zembrio-events.log"), LogFile::maxEventFileBytes, LogFile::keptEventFiles, {}};
    std::deque<QString> recent;
    // Counts every line ever logged; together with recent it numbers lines for linesSince.
    qint64 lineCount = 0;
    QtMessageHandler previous = nullptr;
};

LogState& state()
{
    static LogState s;
    return s;
}

constexpr size_t recentLimit = 5000;

QString pathOf(const RotatedFile& f, int index)
{
    const QString base = state().folder + QLatin1Char('/') + f.name;
    return index == 0 ? base : base + QLatin1Char('.') + QString::number(index);
}

void open(RotatedFile& f)
{
    f.file.setFileName(pathOf(f, 0));
    if (f.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        PrivateFiles::restrict(f.file);
    // write drops every line for a file that did not open.
    f.size = f.file.size();
}

void rotate(RotatedFile& f)
{
    f.file.close();
    // With kept 3: .2 is deleted, .1 becomes .2, the live file becomes .1, and a new empty live
    // file is opened.
    QFile::remove(pathOf(f, f.kept - 1));
    for (int i = f.kept - 2; i >= 0; --i)
        QFile::rename(pathOf(f, i), pathOf(f, i + 1));
    open(f);
}

void write(RotatedFile& f, const QByteArray& line)
{
    if (!f.file.isOpen())
        return;
    // Checked before writing, so a file may pass maxBytes by the line that crosses it.
    if (f.size > f.maxBytes)
        rotate(f);
    f.size += f.file.write(line);
    f.file.flush();
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const char* levels[] = {"D", "W", "C", "F", "I"};
    const QString line =
        QStringLiteral("%1 %2 %3: %4")
            .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), QLatin1String(levels[type]),
                 QLatin1String(context.category ? context.category : "default"),
                 // Texts from users, links and servers may carry control characters: one line each.
                 Log::escaped(message));
    auto& s = state();
    {
        QMutexLocker lock(&s.mutex);
        ++s.lineCount;
        s.recent.push_back(line);
        // Keeps at most recentLimit lines; older ones remain only on disk.
        if (s.recent.size() > recentLimit)
            s.recent.pop_front();
        const QByteArray bytes = line.toUtf8() + '\n';
        write(s.file, bytes);
        if (LogFile::isEvent(type, context.category))
            write(s.events, bytes);
    }
    // Written outside the lock; a fatal message aborts only after it has reached both files and
    // stderr.
    fprintf(stderr, "%s\n", qPrintable(line));
    if (type == QtFatalMsg)
        abort();
}
} // namespace

namespace LogFile {
void install(const QString& folder)
{
    auto& s = state();
    {
        QMutexLocker lock(&s.mutex);
        s.folder = folder;
        PrivateFiles::makeFolder(folder);
        open(s.file);
        open(s.events);
    }
    s.previous = qInstallMessageHandler(handler);
}

QString currentPath()
{
    return pathOf(state().file, 0);
}

QString currentEventsPath()
{
    return pathOf(state().events, 0);
}

bool isEvent(QtMsgType type, const char* category)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        return true;
    // Signing in and out: what a support request asks about first.
    return category && qstrcmp(category, "AuthService") == 0;
}

QStringList pathsOldestFirst()
{
    QStringList paths;
    {
        QMutexLocker lock(&state().mutex);
        // Before install there is no folder, so there are no files to name.
        if (state().folder.isEmpty())
            return paths;
    }
    // The warnings, errors and sign-in lines reach further back than the full log.
    for (int i = keptEventFiles - 1; i >= 0; --i)
        paths << pathOf(state().events, i);
    for (int i = keptFiles - 1; i >= 0; --i)
        paths << pathOf(state().file, i);
    return paths;
}

QStringList linesSince(qint64 since, qint64* last)
{
    auto& s = state();
    QMutexLocker lock(&s.mutex);
    const qint64 first = s.lineCount - qint64(s.recent.size()) + 1; // number of recent.front()
    QStringList lines;
    for (qint64 n = std::max(since + 1, first); n <= s.lineCount; ++n)
        lines << s.recent[size_t(n - first)];
    if (last)
        *last = s.lineCount;
    return lines;
}
} // namespace LogFile
