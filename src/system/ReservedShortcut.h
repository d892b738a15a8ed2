#pragma once

#include "KeyCombination.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

// A combination that the system keeps for itself, with the French label of its function when it
// is one of the known ones.
struct ReservedShortcut {
    KeyCombination combination;
    std::optional<QString> name;

    friend bool operator==(const ReservedShortcut&, const ReservedShortcut&) = default;
};

inline size_t qHash(const ReservedShortcut& shortcut, size_t seed = 0) noexcept {
    return qHashMulti(seed, shortcut.combination.keyCode, shortcut.combination.modifiers.rawValue(),
                      shortcut.name.value_or(QString()), shortcut.name.has_value());
}
