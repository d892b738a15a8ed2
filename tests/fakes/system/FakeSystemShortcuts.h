#pragma once

#include "SystemShortcutsProviding.h"

// The system's enabled shortcuts as the test sets them; counts the reads.
class FakeSystemShortcuts final : public SystemShortcutsProviding {
public:
    QList<ReservedShortcut> reservedShortcuts() override {
        ++reads;
        return shortcuts;
    }

    QList<ReservedShortcut> shortcuts;
    int reads = 0;
};
