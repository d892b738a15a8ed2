#pragma once

#include "KeyEventMonitoring.h"
#include "X11ModifierMasks.h"

#include <QHash>

#include <optional>

class QKeyEvent;

// Key events watched through an application event filter, which sees them before any window,
// menu or shortcut does (it also takes ShortcutOverride, so that no shortcut fires first). While
// a monitor lives, the focus window holds an active keyboard grab, so that the desktop's own
// shortcuts reach it instead of acting. Which modifier a key is comes from the server's modifier
// mapping, read as the monitor starts.
class X11KeyEventMonitor final : public KeyEventMonitoring {
public:
    std::unique_ptr<Monitor> addMonitor(Handler handler) override;

    // The server's modifier mapping as a monitor reads it when it starts: the state bits of the
    // members, and the member that each modifier key stands for, by X keycode.
    struct ModifierMapping {
        X11ModifierMasks masks;
        QHash<quint8, KeyCombination::Modifiers> keys;
    };

    // A key press or release as the recorder sees it: modifier keys are flagsChanged with the set
    // held after the event; the key code comes from the X keycode (the native scan code). With a
    // mapping, the set comes from the X state and the key's own member from its keycode; without
    // one (no X), from Qt's modifiers and the key's symbol.
    static MonitoredKeyEvent translate(const QKeyEvent& event,
                                       const std::optional<ModifierMapping>& mapping);
};
