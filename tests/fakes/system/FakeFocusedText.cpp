/*
 * Plays a single text field: reads and writes work on one shared value and selected range,
 * whichever element is passed in. setField prepares both. A write that takes effect replaces the
 * selection and leaves a caret behind the inserted text, so a second write continues there.
 */
#include "FakeFocusedText.h"

namespace {
class FakeHandle final : public FocusedTextElement::Handle {};
} // namespace

FakeFocusedText::FakeFocusedText()
    : element(std::make_shared<FakeHandle>()) {}

std::optional<FocusedTextElement> FakeFocusedText::focusedElement(qint32) {
    ++lookups;
    if (!hasElement)
        return std::nullopt;
    return element;
}

std::optional<QString> FakeFocusedText::selectedText(const FocusedTextElement&) {
    return fieldValue.mid(selected.location, selected.length);
}

std::optional<FocusedTextSelection> FakeFocusedText::selection(const FocusedTextElement&) {
    ++selectionReads;
    // With rangeReadable off the selected text still comes back; just its position is withheld.
    return FocusedTextSelection{
        fieldValue.mid(selected.location, selected.length),
        rangeReadable ? std::optional<TextRange>(selected) : std::nullopt,
    };
}

std::optional<QString> FakeFocusedText::value(const FocusedTextElement&) {
    if (!valueReadable)
        return std::nullopt;
    return fieldValue;
}

FocusedTextAccessing::WriteResult FakeFocusedText::setSelectedText(const FocusedTextElement&,
                                                                   const QString& text) {
    // Logged before the switches are looked at, so writes that change nothing are recorded too. If
    // several switches are set, refusal wins, then the late answer.
    writes.append(text);
    if (refusesWrites)
        return WriteResult::refused;
    if (answersWritesLate)
        return WriteResult::unknown;
    if (ignoresWrites)
        return WriteResult::written;
    const QString inserted = rewrite ? rewrite(text) : text;
    fieldValue.replace(selected.location, selected.length, inserted);
    // The caret follows the rewritten text's length: writing "xy" over {4, 3} in "abc def" gives
    // "abc xy" and {6, 0}.
    selected = {selected.location + inserted.size(), 0};
    return WriteResult::written;
}

bool FakeFocusedText::setSelectedRange(const FocusedTextElement&, TextRange range) {
    rangesSet.append(range);
    selected = range;
    return true;
}

void FakeFocusedText::setField(const QString& text, qint64 location, qint64 length) {
    fieldValue = text;
    selected = {location, length};
}
