/*
 * Source and tokens share one State through a shared pointer, so a token stays usable after its
 * source is gone. cancel sets the flag and runs the registered callbacks in the order they were
 * added.
 */
#include "CancellationToken.h"

#include <algorithm>

struct CancellationToken::State {
    bool cancelled = false;
    int nextId = 1;
    std::vector<std::pair<int, std::function<void()>>> callbacks;
};

CancellationToken::CancellationToken()
    : m_state(std::make_shared<State>()) {}

CancellationToken::CancellationToken(std::shared_ptr<State> state)
    : m_state(std::move(state)) {}

bool CancellationToken::isCancelled() const {
    return m_state->cancelled;
}

int CancellationToken::onCancel(std::function<void()> callback) const {
    if (m_state->cancelled) {
        callback();
        // Ids count from 1, so 0 matches no entry and removeCallback(0) does nothing.
        return 0;
    }
    const int id = m_state->nextId++;
    m_state->callbacks.emplace_back(id, std::move(callback));
    return id;
}

void CancellationToken::removeCallback(int id) const {
    std::erase_if(m_state->callbacks, [id](const auto& entry) { return entry.first == id; });
}

CancellationSource::CancellationSource()
    : m_state(std::make_shared<CancellationToken::State>()) {}

CancellationToken CancellationSource::token() const {
    return CancellationToken(m_state);
}

bool CancellationSource::isCancelled() const {
    return m_state->cancelled;
}

void CancellationSource::cancel() {
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    // The list is moved out first, so a callback may add or remove callbacks without disturbing
    // this loop.
    auto callbacks = std::move(m_state->callbacks);
    m_state->callbacks.clear();
    for (auto& [id, callback] : callbacks)
        callback();
}
