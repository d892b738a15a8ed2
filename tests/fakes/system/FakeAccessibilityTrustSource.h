#pragma once

#include "AccessibilityTrustSource.h"

// The desktop's switch as the test sets it; a request turns it on when `grantOnRequest` is set.
class FakeAccessibilityTrustSource final : public AccessibilityTrustSource {
public:
    bool isTrusted() override {
        ++reads;
        return trusted;
    }
    bool requestTrust() override {
        ++requests;
        if (grantOnRequest)
            trusted = true;
        return trusted;
    }

    bool trusted = false;
    bool grantOnRequest = false;
    int reads = 0;
    int requests = 0;
};
