#pragma once

#include "AccessibilityTrustChecking.h"

// A trust state the test sets; request() grants it when `grantOnRequest` is set.
class FakeAccessibilityTrust final : public AccessibilityTrustChecking {
public:
    bool isGranted() const override {
        ++grantedChecks;
        return granted;
    }
    void request() override {
        ++requestCount;
        if (grantOnRequest)
            granted = true;
    }

    bool granted = true;
    bool grantOnRequest = false;
    mutable int grantedChecks = 0;
    int requestCount = 0;
};
