/*
 * Repeats a round of collecting wake tokens, testing the condition, checking the deadline and
 * sleeping. AnyOf merges the round's tokens into the single one that the sleep accepts, and lives
 * exactly as long as the round.
 */
#include "PollingWait.h"

#include <algorithm>

namespace {

// One token cancelled by the first of `tokens`; the links go when it does.
class AnyOf {
public:
    explicit AnyOf(const QList<CancellationToken>& tokens)
        : m_tokens(tokens) {
        for (const CancellationToken& token : m_tokens)
            m_ids.append(token.onCancel([source = m_source]() mutable { source.cancel(); }));
    }
    // Unhooks this round's callbacks, which would otherwise pile up on tokens that outlive it.
    ~AnyOf() {
        for (qsizetype i = 0; i < m_tokens.size(); ++i)
            m_tokens[i].removeCallback(m_ids[i]);
    }
    AnyOf(const AnyOf&) = delete;
    AnyOf& operator=(const AnyOf&) = delete;

    CancellationToken token() const { return m_source.token(); }

private:
    CancellationSource m_source;
    QList<CancellationToken> m_tokens;
    QList<int> m_ids;
};

} // namespace

namespace PollingWait {

QCoro::Task<bool> until(Clock& clock, Clock::TimePoint deadline, std::chrono::milliseconds interval,
                        std::function<bool()> done,
                        std::function<QList<CancellationToken>()> wakes) {
    for (;;) {
        const AnyOf wake(wakes ? wakes() : QList<CancellationToken>{});
        // Tested before the deadline, so a condition that holds counts as true even when time has
        // run out.
        if (done())
            co_return true;
        const auto now = clock.now();
        if (now >= deadline)
            co_return false;
        // Rounding up makes 0.4 ms left a 1 ms sleep; truncating would give 0 and spin.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        co_await clock.sleep(std::min(interval, left), wake.token());
    }
}

} // namespace PollingWait
