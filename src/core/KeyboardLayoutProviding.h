#pragma once

#include <QString>

#include <optional>

// The character that a key position types on the keyboard layout in use. A pure interface kept in
// the core so that key captions can be built here; the X-backed implementation lives in the
// platform layer, and tests use their own.
class KeyboardLayoutProviding {
public:
    virtual ~KeyboardLayoutProviding() = default;

    // The text that the key with this macOS virtual key code types on the current layout with no
    // modifier held; nullopt when the key types nothing visible (white space or control characters
    // only) or the layout has no such key. Reads the layout current at the call; synchronous, main
    // thread.
    virtual std::optional<QString> character(quint32 keyCode) const = 0;
};
