#pragma once

#include <QCoroTask>

#include <chrono>

// Synthetic key chords for the clipboard road. Main thread only.
class KeystrokeSending {
public:
    virtual ~KeystrokeSending() = default;

    // Returns when none of Shift, Ctrl, Alt and Super is held, or once `timeout` has passed.
    // Never fails.
    virtual QCoro::Task<void> waitForModifiersReleased(std::chrono::milliseconds timeout) = 0;
    // Ctrl+C, by the key that types c in the current layout.
    virtual void sendCopy() = 0;
    // Ctrl+V, by the key that types v in the current layout.
    virtual void sendPaste() = 0;
    // Shift+Insert: the paste of terminals, which give Ctrl+V to the program they run.
    virtual void sendTerminalPaste() = 0;
};
