#pragma once

#include "AccessibilityTrustSource.h"

// The trust state on Linux: the `IsEnabled` switch of `org.a11y.Status` on the session bus, which
// screen readers turn on and which makes toolkits expose their text on the accessibility bus.
// A read waits at most 0.3 s and never starts the accessibility bus; a request may start it and
// waits at most 0.3 + 1 + 0.3 s.
class AtspiAccessibilityStatus final : public AccessibilityTrustSource {
public:
    bool isTrusted() override;
    bool requestTrust() override;
};
