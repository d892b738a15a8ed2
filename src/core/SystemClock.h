#pragma once

#include "Clock.h"

// The steady clock, with sleeps on precise Qt timers of the calling (main) thread.
class SystemClock final : public Clock {
public:
    TimePoint now() const override;
    QCoro::Task<bool> sleep(std::chrono::milliseconds duration,
                            CancellationToken token = {}) override;

    // The one instance the application shares.
    static SystemClock& shared();
};
