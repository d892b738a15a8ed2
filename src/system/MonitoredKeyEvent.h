#pragma once

#include "KeyCombination.h"

#include <optional>

// A key event of the application as the shortcut recorder sees it.
struct MonitoredKeyEvent {
    enum class Type {
        keyDown,
        // A modifier key went down or up; `modifiers` is the set held after it.
        flagsChanged,
        other,
    };

    Type type = Type::other;
    // The macOS virtual key code of the key's position; nullopt for a key that has none.
    std::optional<quint32> keyCode;
    bool isRepeat = false;
    // Command, option, control and shift only: lock keys never count.
    KeyCombination::Modifiers modifiers;
};
