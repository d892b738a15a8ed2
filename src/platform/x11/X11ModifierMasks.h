#pragma once

#include "KeyCombination.h"

#include <QList>
#include <QtGlobal>

#include <optional>

struct X11KeyboardMapping;

// Which X modifier bits carry Alt, Super and NumLock in the server's current modifier mapping,
// and the X state a modifier set stands for: command is Ctrl, option Alt, control Super.
struct X11ModifierMasks {
    quint16 alt = 1 << 3;   // Mod1
    quint16 super = 1 << 6; // Mod4
    quint16 numLock = 0;

    // The bits of this mapping; the usual bits without one.
    static X11ModifierMasks read(const std::optional<X11KeyboardMapping>& mapping);

    // The X state of the four members of `modifiers`; other bits are ignored.
    quint16 stateFor(KeyCombination::Modifiers modifiers) const;
    // The members that the bits of `state` stand for; other bits are ignored.
    KeyCombination::Modifiers modifiersIn(quint16 state) const;

    // The lock states under which a grab must also hold: none, CapsLock, NumLock and both.
    QList<quint16> lockVariants() const;
    // The state bits that do not tell combinations apart: the locks, mouse buttons, group.
    quint16 ignoredState() const;

    friend bool operator==(const X11ModifierMasks&, const X11ModifierMasks&) = default;
};
