#pragma once

#include <QString>

#include <functional>
#include <optional>

// Replaces the offsets [start, end) of a text that offers only a delete and an insert, as the
// accessibility bus does. The delete and the insert go out together, so that the application
// draws no frame without either text. When one of them is refused, the field is put back as it
// was first, so that a fallback paste never lands on a field that has lost the user's text or
// holds the replacement twice. An answer that does not come in time is no refusal: the request
// may still be carried out, so nothing is undone or written over it before the text is read back.
struct SelectionSplice {
    // What one request's answer said; `late` when none came in time.
    enum class Answer { done, refused, late };
    struct Outcome {
        Answer removed = Answer::refused;
        Answer inserted = Answer::refused;
    };
    // `unknown`: the text could not be learnt, or it holds neither the replacement in place nor
    // the user's text as it was: nothing more is to be written to it.
    enum class Result { replaced, unchanged, unknown };

    // The text from `start` to its end.
    std::function<std::optional<QString>(int start)> textFrom;
    // The same, read after the requests whose answers were late: the application handles them
    // first. Waits longer than the requests did.
    std::function<std::optional<QString>(int start)> readBack;
    // Deletes [start, end) and inserts `text` at `start`, both requests sent before either answer
    // is awaited.
    std::function<Outcome(int start, int end, const QString& text)> removeAndInsert;
    std::function<Answer(int start, int end)> remove;
    std::function<Answer(int position, const QString& text)> insert;
    // How many offsets `text` takes in the application's text.
    std::function<int(const QString& text)> lengthOf;
    // How many UTF-16 units the first `offsets` offsets of `text` take.
    std::function<qsizetype(const QString& text, int offsets)> utf16Of;

    Result replace(int start, int end, const QString& replacement) const;

private:
    std::optional<Outcome> learn(Outcome outcome, int start, const QString& before,
                                 const QString& original, const QString& replacement) const;
};
