#pragma once

#include "FocusedTextAccessing.h"

#include <QStringList>

#include <functional>

// One editable text field in memory: its value and selected range (UTF-16), with switches for
// the ways real applications misbehave. Records every write, and counts look-ups and reads.
class FakeFocusedText final : public FocusedTextAccessing {
public:
    FakeFocusedText();

    std::optional<FocusedTextElement> focusedElement(qint32 processIdentifier) override;
    bool isSecure(const FocusedTextElement&) override { return secure; }
    bool isTerminal(const FocusedTextElement&) override { return terminal; }
    std::optional<FocusedTextSelection> selection(const FocusedTextElement&) override;
    std::optional<QString> selectedText(const FocusedTextElement&) override;
    std::optional<QString> value(const FocusedTextElement&) override;
    bool isSelectedTextSettable(const FocusedTextElement&) override { return settable; }
    WriteResult setSelectedText(const FocusedTextElement&, const QString& text) override;
    bool setSelectedRange(const FocusedTextElement&, TextRange range) override;

    // Sets the value and selects [location, location + length).
    void setField(const QString& text, qint64 location, qint64 length);

    bool hasElement = true;
    bool secure = false;
    bool terminal = false;
    bool settable = true;
    bool valueReadable = true;
    bool rangeReadable = true;
    // The write reports success but leaves the value as it is.
    bool ignoresWrites = false;
    // The write fails outright.
    bool refusesWrites = false;
    // The write is answered too late to learn what it did; the value is left as it is.
    bool answersWritesLate = false;
    // Rewrites what was inserted (a field that reformats), when set.
    std::function<QString(const QString&)> rewrite;

    QString fieldValue;
    TextRange selected;
    FocusedTextElement element;
    QStringList writes;
    QList<TextRange> rangesSet;
    int lookups = 0;
    int selectionReads = 0;
};
