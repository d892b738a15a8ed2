#pragma once

#include "MonitoredKeyEvent.h"

#include <functional>
#include <memory>

// Watches the key events that reach the application, before its windows, menus and shortcuts see
// them, while the desktop's own shortcuts are held off. Main thread only.
class KeyEventMonitoring {
public:
    // Returns true to swallow the event, false to let it go on unchanged.
    using Handler = std::function<bool(const MonitoredKeyEvent&)>;

    // Watching stops, and the desktop's shortcuts work again, when the monitor is destroyed.
    class Monitor {
    public:
        virtual ~Monitor() = default;
    };

    virtual ~KeyEventMonitoring() = default;

    // Starts watching for the application's focus window. The handler runs on the main thread
    // for every key press and release, and may destroy the monitor from inside. None when no key
    // could reach the handler: no window of the application is active, or the window cannot take
    // the keyboard from the desktop (another client holds it).
    virtual std::unique_ptr<Monitor> addMonitor(Handler handler) = 0;
};
