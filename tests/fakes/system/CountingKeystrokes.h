#pragma once

#include "KeystrokeSending.h"
#include "SystemClock.h"

// Counts the chords on their way to a real sender: which road a translation took, seen from the
// keyboard.
class CountingKeystrokes final : public KeystrokeSending {
public:
    explicit CountingKeystrokes(KeystrokeSending& real)
        : KeystrokeSending(SystemClock::shared())
        , m_real(real) {}
    bool areModifiersHeld() override { return m_real.areModifiersHeld(); }
    CancellationToken nextKeyRelease() override { return m_real.nextKeyRelease(); }
    void sendCopy() override {
        ++chords;
        m_real.sendCopy();
    }
    void sendPaste() override {
        ++chords;
        m_real.sendPaste();
    }
    void sendTerminalPaste() override {
        ++chords;
        m_real.sendTerminalPaste();
    }

    int chords = 0;

private:
    KeystrokeSending& m_real;
};
