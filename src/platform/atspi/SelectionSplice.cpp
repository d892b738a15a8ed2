#include "SelectionSplice.h"

bool SelectionSplice::replace(int start, int end, const QString& replacement) const {
    std::optional<QString> original;
    if (end > start) {
        original = textBetween(start, end);
        if (!original || !remove(start, end))
            return false;
    }
    if (insert(start, replacement))
        return true;
    if (original)
        insert(start, *original);
    return false;
}
