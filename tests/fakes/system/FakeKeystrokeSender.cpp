#include "FakeKeystrokeSender.h"

#include "Clock.h"

QCoro::Task<void> FakeKeystrokeSender::waitForModifiersReleased(std::chrono::milliseconds timeout) {
    calls.append(QStringLiteral("wait %1").arg(timeout.count()));
    if (m_clock && heldFor.count() > 0)
        co_await m_clock->sleep(std::min(heldFor, timeout));
}

void FakeKeystrokeSender::chord(const QString& name) {
    calls.append(name);
    if (onChord)
        onChord(name);
}
