/*
 * Parks coroutines that reach a closed gate and resumes them, in arrival order, from inside
 * open().
 */
#include "FakeGate.h"

struct FakeGateAwaiter {
    FakeGate* gate;

    bool await_ready() const noexcept { return !gate->m_closed; }
    void await_suspend(std::coroutine_handle<> handle) { gate->m_waiters.push_back(handle); }
    void await_resume() const noexcept {}
};

void FakeGate::open() {
    m_closed = false;
    // The list is emptied first, because a resumed waiter may close the gate and wait again, which
    // appends to m_waiters.
    const std::vector<std::coroutine_handle<>> waiters = std::exchange(m_waiters, {});
    for (std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

QCoro::Task<> FakeGate::pass() {
    co_await FakeGateAwaiter{this};
}
