/*
 * Replaces the updater with plain fields that a test presets and reads, while setCanCheck reports
 * availability to the handler installed last. Installing a handler does not tell it the current
 * value.
 */
#pragma once

#include "SoftwareUpdating.h"

#include <vector>

// A software-updating engine for the mirror and the check command; `setCanCheck` calls the
// installed handler like the bridge does.
class FakeSoftwareUpdating final : public SoftwareUpdating {
public:
    bool canCheckForUpdates() const override { return m_canCheck; }
    bool automaticallyChecksForUpdates() const override { return automaticChecks; }
    void setAutomaticallyChecksForUpdates(bool enabled) override {
        automaticChecks = enabled;
        // Writes that repeat the current value are logged too, so a test can spot redundant ones.
        automaticWrites.push_back(enabled);
    }
    const CanCheckHandler& onCanCheckForUpdatesChange() const override { return m_handler; }
    void setOnCanCheckForUpdatesChange(CanCheckHandler handler) override {
        m_handler = std::move(handler);
    }
    void checkForUpdates() override {
        ++checkCount;
        // The count is already raised, so the hook sees its own call included.
        if (onCheck)
            onCheck();
    }

    void setCanCheck(bool canCheck) {
        // Stored first, so a handler that asks canCheckForUpdates() gets the new value.
        m_canCheck = canCheck;
        if (m_handler)
            m_handler(canCheck);
    }

    bool automaticChecks = false;
    std::vector<bool> automaticWrites;
    int checkCount = 0;
    std::function<void()> onCheck;

private:
    bool m_canCheck = false;
    CanCheckHandler m_handler;
};
