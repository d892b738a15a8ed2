#pragma once

#include "FocusedTextElement.h"
#include "FocusedTextSelection.h"
#include "TextRange.h"

#include <QString>

#include <optional>

// The focused element of another application and its text, through the accessibility bus. Main
// thread only. Every call waits at most 0.3 s for the other application, and so does the whole
// look-up of the focused element; one that does not answer in time gives no element, no value or
// false. A write answered late is read back for at most 1 s more. Ranges are UTF-16 code units of
// the element's text.
class FocusedTextAccessing {
public:
    virtual ~FocusedTextAccessing() = default;

    // The element with keyboard focus in the application of process `processIdentifier`: the
    // deepest focused element that has text. None when there is none or the process does not
    // answer. The element carries what the look-up learnt about it, for the calls below.
    virtual std::optional<FocusedTextElement> focusedElement(qint32 processIdentifier) = 0;

    // A password field.
    virtual bool isSecure(const FocusedTextElement& element) = 0;
    // A terminal, which must never receive a copy chord.
    virtual bool isTerminal(const FocusedTextElement& element) = 0;

    // The selected text and its range, in one read.
    virtual std::optional<FocusedTextSelection> selection(const FocusedTextElement& element) = 0;
    virtual std::optional<QString> selectedText(const FocusedTextElement& element) = 0;
    // The element's whole text.
    virtual std::optional<QString> value(const FocusedTextElement& element) = 0;

    // Whether the selected text can be written directly, in a way that the application takes as
    // the user's own edit.
    virtual bool isSelectedTextSettable(const FocusedTextElement& element) = 0;
    // What became of a write: the element took it, as far as it answered; it refused, and its
    // text is as it was before the call; or its text is neither, or could not be learnt in time
    // (the element answered late and was still busy when read back), and it is left as the
    // application holds it, perhaps with the write carried out.
    enum class WriteResult { written, refused, unknown };

    // Puts `text` in place of the selected text (at the caret when nothing is selected).
    virtual WriteResult setSelectedText(const FocusedTextElement& element, const QString& text) = 0;
    virtual bool setSelectedRange(const FocusedTextElement& element, TextRange range) = 0;
};
