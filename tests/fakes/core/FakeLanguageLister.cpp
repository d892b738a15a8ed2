/*
 * Counts each fetch, parks it while holding, then answers with the outcome set at the time it
 * resumes.
 */
#include "FakeLanguageLister.h"

struct ListerGate {
    FakeLanguageLister* lister;
    bool await_ready() const noexcept { return !lister->m_holding; }
    void await_suspend(std::coroutine_handle<> handle) { lister->m_waiting.push_back(handle); }
    void await_resume() const noexcept {}
};

QCoro::Task<FakeLanguageLister::Outcome>
FakeLanguageLister::fetchLanguages(CancellationToken token) {
    ++m_calls;
    co_await ListerGate{this};
    // Checked after the wait, so a token cancelled while the call was held still yields nothing.
    if (token.isCancelled())
        co_return std::nullopt;
    co_return Outcome(m_outcome); // a copy: QCoro moves from an lvalue given to co_return
}

void FakeLanguageLister::release() {
    m_holding = false;
    for (auto handle : std::exchange(m_waiting, {}))
        handle.resume();
}
