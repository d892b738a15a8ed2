#pragma once

#include "CancellationToken.h"

#include <QCoroTask>

#include <chrono>

class Clock;

// Synthetic key chords for the clipboard road. Main thread only.
class KeystrokeSending {
public:
    static constexpr std::chrono::milliseconds pollInterval{10};

    explicit KeystrokeSending(Clock& clock)
        : m_clock(clock) {}
    virtual ~KeystrokeSending() = default;

    // Returns when none of Shift, Ctrl, Alt and Super is held, or once `timeout` has passed. Looks
    // every 10 ms and at each key release. Never fails.
    QCoro::Task<void> waitForModifiersReleased(std::chrono::milliseconds timeout);
    // Ctrl+C, by the key that types c in the current layout. Each chord carries its own modifier
    // alone: another that the user still holds is let go for it and pressed again after it,
    // unless the user let go of it meanwhile.
    virtual void sendCopy() = 0;
    // Ctrl+V, by the key that types v in the current layout.
    virtual void sendPaste() = 0;
    // Shift+Insert: the paste of terminals, which give Ctrl+V to the program they run.
    virtual void sendTerminalPaste() = 0;

    // Whether one of Shift, Ctrl, Alt and Super is held down now.
    virtual bool areModifiersHeld() = 0;
    // Cancelled at the next release of any key after this call; a token that never is when key
    // releases cannot be watched.
    virtual CancellationToken nextKeyRelease() = 0;

private:
    Clock& m_clock;
};
