#pragma once

#include <QString>

// Offsets in a text counted two ways: the accessibility bus counts characters (code points), the
// rest of the program UTF-16 code units. Offsets beyond the text are clamped to its end.
namespace TextOffsets {

qsizetype utf16FromCharacters(const QString& text, qsizetype characters);
qsizetype charactersFromUtf16(const QString& text, qsizetype utf16);

} // namespace TextOffsets
