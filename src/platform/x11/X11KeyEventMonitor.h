#pragma once

#include "KeyEventMonitoring.h"

#include <optional>

class QKeyEvent;

// Key events watched through an application event filter, which sees them before any window,
// menu or shortcut does (it also takes ShortcutOverride, so that no shortcut fires first). While
// a monitor lives, the focus window holds an active keyboard grab, so that the desktop's own
// shortcuts reach it instead of acting.
class X11KeyEventMonitor final : public KeyEventMonitoring {
public:
    std::unique_ptr<Monitor> addMonitor(Handler handler) override;

    // A key press or release as the recorder sees it: modifier keys are flagsChanged with the set
    // held after the event; the key code comes from the X keycode (the native scan code).
    static MonitoredKeyEvent translate(const QKeyEvent& event);
};
