#pragma once

#include "SystemShortcutsProviding.h"

#include <QCoreApplication>

// The system's reserved shortcuts. Linux desktops publish no list of their global shortcuts, so
// the system's own list is empty here: a combination that another client holds is refused when
// it is registered (already taken), and the recorder's keyboard grab keeps the desktop's own
// shortcuts from firing while one is recorded.
class SymbolicHotKeys final : public SystemShortcutsProviding {
    Q_DECLARE_TR_FUNCTIONS(SymbolicHotKeys)

public:
    QList<ReservedShortcut> reservedShortcuts() override;

    // App switching, force quit and screen locking, built once with their localized names.
    static const QList<ReservedShortcut>& fixedReservedShortcuts();
};
