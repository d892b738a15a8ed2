#pragma once

#include "KeystrokeSending.h"

#include <QList>

class Clock;

// Synthetic key chords through the XTest extension, by the keycodes that type c, v and Insert in
// the keyboard's current group; the modifier state comes from the X server's key map.
class XTestKeystrokeSender final : public KeystrokeSending {
public:
    static constexpr std::chrono::milliseconds pollInterval{10};

    explicit XTestKeystrokeSender(Clock& clock);

    QCoro::Task<void> waitForModifiersReleased(std::chrono::milliseconds timeout) override;
    void sendCopy() override;
    void sendPaste() override;
    void sendTerminalPaste() override;

    // Keycodes of the Shift, Ctrl, Alt and Super keys held down now.
    static QList<quint8> heldModifierKeys();

private:
    Clock& m_clock;
};
