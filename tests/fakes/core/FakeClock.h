#pragma once

#include "Clock.h"

#include <chrono>
#include <coroutine>
#include <vector>

// A clock that moves only when the test says so. Sleepers resume, in deadline order, inside
// `advance`; a cancelled sleeper resumes at once.
class FakeClock final : public Clock {
public:
    TimePoint now() const override { return m_now; }
    QCoro::Task<bool> sleep(std::chrono::milliseconds duration,
                            CancellationToken token = {}) override;

    void advance(std::chrono::milliseconds duration);
    // Every duration asked of `sleep`, in order.
    const std::vector<std::chrono::milliseconds>& requestedSleeps() const { return m_requested; }
    int pendingSleepers() const { return int(m_sleepers.size()); }

private:
    struct Sleeper {
        TimePoint deadline;
        std::coroutine_handle<> handle;
        bool* cancelled;
        int id;
    };
    friend struct FakeSleepAwaiter;

    TimePoint m_now{std::chrono::hours(1)};
    std::vector<Sleeper> m_sleepers;
    std::vector<std::chrono::milliseconds> m_requested;
    int m_nextId = 1;
};
