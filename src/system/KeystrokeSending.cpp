/*
 * Waits for held modifiers by giving PollingWait::until the subclass's areModifiersHeld and
 * nextKeyRelease; its false on a timeout is dropped.
 */
#include "KeystrokeSending.h"

#include "Clock.h"
#include "PollingWait.h"

QCoro::Task<void> KeystrokeSending::waitForModifiersReleased(std::chrono::milliseconds timeout) {
    co_await PollingWait::until(
        m_clock, m_clock.now() + timeout, pollInterval, [this] { return !areModifiersHeld(); },
        [this] { return QList<CancellationToken>{nextKeyRelease()}; });
}
