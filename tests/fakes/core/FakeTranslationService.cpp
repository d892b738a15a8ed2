/*
 * Records the call before any wait, so a test can inspect it while the gate is closed.
 */
#include "FakeTranslationService.h"

#include <utility>

QCoro::Task<Result<Translation, TranslationError>>
FakeTranslationService::translate(QString text, TranslationOptions options) {
    calls.append({text, options});
    if (gate)
        co_await gate->pass();
    co_return std::as_const(result); // QCoro moves from a non-const lvalue
}
