#include "SelectionSplice.h"

namespace {

// Whether a request that `answer` speaks of can have had the effect `happened` says.
bool fits(SelectionSplice::Answer answer, bool happened) {
    return answer == SelectionSplice::Answer::late ||
           (answer == SelectionSplice::Answer::done) == happened;
}

SelectionSplice::Answer answerFor(bool happened) {
    return happened ? SelectionSplice::Answer::done : SelectionSplice::Answer::refused;
}

} // namespace

SelectionSplice::Result SelectionSplice::replace(int start, int end,
                                                 const QString& replacement) const {
    const std::optional<QString> before = textFrom(start);
    if (!before)
        return Result::unchanged;
    const QString original = end > start ? before->left(utf16Of(*before, end - start)) : QString();
    Outcome outcome = end > start ? removeAndInsert(start, end, replacement)
                                  : Outcome{Answer::done, insert(start, replacement)};
    if (outcome.removed == Answer::late || outcome.inserted == Answer::late) {
        const std::optional<Outcome> learnt = learn(outcome, start, *before, original, replacement);
        if (!learnt)
            return Result::unknown;
        outcome = *learnt;
    }
    const bool removed = outcome.removed == Answer::done;
    const bool inserted = outcome.inserted == Answer::done;
    if (removed && inserted)
        return Result::replaced;
    // Nothing of the user's is gone when nothing was selected.
    if (!inserted && (!removed || original.isEmpty()))
        return Result::unchanged;
    // Put back as it was, or left alone when that is refused too: a paste would then land on a
    // field without the user's text, or with the replacement already in it.
    const Answer undone =
        inserted ? remove(start, start + lengthOf(replacement)) : insert(start, original);
    return undone == Answer::done ? Result::unchanged : Result::unknown;
}

// What the text read back says of the late requests: it is one of the four texts that their
// outcomes make, the replacement in place first (which it also is when the replacement is the
// original).
std::optional<SelectionSplice::Outcome> SelectionSplice::learn(Outcome outcome, int start,
                                                               const QString& before,
                                                               const QString& original,
                                                               const QString& replacement) const {
    const std::optional<QString> now = readBack(start);
    if (!now)
        return std::nullopt;
    const QString rest = before.mid(original.size());
    for (const bool removed : {true, false}) {
        for (const bool inserted : {true, false}) {
            if (!fits(outcome.removed, removed) || !fits(outcome.inserted, inserted))
                continue;
            const QString expected =
                (inserted ? replacement : QString()) + (removed ? QString() : original) + rest;
            if (*now == expected)
                return Outcome{answerFor(removed), answerFor(inserted)};
        }
    }
    return std::nullopt;
}
