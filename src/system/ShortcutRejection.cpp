/*
 * Decides whether a key combination may become a shortcut, and words the reason when it may not.
 * The tests of validate run in a fixed order, reserved list first, and the first refusal is
 * returned, so a combination that breaks two rules reports the earlier one. The message is then
 * chosen from the stored kind, with the name added when a reserved entry supplied one.
 */
#include "ShortcutRejection.h"

#include "LocalizedFormat.h"

namespace {

using Modifiers = KeyCombination::Modifiers;

const Modifiers allMembers =
    Modifiers::command | Modifiers::option | Modifiers::control | Modifiers::shift;

} // namespace

QString ShortcutRejection::message() const {
    switch (m_kind) {
    case Kind::reservedBySystem:
        if (m_name)
            return LocalizedFormat::withString(tr("Ce raccourci est réservé au système (%@)."),
                                               *m_name);
        return tr("Ce raccourci est réservé au système.");
    case Kind::missingModifier:
        return tr("Ajoutez au moins une touche Ctrl, Alt ou Super.");
    case Kind::usedByApps:
        return tr("Ce raccourci est utilisé par les commandes des apps.");
    case Kind::registrationFailed:
        return tr("Ce raccourci n'a pas pu être activé.");
    }
    return {};
}

std::optional<ShortcutRejection>
ShortcutRejection::validate(const KeyCombination& combination,
                            const QList<ReservedShortcut>& reserved) {
    // A stored value may carry bits beyond the four members; they are never registered, so the
    // combination is judged as what would be registered.
    const Modifiers modifiers = combination.modifiers & allMembers;
    for (const ReservedShortcut& entry : reserved) {
        if (entry.combination.keyCode == combination.keyCode &&
            (entry.combination.modifiers & allMembers) == modifiers)
            return reservedBySystem(entry.name);
    }
    const bool functionKey = KeyCombination::isFunctionKey(combination.keyCode);
    const Modifiers chordMembers = Modifiers::control | Modifiers::option | Modifiers::command;
    // Shift alone does not count as a modifier here, since it is left out of chordMembers; a
    // function key may stand without any.
    if ((modifiers & chordMembers).isEmpty() && !functionKey)
        return missingModifier();
    // These are exact matches: Command+Shift with a letter is refused, while Command+Option with
    // the same letter passes.
    if ((modifiers == Modifiers::command || modifiers == (Modifiers::command | Modifiers::shift)) &&
        !functionKey)
        return usedByApps();
    return std::nullopt;
}
