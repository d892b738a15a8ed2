#pragma once

#include "AccessibilityTrustSource.h"

// The trust state on Linux: the `IsEnabled` switch of `org.a11y.Status` on the session bus, which
// screen readers turn on and which makes toolkits expose their text on the accessibility bus.
// Each call waits at most 0.3 s for the bus.
class AtspiAccessibilityStatus final : public AccessibilityTrustSource {
public:
    bool isTrusted() override;
    bool requestTrust() override;
};
