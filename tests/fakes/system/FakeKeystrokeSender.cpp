/*
 * Logs each chord before its callback runs, and signals a key release by cancelling a token.
 */
#include "FakeKeystrokeSender.h"

bool FakeKeystrokeSender::areModifiersHeld() {
    ++modifierChecks;
    return modifiersHeld;
}

void FakeKeystrokeSender::releaseKey(bool releasesModifiers) {
    // Cleared before the cancel below, so a woken waiter finds the modifiers released.
    if (releasesModifiers)
        modifiersHeld = false;
    std::exchange(m_release, CancellationSource()).cancel();
}

void FakeKeystrokeSender::chord(const QString& name) {
    calls.append(name);
    if (onChord)
        onChord(name);
}
