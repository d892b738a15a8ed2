/*
 * Swaps a text range through caller-supplied callbacks, reading the old text first so that a
 * half-done swap can be undone.
 */
#include "SelectionSplice.h"

bool SelectionSplice::replace(int start, int end, const QString& replacement) const {
    if (end <= start)
        return insert(start, replacement);
    const std::optional<QString> original = textBetween(start, end);
    if (!original)
        return false;
    const Outcome outcome = removeAndInsert(start, end, replacement);
    if (outcome.removed && outcome.inserted)
        return true;
    // At most one undo runs: both succeeding has already returned.
    if (outcome.inserted)
        remove(start, start + lengthOf(replacement));
    if (outcome.removed)
        insert(start, *original);
    return false;
}
