#pragma once

#include <functional>

// The update engine as the rest of the program sees it. Main thread only.
class SoftwareUpdating {
public:
    using CanCheckHandler = std::function<void(bool)>;

    virtual ~SoftwareUpdating() = default;

    // Whether a check can start now.
    virtual bool canCheckForUpdates() const = 0;

    // The engine's automatic-check setting, which the engine keeps.
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool enabled) = 0;

    // Called on the main thread with the new value whenever canCheckForUpdates() changes;
    // setting a handler replaces the one before, an empty one removes it.
    virtual const CanCheckHandler& onCanCheckForUpdatesChange() const = 0;
    virtual void setOnCanCheckForUpdatesChange(CanCheckHandler handler) = 0;

    // Starts a check that the user asked for.
    virtual void checkForUpdates() = 0;
};
