/*
 * Suspends coroutines on a time moved by hand. sleep() queues the caller's handle with a deadline,
 * and either advance() or the token's cancellation takes it out and resumes it. Both remove the
 * entry before resuming, so a handle is not resumed twice.
 */
#include "FakeClock.h"

#include <algorithm>

struct FakeSleepAwaiter {
    FakeClock& clock;
    std::chrono::milliseconds duration;
    CancellationToken token;
    bool cancelled = false;
    int callbackId = 0;

    bool await_ready() const noexcept { return duration.count() <= 0 || token.isCancelled(); }

    void await_suspend(std::coroutine_handle<> handle) {
        const int id = clock.m_nextId++;
        clock.m_sleepers.push_back({clock.m_now + duration, handle, &cancelled, id});
        callbackId = token.onCancel([this, id, handle] {
            std::erase_if(clock.m_sleepers, [id](const auto& s) { return s.id == id; });
            cancelled = true;
            // Cleared before resuming, so await_resume() does not remove the callback that is
            // still running.
            callbackId = 0;
            handle.resume();
        });
    }

    bool await_resume() {
        if (callbackId)
            token.removeCallback(std::exchange(callbackId, 0));
        return !cancelled && !token.isCancelled();
    }
};

QCoro::Task<bool> FakeClock::sleep(std::chrono::milliseconds duration, CancellationToken token) {
    m_requested.push_back(duration);
    FakeSleepAwaiter awaiter{*this, duration, std::move(token)};
    co_return co_await awaiter;
}

void FakeClock::advance(std::chrono::milliseconds duration) {
    const TimePoint target = m_now + duration;
    for (;;) {
        // Searched afresh each round, since a resumed coroutine may add or remove sleepers and
        // invalidate iterators. Equal deadlines go by id, in the order of the sleep() calls.
        auto due = std::min_element(
            m_sleepers.begin(), m_sleepers.end(), [](const auto& a, const auto& b) {
                return a.deadline < b.deadline || (a.deadline == b.deadline && a.id < b.id);
            });
        if (due == m_sleepers.end() || due->deadline > target)
            break;
        // Time stops at each deadline, so a loop sleeping 10 ms wakes at 10, 20 and 30 within one
        // advance of 30 ms.
        m_now = std::max(m_now, due->deadline);
        const auto handle = due->handle;
        m_sleepers.erase(due);
        handle.resume();
    }
    m_now = target;
}
