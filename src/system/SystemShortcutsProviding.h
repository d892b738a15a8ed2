#pragma once

#include "ReservedShortcut.h"

#include <QList>

// The shortcuts that the system keeps for itself and a new shortcut must not take.
class SystemShortcutsProviding {
public:
    virtual ~SystemShortcutsProviding() = default;

    // The system's enabled shortcuts, in its order, read afresh on every call; empty when the
    // system gives none or cannot be read. Synchronous, main thread.
    virtual QList<ReservedShortcut> reservedShortcuts() = 0;
};
