#pragma once

#include "KeystrokeSending.h"

#include <QStringList>

#include <functional>

class Clock;

// Records every call, in order ("wait 150", "copy", "paste", "terminalPaste"); `onChord` runs
// after each chord, as the target application would react. The modifier wait sleeps on `clock`
// for `heldFor` when set.
class FakeKeystrokeSender final : public KeystrokeSending {
public:
    explicit FakeKeystrokeSender(Clock* clock = nullptr)
        : m_clock(clock) {}

    QCoro::Task<void> waitForModifiersReleased(std::chrono::milliseconds timeout) override;
    void sendCopy() override { chord(QStringLiteral("copy")); }
    void sendPaste() override { chord(QStringLiteral("paste")); }
    void sendTerminalPaste() override { chord(QStringLiteral("terminalPaste")); }

    QStringList calls;
    std::function<void(const QString&)> onChord;
    std::chrono::milliseconds heldFor{0};

private:
    void chord(const QString& name);
    Clock* m_clock;
};
