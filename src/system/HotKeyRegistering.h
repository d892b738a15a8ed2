#pragma once

#include "HotKeyError.h"
#include "KeyCombination.h"
#include "Result.h"

#include <functional>

// System-wide hot keys. Main thread only; an action runs on the main thread, once per press.
class HotKeyRegistering {
public:
    using Action = std::function<void()>;
    using LostHandler = std::function<void(const HotKeyError&)>;

    virtual ~HotKeyRegistering() = default;

    // Registers one hot key for a macOS virtual key code and the four modifier members (bits
    // beyond them are ignored). Synchronous: on failure nothing stays registered for it.
    virtual Result<void, HotKeyError>
    registerHotKey(quint32 keyCode, KeyCombination::Modifiers modifiers, Action action) = 0;

    // Unregisters every hot key of this center. Never fails.
    virtual void unregisterAll() = 0;

    // Called when the system takes a registered hot key away outside any call (the keyboard
    // mapping changed and the key could not be registered again); that hot key is then gone.
    virtual void setLostHandler(LostHandler handler) = 0;
};
