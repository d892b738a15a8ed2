#pragma once

#include "KeystrokeSending.h"

#include <QStringList>

#include <functional>

// Records every chord, in order ("copy", "paste", "terminalPaste"); `onChord` runs after each
// one, as the target application would react. The user holds a modifier while `modifiersHeld`;
// `releaseKey` plays a key release, which lets go of the modifiers when `releasesModifiers`.
class FakeKeystrokeSender final : public KeystrokeSending {
public:
    explicit FakeKeystrokeSender(Clock& clock)
        : KeystrokeSending(clock) {}

    void sendCopy() override { chord(QStringLiteral("copy")); }
    void sendPaste() override { chord(QStringLiteral("paste")); }
    void sendTerminalPaste() override { chord(QStringLiteral("terminalPaste")); }
    bool areModifiersHeld() override;
    CancellationToken nextKeyRelease() override { return m_release.token(); }

    void releaseKey(bool releasesModifiers = true);

    QStringList calls;
    std::function<void(const QString&)> onChord;
    bool modifiersHeld = false;
    int modifierChecks = 0;

private:
    void chord(const QString& name);
    CancellationSource m_release;
};
