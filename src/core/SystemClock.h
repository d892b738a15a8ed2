#pragma once

#include "Clock.h"

// The boot-time clock (CLOCK_BOOTTIME: the time since boot, the time asleep included), with
// sleeps on precise Qt timers of the calling (main) thread, which count only the time awake.
class SystemClock final : public Clock {
public:
    TimePoint now() const override;
    QCoro::Task<bool> sleep(std::chrono::milliseconds duration,
                            CancellationToken token = {}) override;

    // The one instance the application shares.
    static SystemClock& shared();
};
