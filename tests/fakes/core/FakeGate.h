#pragma once

#include <QCoroTask>

#include <coroutine>
#include <vector>

// Holds the fakes' asynchronous calls while closed, so that a test can act in the middle of a
// call; opening it resumes every waiter at once, inside open().
class FakeGate {
public:
    void close() { m_closed = true; }
    void open();
    bool isClosed() const { return m_closed; }
    int waiting() const { return int(m_waiters.size()); }

    // Returns at once while open.
    QCoro::Task<> pass();

private:
    friend struct FakeGateAwaiter;

    bool m_closed = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};
