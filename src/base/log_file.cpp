#include "base/log_file.h"

#include <cstdio>
#include <deque>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {
struct LogState {
    QMutex mutex; // Qt may log from its own threads
    QString folder;
    QFile file;
    std::deque<QString> recent;
    qint64 lineCount = 0;
    QtMessageHandler previous = nullptr;
};

LogState& state()
{
    static LogState s;
    return s;
}

constexpr size_t recentLimit = 5000;

QString pathOf(int index)
{
    const QString base = state().folder + QStringLiteral("/zembrio.log");
    return index == 0 ? base : base + QLatin1Char('.') + QString::number(index);
}

void rotate()
{
    auto& s = state();
    s.file.close();
    QFile::remove(pathOf(LogFile::keptFiles - 1));
    for (int i = LogFile::keptFiles - 2; i >= 0; --i)
        QFile::rename(pathOf(i), pathOf(i + 1));
    s.file.setFileName(pathOf(0));
    s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const char* levels[] = {"D", "W", "C", "F", "I"};
    const QString line =
        QStringLiteral("%1 %2 %3: %4")
            .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), QLatin1String(levels[type]),
                 QLatin1String(context.category ? context.category : "default"), message);
    auto& s = state();
    {
        QMutexLocker lock(&s.mutex);
        ++s.lineCount;
        s.recent.push_back(line);
        if (s.recent.size() > recentLimit)
            s.recent.pop_front();
        if (s.file.isOpen()) {
            if (s.file.size() > LogFile::maxFileBytes)
                rotate();
            s.file.write(line.toUtf8());
            s.file.write("\n");
            s.file.flush();
        }
    }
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
        QDir().mkpath(folder);
        s.file.setFileName(pathOf(0));
        s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    }
    s.previous = qInstallMessageHandler(handler);
}

QString currentPath()
{
    return pathOf(0);
}

QStringList pathsOldestFirst()
{
    QStringList paths;
    {
        QMutexLocker lock(&state().mutex);
        if (state().folder.isEmpty())
            return paths;
    }
    for (int i = keptFiles - 1; i >= 0; --i)
        paths << pathOf(i);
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
