#pragma once

#include "FocusedTextElement.h"
#include "TextRange.h"

#include <optional>

// Where a selection was read, which decides how it is replaced: through the focused element's
// accessible text (with its selected range at read time, when it gave one), or through the
// clipboard: by a synthetic copy, or from a terminal's primary selection.
class SelectionSource {
public:
    enum class Kind { accessibility, pasteboard };

    // The pasteboard road.
    SelectionSource() = default;
    static SelectionSource accessibility(FocusedTextElement element,
                                         std::optional<TextRange> range) {
        SelectionSource source;
        source.m_kind = Kind::accessibility;
        source.m_element = std::move(element);
        source.m_range = range;
        return source;
    }
    static SelectionSource pasteboard() { return {}; }
    // The pasteboard road of a terminal, which is pasted into with Shift+Insert.
    static SelectionSource terminal() {
        SelectionSource source;
        source.m_terminal = true;
        return source;
    }

    Kind kind() const { return m_kind; }
    bool isAccessibility() const { return m_kind == Kind::accessibility; }
    bool isPasteboard() const { return m_kind == Kind::pasteboard; }
    bool isTerminal() const { return m_terminal; }
    // Set for the accessibility road only.
    const FocusedTextElement& element() const { return m_element; }
    const std::optional<TextRange>& range() const { return m_range; }

    friend bool operator==(const SelectionSource&, const SelectionSource&) = default;

private:
    Kind m_kind = Kind::pasteboard;
    FocusedTextElement m_element;
    std::optional<TextRange> m_range;
    bool m_terminal = false;
};
