#pragma once

// What the update engine asks of the program before it presents anything. Main thread only.
class UpdatePresentationDelegate {
public:
    virtual ~UpdatePresentationDelegate() = default;

    // True when an update found by a scheduled check may be shown gently (without taking focus).
    virtual bool offersGentleReminders() const = 0;

    // Called just before an update is shown; `handledByDriver` is true when the engine's own
    // windows show it, `userInitiated` when the check that found it was started by the user.
    virtual void willShowUpdate(bool handledByDriver, bool userInitiated) = 0;
};
