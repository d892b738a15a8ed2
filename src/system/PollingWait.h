#pragma once

#include "CancellationToken.h"
#include "Clock.h"

#include <QCoroTask>
#include <QList>

#include <chrono>
#include <functional>

// A wait for a condition of the desktop that polls on the clock and also wakes on the event that
// may end it, so that it costs what the desktop takes rather than a polling interval.
namespace PollingWait {

// Tests `done` at once, then every `interval` and whenever one of the tokens that `wakes` hands
// out is cancelled, until `done` holds (true) or `deadline` has passed (false). The tokens are
// taken before each test, so that an event between the test and the sleep still wakes it. Never
// sleeps past the deadline.
QCoro::Task<bool> until(Clock& clock, Clock::TimePoint deadline, std::chrono::milliseconds interval,
                        std::function<bool()> done,
                        std::function<QList<CancellationToken>()> wakes);

} // namespace PollingWait
