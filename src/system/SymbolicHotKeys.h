#pragma once

#include "SystemShortcutsProviding.h"

#include <QCoreApplication>
#include <QVariant>

// The system's reserved shortcuts. Linux desktops publish no list of their global shortcuts, so
// the system's own list is empty here: a combination that another client holds is refused when
// it is registered (already taken). The fixed list and the parsing of symbolic-hot-key entries
// (key "kHISymbolicHotKeyEnabled", "kHISymbolicHotKeyCode", "kHISymbolicHotKeyModifiers", the
// code a virtual key code and the modifiers a Carbon mask) stay for lists that come in that form.
class SymbolicHotKeys final : public SystemShortcutsProviding {
    Q_DECLARE_TR_FUNCTIONS(SymbolicHotKeys)

public:
    QList<ReservedShortcut> reservedShortcuts() override;

    // App switching, force quit and screen locking, built once with their localized names.
    static const QList<ReservedShortcut>& fixedReservedShortcuts();

    // The French label of a known system shortcut, matched on the key code and the exact set.
    static std::optional<QString> name(quint32 keyCode, KeyCombination::Modifiers modifiers);

    // One entry to a reserved shortcut; nullopt when it is disabled, malformed or out of range.
    static std::optional<ReservedShortcut> reservedShortcut(const QVariantMap& entry);

    // A list of entries, in order, skipping those that give none; empty unless `entries` is a
    // list of maps.
    static QList<ReservedShortcut> reservedShortcuts(const QVariant& entries);
};
