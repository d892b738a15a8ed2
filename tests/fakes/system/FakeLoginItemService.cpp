/*
 * Counts each register and unregister, then either fails with the pending code or moves to the
 * configured status.
 */
#include "FakeLoginItemService.h"

namespace {

LoginItemService::Error fakeError(const QString& domain, qint64 code) {
    return {domain, code, QStringLiteral("fake failure %1").arg(code)};
}

} // namespace

Result<void, LoginItemService::Error> FakeLoginItemService::registerItem() {
    ++registerCalls;
    // The exchange uses the failure up: with failureCode 5 this call reports "fake failure 5" and
    // the next one succeeds.
    if (const auto code = std::exchange(failureCode, std::nullopt))
        return fail(fakeError(failureDomain, *code));
    currentStatus = statusAfterRegister;
    return {};
}

Result<void, LoginItemService::Error> FakeLoginItemService::unregisterItem() {
    ++unregisterCalls;
    if (const auto code = std::exchange(failureCode, std::nullopt))
        return fail(fakeError(failureDomain, *code));
    currentStatus = statusAfterUnregister;
    return {};
}
