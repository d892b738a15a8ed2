#include "SystemClock.h"

#include <QTimer>

#include <coroutine>
#include <time.h>

namespace {

// Suspends until a single-shot timer fires; a cancellation restarts the timer at zero so that
// exactly one path resumes the coroutine, always from the event loop.
class TimerAwaiter {
public:
    TimerAwaiter(std::chrono::milliseconds duration, CancellationToken token)
        : m_duration(duration)
        , m_token(std::move(token)) {}
    // QCoro copies an awaitable before suspending on it; a copy starts unsuspended.
    TimerAwaiter(const TimerAwaiter& other)
        : m_duration(other.m_duration)
        , m_token(other.m_token) {}
    TimerAwaiter& operator=(const TimerAwaiter&) = delete;

    ~TimerAwaiter() {
        if (m_callbackId)
            m_token.removeCallback(m_callbackId);
        if (m_timer)
            m_timer->deleteLater();
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle) {
        m_timer = new QTimer;
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, [this, handle] {
            if (m_callbackId)
                m_token.removeCallback(std::exchange(m_callbackId, 0));
            handle.resume();
        });
        m_callbackId = m_token.onCancel([this] {
            m_cancelled = true;
            m_callbackId = 0;
            m_timer->start(0);
        });
        if (!m_cancelled)
            m_timer->start(std::max(m_duration, std::chrono::milliseconds(0)));
    }

    bool await_resume() const noexcept { return !m_cancelled; }

private:
    std::chrono::milliseconds m_duration;
    CancellationToken m_token;
    QTimer* m_timer = nullptr;
    int m_callbackId = 0;
    bool m_cancelled = false;
};

} // namespace

Clock::TimePoint SystemClock::now() const {
    // CLOCK_MONOTONIC (the steady clock) stands still while the computer sleeps; a deadline
    // must not.
    timespec time{};
    clock_gettime(CLOCK_BOOTTIME, &time);
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(
        std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
}

QCoro::Task<bool> SystemClock::sleep(std::chrono::milliseconds duration, CancellationToken token) {
    TimerAwaiter awaiter(duration, std::move(token));
    co_return co_await awaiter;
}

SystemClock& SystemClock::shared() {
    static SystemClock clock;
    return clock;
}
