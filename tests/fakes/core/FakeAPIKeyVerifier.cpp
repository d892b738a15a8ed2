/*
 * Fixes the answer when a call begins, but looks at cancellation only once the gate is passed.
 */
#include "FakeAPIKeyVerifier.h"

QCoro::Task<CancellableResult<DeepLUsage>> FakeAPIKeyVerifier::fetchUsage(QString key,
                                                                          CancellationToken token) {
    keys.append(key);
    // Copied because a test may change `result` while this call waits.
    const auto answer = result;
    if (gate)
        co_await gate->pass();
    if (token.isCancelled())
        co_return std::nullopt;
    co_return answer;
}
