/*
 * Logs the call before waiting at the gate, so a test can inspect `calls` while the replacement is
 * held.
 */
#include "FakeTextReplacer.h"

#include <utility>

QCoro::Task<Result<void, SelectionError>> FakeTextReplacer::replace(Selection selection,
                                                                    QString text) {
    calls.append({selection, text});
    if (gate)
        co_await gate->pass();
    co_return std::as_const(result); // QCoro moves from a non-const lvalue
}
