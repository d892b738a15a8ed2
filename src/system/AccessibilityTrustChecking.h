#pragma once

// Whether this process may read and change other applications' text. Main thread only.
class AccessibilityTrustChecking {
public:
    virtual ~AccessibilityTrustChecking() = default;
    // Trusted now, as last known.
    virtual bool isGranted() const = 0;
    // Asks for the permission when it is missing, takes the reported state into isGranted() and
    // keeps it current afterwards. Never fails.
    virtual void request() = 0;
};
