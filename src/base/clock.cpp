/*
 * Hands out one process-wide SystemClock, created on the first call.
 */
#include "base/clock.h"

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}
