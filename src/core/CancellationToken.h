#pragma once

#include <functional>
#include <memory>
#include <vector>

// Cooperative cancellation for coroutines: QCoro tasks cannot be cancelled on their own, so a
// waiting task observes a token. Copies share one state; all use is on the main thread.
class CancellationToken {
public:
    // A token that is never cancelled.
    CancellationToken();

    bool isCancelled() const;

    // Runs `callback` once on cancellation (at once if already cancelled). Returns an id for
    // `removeCallback`.
    int onCancel(std::function<void()> callback) const;
    void removeCallback(int id) const;

private:
    friend class CancellationSource;
    struct State;
    explicit CancellationToken(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

class CancellationSource {
public:
    CancellationSource();
    CancellationToken token() const;
    void cancel();
    bool isCancelled() const;

private:
    std::shared_ptr<CancellationToken::State> m_state;
};
