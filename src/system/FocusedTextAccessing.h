#pragma once

#include "FocusedTextElement.h"
#include "FocusedTextSelection.h"
#include "TextRange.h"

#include <QString>

#include <optional>

// The focused element of another application and its text, through the accessibility bus. Main
// thread only. Every call waits at most 0.3 s for the other application, and so does the whole
// look-up of the focused element; one that does not answer in time gives no element, no value or
// false. Ranges are UTF-16 code units of the element's text.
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
    // Puts `text` in place of the selected text (at the caret when nothing is selected). False when
    // the element refused; the element's text is then as it was before the call.
    virtual bool setSelectedText(const FocusedTextElement& element, const QString& text) = 0;
    virtual bool setSelectedRange(const FocusedTextElement& element, TextRange range) = 0;
};
