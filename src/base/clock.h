#pragma once

#include <QDateTime>

// The one source of "now". Services take a Clock so tests can move time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
    // Whole seconds since 1970, rounded down.
    qint64 nowSeconds() const { return nowMs() / 1000; }

    // The process-wide system clock.
    static Clock& system();
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};
