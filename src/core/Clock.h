#pragma once

#include "CancellationToken.h"

#include <QCoroTask>

#include <chrono>

// Time as the waiting tasks see it: a monotonic clock and a sleep on it that resumes on the main
// thread. Production code uses SystemClock; tests drive a fake one.
class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;

    // Monotonic: never goes back, whatever happens to the wall clock, and counts on while the
    // computer sleeps. Time points compare only with others of the same clock.
    virtual TimePoint now() const = 0;

    // Resumes after `duration` (at once for zero or less), or as soon as `token` is cancelled.
    // Returns true when the full duration elapsed, false when cancelled.
    virtual QCoro::Task<bool> sleep(std::chrono::milliseconds duration,
                                    CancellationToken token = {}) = 0;
};
