#pragma once

#include "LoginItemService.h"

#include <optional>

// A login item whose status and failures the test sets; records the calls it gets.
class FakeLoginItemService final : public LoginItemService {
public:
    Status status() const override { return currentStatus; }
    Result<void, Error> registerItem() override;
    Result<void, Error> unregisterItem() override;
    void openSystemSettings() override { ++settingsOpened; }

    Status currentStatus = Status::notRegistered;
    // The status a successful register or unregister leaves.
    Status statusAfterRegister = Status::enabled;
    Status statusAfterUnregister = Status::notRegistered;
    // When set, the next register or unregister fails with this code (status unchanged).
    std::optional<qint64> failureCode;
    QString failureDomain = QStringLiteral("fake");
    int registerCalls = 0;
    int unregisterCalls = 0;
    int settingsOpened = 0;
};
