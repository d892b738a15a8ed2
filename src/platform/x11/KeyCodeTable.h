#pragma once

#include <QtGlobal>

#include <optional>

// The one mapping between the macOS virtual key codes kept in stored shortcuts (key positions) and
// the X keycodes of the same positions (the evdev code plus 8). It covers the letters, digits and
// punctuation of the ANSI and ISO positions, Return, Tab, Space, the editing and navigation keys,
// the arrows, F1 to F20 and the keypad. A key outside it has no macOS code and cannot be recorded.
class KeyCodeTable {
public:
    static std::optional<quint32> xKeycode(quint32 macKeyCode);
    static std::optional<quint32> macKeyCode(quint32 xKeycode);

    // Whether the macOS key code is a keypad key (digits, operators, decimal point, Enter, =).
    static bool isKeypadKey(quint32 macKeyCode);
};
