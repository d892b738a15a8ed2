#pragma once

#include "UpdatePresentationDelegate.h"
#include "UpdaterControlling.h"

// An update engine whose state the test sets; it records what the bridge asked of it.
class FakeUpdaterController final : public UpdaterControlling {
    Q_OBJECT

public:
    explicit FakeUpdaterController(UpdatePresentationDelegate* delegate = nullptr)
        : m_delegate(delegate) {}

    void startUpdater() override { ++startCount; }
    bool canCheckForUpdates() const override { return m_canCheck; }
    bool automaticallyChecksForUpdates() const override { return automaticChecks; }
    void setAutomaticallyChecksForUpdates(bool enabled) override {
        automaticChecks = enabled;
        automaticWrites.push_back(enabled);
    }
    void checkForUpdates() override { ++checkCount; }

    // Changes the can-check state and notifies, like the engine does.
    void setCanCheck(bool canCheck) {
        if (m_canCheck == canCheck)
            return;
        m_canCheck = canCheck;
        emit canCheckForUpdatesChanged();
    }
    UpdatePresentationDelegate* delegate() const { return m_delegate; }

    bool automaticChecks = true;
    std::vector<bool> automaticWrites;
    int checkCount = 0;
    int startCount = 0;

private:
    UpdatePresentationDelegate* m_delegate;
    bool m_canCheck = false;
};
