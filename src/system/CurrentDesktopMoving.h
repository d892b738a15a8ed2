#pragma once

class QWindow;

// Moves a shown top-level window to the desktop (workspace) the user is on, so that bringing it
// to the front never switches the user away. Main thread only; returns at once.
class CurrentDesktopMoving {
public:
    virtual ~CurrentDesktopMoving() = default;

    // Does nothing when the window is already there, shown on every desktop, or when the desktop
    // has no workspaces.
    virtual void moveToCurrentDesktop(QWindow& window) = 0;
};
