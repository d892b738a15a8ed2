/*
 * Supplies a fixed table of reserved combinations, each paired with a translated name.
 */
#include "SymbolicHotKeys.h"

namespace {

using Modifiers = KeyCombination::Modifiers;

constexpr quint32 tabKey = 48;
constexpr quint32 escapeKey = 53;
constexpr quint32 qKey = 12;

} // namespace

QList<ReservedShortcut> SymbolicHotKeys::reservedShortcuts() {
    return {};
}

const QList<ReservedShortcut>& SymbolicHotKeys::fixedReservedShortcuts() {
    // Built at the first call, so the names keep the translation in force then; a translator
    // installed later does not change them.
    static const QList<ReservedShortcut> shortcuts{
        {{tabKey, Modifiers::command}, tr("changement d'app")},
        {{tabKey, Modifiers::command | Modifiers::shift}, tr("changement d'app")},
        {{escapeKey, Modifiers::command | Modifiers::option}, tr("forcer à quitter")},
        {{qKey, Modifiers::command | Modifiers::control}, tr("verrouillage de l'écran")},
    };
    return shortcuts;
}
