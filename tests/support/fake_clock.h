#pragma once

#include "base/clock.h"

// A clock that stands still until a test moves it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(qint64 msSinceEpoch = 1'800'000'000'000)
        : ms(msSinceEpoch)
    {}
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }
    void advanceMs(qint64 delta) { ms += delta; }
    void advanceSeconds(qint64 delta) { ms += delta * 1000; }
    qint64 ms;
};
