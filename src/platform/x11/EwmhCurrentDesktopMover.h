#pragma once

#include "CurrentDesktopMoving.h"

// Moves windows between workspaces by the window manager's EWMH desktop properties over xcb;
// without an X connection (offscreen, Wayland) it does nothing.
class EwmhCurrentDesktopMover final : public CurrentDesktopMoving {
public:
    void moveToCurrentDesktop(QWindow& window) override;
};
