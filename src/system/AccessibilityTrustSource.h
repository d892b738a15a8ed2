#pragma once

// The desktop's switch for assistive technologies, which decides whether other applications
// expose their text to us. Main thread only; each call answers within the bus time-out.
class AccessibilityTrustSource {
public:
    virtual ~AccessibilityTrustSource() = default;

    // Whether the switch is on now; false when the desktop does not answer.
    virtual bool isTrusted() = 0;
    // Turns the switch on when it is off and returns the state read back afterwards.
    virtual bool requestTrust() = 0;
};
