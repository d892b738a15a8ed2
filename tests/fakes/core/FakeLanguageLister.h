#pragma once

#include "LanguageListing.h"

#include <coroutine>
#include <vector>

// A language lister that answers what the test set, at once or, while held, when released.
class FakeLanguageLister final : public LanguageListing {
public:
    using Outcome = CancellableResult<QList<DeepLLanguage>>;

    QCoro::Task<Outcome> fetchLanguages(CancellationToken token = {}) override;

    // The answer of every later call (a cancelled token still gives nothing).
    void setOutcome(Outcome outcome) { m_outcome = std::move(outcome); }
    // Calls wait, from now on, until release().
    void hold() { m_holding = true; }
    // Answers every waiting call and stops holding.
    void release();

    int calls() const { return m_calls; }
    int waiting() const { return int(m_waiting.size()); }

private:
    friend struct ListerGate;
    Outcome m_outcome = Result<QList<DeepLLanguage>, TranslationError>(QList<DeepLLanguage>{});
    std::vector<std::coroutine_handle<>> m_waiting;
    bool m_holding = false;
    int m_calls = 0;
};
