#pragma once
// Measuring helpers the benchmarks share: process age, resident memory, medians, waits on a plain
// event loop, a preference store that keeps nothing on disk, and a core with a live tunnel.

#include "platform/native_channel.h"
#include "platform/preference_store.h"

#include <algorithm>
#include <functional>
#include <QCborMap>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QTimer>
#include <QVariantMap>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace Bench {

// Milliseconds since this process started (kernel start time of the process vs. now).
inline double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    stat.open(QIODevice::ReadOnly);
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

inline qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// CPU time (user and system) this process has used, in seconds.
inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for `ms`, waking for nothing but the events themselves (QTest::qWait polls
// every few milliseconds and would measure itself).
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds (checked every 50 ms) or `ms` pass; returns `done()`.
inline bool runUntil(const std::function<bool()>& done, int ms)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(50);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

class MemoryPreferences final : public PreferenceStore {
public:
    QVariant value(const QString& key) const override { return m_values.value(key); }
    bool contains(const QString& key) const override { return m_values.contains(key); }
    void setValue(const QString& key, const QVariant& value) override { m_values.insert(key, value); }
    void remove(const QString& key) override { m_values.remove(key); }
    void clear() override { m_values.clear(); }

private:
    QVariantMap m_values;
};

// A connected tunnel whose totals grow steadily.
class LiveCore final : public NativeChannel {
public:
    QCoro::Task<QCborValue> call(const QString& method, const QCborValue&) override
    {
        if (method == QLatin1String("status"))
            co_return QCborValue(QStringLiteral("connected"));
        if (method == QLatin1String("metrics")) {
            ++m_tick;
            QCborMap m;
            m.insert(QStringLiteral("uploadBytesPerSecond"), 20000 + (m_tick % 7) * 1000);
            m.insert(QStringLiteral("downloadBytesPerSecond"), 800000 + (m_tick % 5) * 50000);
            m.insert(QStringLiteral("totalUploadBytes"), m_tick * 20000);
            m.insert(QStringLiteral("totalDownloadBytes"), m_tick * 800000);
            m.insert(QStringLiteral("latestLatencyMs"), 25 + m_tick % 20);
            m.insert(QStringLiteral("avgLatencyMs10s"), 30);
            co_return QCborValue(m);
        }
        throw NativeChannelError(NativeChannelError::Kind::MissingImplementation);
    }
    qint64 metricsCalls() const { return m_tick; }

private:
    qint64 m_tick = 0;
};

} // namespace Bench
