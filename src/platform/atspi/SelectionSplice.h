#pragma once

#include <QString>

#include <functional>
#include <optional>

// Replaces the characters [start, end) of a text that offers only a delete and an insert, as the
// accessibility bus does. The delete and the insert go out together, so that the application
// draws no frame without either text. When one of them fails, the field is put back as it was
// first, so that a fallback paste never lands on a field that has lost the user's text or holds
// the replacement twice.
struct SelectionSplice {
    struct Outcome {
        bool removed = false;
        bool inserted = false;
    };

    std::function<std::optional<QString>(int start, int end)> textBetween;
    // Deletes [start, end) and inserts `text` at `start`, both requests sent before either answer
    // is awaited.
    std::function<Outcome(int start, int end, const QString& text)> removeAndInsert;
    std::function<bool(int start, int end)> remove;
    std::function<bool(int position, const QString& text)> insert;
    // How many offsets `text` takes in the application's text.
    std::function<int(const QString& text)> lengthOf;

    // True when the replacement took the selection's place; false leaves the text as it was (as
    // far as the application lets us put it back).
    bool replace(int start, int end, const QString& replacement) const;
};
