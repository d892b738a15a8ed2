#pragma once

#include <QString>

// Offsets in a text counted two ways: in characters (code points), as the accessibility bus says
// they are, or in UTF-16 code units, as the rest of the program counts them. Offsets beyond the
// text are clamped to its end.
namespace TextOffsets {

// How an application counts the offsets of its text on the bus: in characters, as GTK does, or
// in UTF-16 units, as Qt's bridge and LibreOffice do.
enum class Unit { characters, utf16 };

qsizetype utf16FromCharacters(const QString& text, qsizetype characters);
qsizetype charactersFromUtf16(const QString& text, qsizetype utf16);

// The UTF-16 units that the first `offsets` offsets of `text` take.
qsizetype utf16From(const QString& text, qsizetype offsets, Unit unit);
// The offsets that the first `utf16` units of `text` take.
qsizetype fromUtf16(const QString& text, qsizetype utf16, Unit unit);
// The offsets that the whole of `text` takes.
qsizetype lengthIn(const QString& text, Unit unit);

} // namespace TextOffsets
