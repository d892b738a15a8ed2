#include "FakeLoginItemService.h"

namespace {

LoginItemService::Error fakeError(qint64 code) {
    return {QStringLiteral("fake"), code, QStringLiteral("fake failure %1").arg(code)};
}

} // namespace

Result<void, LoginItemService::Error> FakeLoginItemService::registerItem() {
    ++registerCalls;
    if (const auto code = std::exchange(failureCode, std::nullopt))
        return fail(fakeError(*code));
    currentStatus = statusAfterRegister;
    return {};
}

Result<void, LoginItemService::Error> FakeLoginItemService::unregisterItem() {
    ++unregisterCalls;
    if (const auto code = std::exchange(failureCode, std::nullopt))
        return fail(fakeError(*code));
    currentStatus = statusAfterUnregister;
    return {};
}
