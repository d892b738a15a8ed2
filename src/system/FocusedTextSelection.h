#pragma once

#include "TextRange.h"

#include <QString>

#include <optional>

// What one read of a focused element's selection gives: the selected text and where it lies.
struct FocusedTextSelection {
    // Empty when nothing is selected (a caret).
    QString text;
    // In UTF-16 code units of the element's text; none when the element does not tell.
    std::optional<TextRange> range;

    friend bool operator==(const FocusedTextSelection&, const FocusedTextSelection&) = default;
};
