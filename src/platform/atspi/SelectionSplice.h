#pragma once

#include <QString>

#include <functional>
#include <optional>

// Replaces the characters [start, end) of a text that offers only a delete and an insert, as the
// accessibility bus does. When the insert fails after the delete, the original text goes back
// first, so that a fallback paste never lands on a field that has lost the user's text.
struct SelectionSplice {
    std::function<std::optional<QString>(int start, int end)> textBetween;
    std::function<bool(int start, int end)> remove;
    std::function<bool(int position, const QString& text)> insert;

    // True when the replacement was inserted; false leaves the text as it was (as far as the
    // application lets us put it back).
    bool replace(int start, int end, const QString& replacement) const;
};
